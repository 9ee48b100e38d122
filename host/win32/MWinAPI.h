#pragma once

// The Win32 declarations that the program uses, in one place. Everything on
// the Windows side includes this header instead of <windows.h> directly.
//
// The build sets the headers to Windows 7 (WINVER and _WIN32_WINNT, see
// CMakeLists.txt): a function of a later Windows that is called directly
// fails to compile, and has to be looked up at run time (see MDpi) so that the
// program still starts on older systems and under Wine.

#include <windows.h>

#include <cstdint>

#include "host/CHostServices.h"

namespace kirva::winapi {

// The dots per inch at which one logical pixel is one screen pixel.
inline constexpr UINT kDefaultDpi = USER_DEFAULT_SCREEN_DPI;

// user32 functions of Windows 10 (version 1607 on), which MDpi looks up at
// run time by these names and signatures.
using GetDpiForWindowFn = UINT(WINAPI*)(HWND window);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle, UINT dpi);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int index, UINT dpi);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT action, UINT uiParam, PVOID pvParam, UINT winIni, UINT dpi);
using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND window);
// shcore's, of Windows 8.1 on. The MDT_EFFECTIVE_DPI kind of dpi is 0.
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR monitor, int dpiType, UINT* dpiX, UINT* dpiY);
inline constexpr int kMdtEffectiveDpi = 0;

// The portable side mirrors these Win32 values; make sure they agree.
static_assert(kRegOptionNonVolatile == REG_OPTION_NON_VOLATILE);
static_assert(kKeyAllAccess == KEY_ALL_ACCESS);
static_assert(kRegSz == REG_SZ);
static_assert(kRegDword == REG_DWORD);
static_assert(kSpiSetCursors == SPI_SETCURSORS);
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 text is handed to the W functions as it is");

// The predefined root keys (HKEY_CURRENT_USER and its siblings) are 32-bit
// patterns that a 64-bit HKEY carries sign-extended; the host interface keeps
// the plain 32-bit pattern.
inline constexpr std::uintptr_t kPredefinedKeyFirst = 0x80000000U;
inline constexpr std::uintptr_t kPredefinedKeyLast = 0x800000FFU;

} // namespace kirva::winapi
