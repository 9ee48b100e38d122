#include "app/MOneCopy.h"

#include <chrono>
#include <utility>

#include "app/FMain.h"
#include "app/MSecondCopy.h"

namespace kirva {

namespace {

// The first copy's main window once it is shown. A window that is still
// hidden is loading its settings, or failed to and has its error box open.
HWND ShownFirstCopyWindow() {
    for (HWND window = ::FindWindowExW(nullptr, nullptr, FMain::kClassName, nullptr); window != nullptr;
         window = ::FindWindowExW(nullptr, window, FMain::kClassName, nullptr)) {
        if (::IsWindowVisible(window) != FALSE) {
            return window;
        }
    }
    return nullptr;
}

bool BringShownWindowForward() {
    const HWND window = ShownFirstCopyWindow();
    if (window == nullptr) {
        return false;
    }
    if (::IsIconic(window) != FALSE) {
        // Posted, not sent: a first copy that does not answer cannot hold
        // this one up.
        ::ShowWindowAsync(window, SW_RESTORE);
    }
    // A started program may take the foreground for a window of its choice,
    // and this copy was just started. While a switch runs, its box is the
    // window that takes the input, so the box comes to the front.
    ::SetForegroundWindow(::GetLastActivePopup(window));
    return true;
}

} // namespace

bool ClaimOneCopy(CKernelHandle& claim) noexcept {
    // Default security: the mutex is the user's own.
    CKernelHandle mutex(::CreateMutexW(nullptr, FALSE, kOneCopyName));
    const DWORD error = ::GetLastError();
    if (!mutex) {
        // The name is held by an object of another kind, or by a copy of
        // another user (runas) that this user may not open. Such a name says
        // nothing about this user's copies, and a tool that refused to start
        // would be worse than one without the rule: this copy starts.
        return true;
    }
    if (error == ERROR_ALREADY_EXISTS) {
        // Closed at once, so that this copy does not keep the name alive once
        // the first copy has ended.
        return false;
    }
    claim = std::move(mutex);
    return true;
}

void BringFirstCopyForward() {
    BringFirstCopyForwardWithin({
        .bringFirstCopyForward = BringShownWindowForward,
        .pause = [](std::chrono::milliseconds time) { ::Sleep(static_cast<DWORD>(time.count())); },
        .now = [] { return std::chrono::steady_clock::now(); },
    });
}

} // namespace kirva
