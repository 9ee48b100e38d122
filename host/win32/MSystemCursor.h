#pragma once

// The system's own pointer shapes.

#include "host/win32/MWinAPI.h"

namespace kirva {

// The system's pointer of shape (IDC_ICON and the like), or of fallback where
// this Windows has none of that shape: a null pointer would hide the mouse
// pointer altogether. Shared pointers, never destroyed.
HCURSOR LoadSystemCursorOr(const wchar_t* shape, const wchar_t* fallback);

} // namespace kirva
