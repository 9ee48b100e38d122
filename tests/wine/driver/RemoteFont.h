#pragma once

// The font a control of another process uses. Font handles are per process,
// so WM_GETFONT and GetObjectW are run inside the target by the probe DLL,
// and the LOGFONTW is read back from its memory.

#include <windows.h>

#include <optional>

namespace kirva::wine {

// The control's font as the program created it; nullopt when the control
// has no font set (it then draws with the system font). Throws
// std::runtime_error when the call in the target fails.
std::optional<LOGFONTW> ReadRemoteFont(HANDLE process, HWND control);

} // namespace kirva::wine
