#include "app/MOneCopy.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "app/FMainLayout.h"

namespace kirva {

namespace {

// The class of the box that MessageBoxW opens.
constexpr wchar_t kMessageBoxClassName[] = L"#32770";

bool IsShownMessageBox(HWND window) {
    wchar_t className[std::size(kMessageBoxClassName) + 1] = {};
    return ::IsWindowVisible(window) != FALSE &&
           ::GetClassNameW(window, className, static_cast<int>(std::size(className))) != 0 &&
           std::wstring_view(className) == kMessageBoxClassName;
}

// A message box that the thread of window shows, or null. The start-up error
// box has no owner: the window it belongs to is never shown.
HWND ShownBoxOfThreadOf(HWND window) {
    HWND box = nullptr;
    ::EnumThreadWindows(
        ::GetWindowThreadProcessId(window, nullptr),
        [](HWND candidate, LPARAM found) -> BOOL {
            if (!IsShownMessageBox(candidate)) {
                return TRUE;
            }
            *reinterpret_cast<HWND*>(found) = candidate;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    return box;
}

// One look for the first copy. Its main window once it is shown; while it is
// hidden, the copy is loading its settings, or failed to and shows the error
// box that says why, which then comes to the front in its place.
bool BringFirstCopyForwardNow() {
    HWND hidden = nullptr;
    for (HWND window = ::FindWindowExW(nullptr, nullptr, layout::kMainClassName, nullptr); window != nullptr;
         window = ::FindWindowExW(nullptr, window, layout::kMainClassName, nullptr)) {
        if (::IsWindowVisible(window) == FALSE) {
            hidden = window;
            continue;
        }
        if (::IsIconic(window) != FALSE) {
            // Posted, not sent: a first copy that does not answer cannot hold
            // this one up.
            ::ShowWindowAsync(window, SW_RESTORE);
        }
        // A started program may take the foreground for a window of its
        // choice, and this copy was just started. While a switch runs, its
        // box is the window that takes the input, so the box comes to the
        // front.
        ::SetForegroundWindow(::GetLastActivePopup(window));
        return true;
    }
    const HWND box = hidden != nullptr ? ShownBoxOfThreadOf(hidden) : nullptr;
    if (box == nullptr) {
        return false;
    }
    ::SetForegroundWindow(box);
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

bool BringFirstCopyForward() { return LookForFirstCopy(BringFirstCopyForwardNow); }

} // namespace kirva
