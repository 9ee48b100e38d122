#pragma once

// A wait on the window's thread that keeps the window answering: it paints,
// takes the messages sent to it and can be moved over by other windows, so
// that the system never marks it as not responding, while its input is
// refused as it is under a message box.

#include "host/win32/MWinAPI.h"

namespace kirva {

// Waits up to timeoutMs for object, dispatching the thread's messages
// meanwhile. For the time of the wait owner (if not null) is disabled as the
// owner of a modal box is, so that no click or key reaches it through the
// system; it is enabled again, with its focus where it was, before the call
// returns. A WM_QUIT taken from the queue during the wait is posted again
// for the thread's own loop.
//
// Returns WAIT_OBJECT_0 or WAIT_ABANDONED (the object is then owned, as after
// WaitForSingleObject), WAIT_TIMEOUT, or WAIT_FAILED with the reason left in
// GetLastError. The bound holds however many messages arrive.
DWORD WaitAnsweringMessages(HANDLE object, DWORD timeoutMs, HWND owner);

} // namespace kirva
