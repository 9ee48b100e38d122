#pragma once

// Win32 error codes turned into the pending errors that the error box shows.

#include "common/CAppError.h"
#include "host/win32/MWinAPI.h"

namespace kirva {

// The system's own description of a Win32 error code, in the user's
// language, without the line break that ends it.
std::u16string Win32ErrorDescription(DWORD code);

// The pending error for a Win32 error code: its number and the system's
// description. A code of 0 (a call that failed without saying why) still
// gives a pending error, so that the failure reaches the user.
CAppError Win32Error(DWORD code);

// Throws the pending error for the calling thread's last Win32 error code.
// Call it on the line after the call that failed: any call in between, a
// message box above all, may set another code.
[[noreturn]] void ThrowLastWin32Error();

} // namespace kirva
