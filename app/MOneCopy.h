#pragma once

// One copy of the tool per user session. Two copies could each confirm a
// switch at the same moment and leave a mix of their two schemes in the
// registry, and a second window would open exactly over the first, where only
// the top one can be seen. So the first copy claims the session before its
// settings load, and a later start brings that copy's window to the front
// instead of opening one of its own.

#include "host/win32/CWinHandle.h"

namespace kirva {

// The name that the first copy holds. "Local\" is the namespace of the user's
// logon session, where every copy that the user starts on this desktop runs.
// A name in the machine-wide namespace could be taken first by any other user
// of the machine and keep the user's own tool from starting.
inline constexpr wchar_t kOneCopyName[] = L"Local\\KIRVA_pointer";

// Claims the user's session for this copy. True when no other copy holds it:
// claim then keeps it for this copy until the process ends. False when
// another copy already does; this one then holds nothing.
bool ClaimOneCopy(CKernelHandle& claim) noexcept;

// Brings the first copy's main window to the front, restored if it was
// minimised, together with a box of it that is open. Waits for the window up
// to kFirstCopyWait when it is not shown yet. Shows nothing of its own.
void BringFirstCopyForward();

} // namespace kirva
