#pragma once

// One copy of the tool per user session. Two copies could each confirm a
// switch at the same moment and leave a mix of their two schemes in the
// registry, and a second window would open exactly over the first, where only
// the top one can be seen. So the first copy claims the session before its
// settings load, and a later start brings that copy's window to the front
// instead of opening one of its own.

#include <algorithm>

#include "host/win32/CWinHandle.h"

namespace kirva {

// The name that the first copy holds. "Local\" is the namespace of the user's
// logon session, where every copy that the user starts on this desktop runs.
// A name in the machine-wide namespace could be taken first by any other user
// of the machine and keep the user's own tool from starting.
inline constexpr wchar_t kOneCopyName[] = L"Local\\KIRVA_pointer";

// How long a second copy looks for the first copy's window at most, in
// milliseconds, and how long it pauses between two looks. Both copies may
// have been started in the same instant, before the first had a window.
inline constexpr ULONGLONG kFirstCopyWaitMs = 2000;
inline constexpr DWORD kFirstCopyPauseMs = 50;

// Claims the user's session for this copy. True when no other copy holds it:
// claim then keeps it for this copy until the process ends. False when
// another copy already does; this one then holds nothing.
bool ClaimOneCopy(CKernelHandle& claim) noexcept;

// Calls look until it returns true or kFirstCopyWaitMs have passed. The
// clock is read before each look, so the last look is taken at the bound or
// after it, never only before. True when a look returned true.
template <typename Look>
bool LookForFirstCopy(Look look) {
    const ULONGLONG deadline = ::GetTickCount64() + kFirstCopyWaitMs;
    for (;;) {
        const ULONGLONG now = ::GetTickCount64();
        if (look()) {
            return true;
        }
        if (now >= deadline) {
            return false;
        }
        ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(kFirstCopyPauseMs, deadline - now)));
    }
}

// Brings the first copy to the front: its main window, restored if it was
// minimised, together with a box of it that is open; or, while the first
// copy shows its start-up error box and never a window, that box. Looks
// for them up to kFirstCopyWaitMs while neither is there yet. Shows nothing
// of its own. True when something was brought forward.
bool BringFirstCopyForward();

} // namespace kirva
