#include "host/win32/MModalWait.h"

namespace kirva {

namespace {

// The owner disabled for the life of the object, as a modal box disables its
// owner, and enabled again afterwards with the focus where it was.
class CRefusedInput {
public:
    explicit CRefusedInput(HWND owner) noexcept
        : mOwner(owner),
          mFocus(::GetFocus()),
          // EnableWindow answers whether the window was disabled already: one
          // that is disabled by someone else is left to them.
          mDisabled(owner != nullptr && ::EnableWindow(owner, FALSE) == FALSE) {}
    CRefusedInput(const CRefusedInput&) = delete;
    CRefusedInput& operator=(const CRefusedInput&) = delete;
    ~CRefusedInput() {
        if (!mDisabled) {
            return;
        }
        ::EnableWindow(mOwner, TRUE);
        // A disabled window cannot keep the focus. It goes back only while the
        // window is still the active one; a window that the user has left
        // meanwhile sets its own focus when it is activated again.
        const bool ownFocus = mFocus != nullptr && (mFocus == mOwner || ::IsChild(mOwner, mFocus) != FALSE);
        if (ownFocus && ::GetFocus() != mFocus && ::GetActiveWindow() == mOwner) {
            ::SetFocus(mFocus);
        }
    }

private:
    HWND mOwner;
    HWND mFocus;
    bool mDisabled;
};

// The wait itself; error receives the reason of a WAIT_FAILED.
DWORD WaitDispatching(HANDLE object, DWORD timeoutMs, DWORD& error) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    bool quitTaken = false;
    WPARAM quitCode = 0;
    DWORD status = WAIT_FAILED;
    for (;;) {
        const ULONGLONG now = ::GetTickCount64();
        const DWORD remaining = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        // MWMO_INPUTAVAILABLE: messages that are in the queue already count,
        // not only those that arrived since the queue was last looked at.
        // When the object and a message are both there, the object wins.
        status = ::MsgWaitForMultipleObjectsEx(1, &object, remaining, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (status != WAIT_OBJECT_0 + 1) {
            error = ::GetLastError();
            break;
        }
        // Messages keep coming, the object is still not free and the time is
        // up: the bound holds against a flood of messages too.
        if (remaining == 0) {
            status = WAIT_TIMEOUT;
            break;
        }
        // One message at a time, so that the object and the clock are looked
        // at between any two. Messages sent from other threads are handled
        // inside PeekMessageW itself.
        MSG message{};
        if (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            if (message.message == WM_QUIT) {
                // Meant for the thread's own loop, which ends the program: it
                // gets it once the wait is over.
                quitTaken = true;
                quitCode = message.wParam;
            } else {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
    }
    if (quitTaken) {
        ::PostQuitMessage(static_cast<int>(quitCode));
    }
    return status;
}

} // namespace

DWORD WaitAnsweringMessages(HANDLE object, DWORD timeoutMs, HWND owner) {
    DWORD error = ERROR_SUCCESS;
    DWORD status = WAIT_FAILED;
    {
        const CRefusedInput refused(owner);
        status = WaitDispatching(object, timeoutMs, error);
    }
    ::SetLastError(error);
    return status;
}

} // namespace kirva
