#pragma once

// Dots-per-inch services of Windows 8.1 and 10, looked up at run time. Where
// a function is missing (an older Windows, Wine) each falls back to the older
// equivalent, down to the system-wide figures of Windows 7.

#include "host/win32/MWinAPI.h"

namespace kirva {

// The functions that tell a window's dpi, newest first; null where this
// Windows lacks one.
struct DpiFunctions {
    winapi::GetDpiForWindowFn getDpiForWindow = nullptr;   // Windows 10 1607 on
    winapi::GetDpiForMonitorFn getDpiForMonitor = nullptr; // Windows 8.1 on
};

// This Windows' functions, looked up once. shcore is loaded only where
// GetDpiForWindow is missing, and then from System32 alone.
const DpiFunctions& SystemDpiFunctions();

// shcore's GetDpiForMonitor, loaded from System32 alone; null where there is none.
winapi::GetDpiForMonitorFn LookUpGetDpiForMonitor();

// The dpi that the window is shown at: its own (GetDpiForWindow), else that
// of the monitor it is on (GetDpiForMonitor), else the system's (the device
// context's), each where the one before is missing or cannot say.
UINT DpiForWindow(HWND window, const DpiFunctions& functions);
UINT DpiForWindow(HWND window);

// Has the system scale the window's frame with its monitor's dpi, as Windows
// 10 1607 does only when asked (per-monitor awareness version 1); called at
// WM_NCCREATE. Nothing where the call is missing; later versions scale the
// frame anyway.
void EnableNonClientDpiScalingIfAvailable(HWND window);

// The window rectangle for a client rectangle, with the frame measured at dpi.
bool AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);

// A system metric (icon sizes and the like) at dpi.
int SystemMetricForDpi(int index, UINT dpi);

// The system's message font (the one message boxes use), with its height for
// dpi. Where the system cannot say, the default GUI font, likewise scaled.
LOGFONTW MessageFontForDpi(UINT dpi);

} // namespace kirva
