// The wait that keeps the window answering, against the real system (under
// Wine in the cross build): messages posted, sent from other threads and made
// by timers are handled during it, the owner's input is refused for its time
// only, the bound holds against a flood of messages, WM_QUIT reaches the
// thread's own loop, and the switch lock of the host waits this way.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "host/win32/CWin32Host.h"
#include "host/win32/CWinHandle.h"
#include "host/win32/MModalWait.h"

namespace kirva {
namespace {

constexpr wchar_t kTestClassName[] = L"KIRVA_pointer.ModalWaitTest";
// Long enough never to run out in a passing test; a wait that ends by it
// where the object was to come free fails the test.
constexpr DWORD kGenerousTimeoutMs = 10000;

// A top-level window of the test's thread, with a button that has the focus,
// whose messages the test answers as it likes.
class CTestWindow {
public:
    CTestWindow() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &CTestWindow::Proc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kTestClassName;
        ::RegisterClassExW(&windowClass);
        mWindow = ::CreateWindowExW(0, kTestClassName, L"wait", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), this);
        mButton = ::CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 50, 20, mWindow,
                                    nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::ShowWindow(mWindow, SW_SHOWNORMAL);
        ::SetForegroundWindow(mWindow);
        ::SetFocus(mButton);
        Drain();
    }
    CTestWindow(const CTestWindow&) = delete;
    CTestWindow& operator=(const CTestWindow&) = delete;
    ~CTestWindow() {
        ::DestroyWindow(mWindow);
        Drain();
    }

    HWND Get() const { return mWindow; }
    HWND Button() const { return mButton; }

    // What the window does with a message; a message without one goes to
    // the default handling.
    void On(UINT message, std::function<void()> handler) { mHandlers[message] = std::move(handler); }

    // Handles what is in the queue, but never a WM_QUIT (which stays for the
    // test to find).
    static void Drain() {
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) != FALSE && message.message != WM_QUIT) {
            ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<CTestWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr) {
            if (const auto found = self->mHandlers.find(message); found != self->mHandlers.end()) {
                found->second();
                return 0;
            }
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    HWND mWindow = nullptr;
    HWND mButton = nullptr;
    std::map<UINT, std::function<void()>> mHandlers;
};

CKernelHandle ManualResetEvent() { return CKernelHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

// The object comes free only through messages that the wait has to handle:
// one posted, one sent from another thread, one of a timer. Meanwhile the
// owner is disabled, as under a modal box; afterwards it is enabled again
// with the focus where it was.
TEST(ModalWait, HandlesPostedSentAndTimerMessagesWithTheOwnerDisabled) {
    CTestWindow window;
    ASSERT_EQ(::GetFocus(), window.Button()) << "the test window could not be activated";
    const CKernelHandle allHandled = ManualResetEvent();
    int handled = 0;
    int handledWhileEnabled = 0;
    const auto handle = [&] {
        ++handled;
        handledWhileEnabled += ::IsWindowEnabled(window.Get()) != FALSE ? 1 : 0;
        if (handled == 3) {
            ::SetEvent(allHandled.Get());
        }
    };
    window.On(WM_APP, handle);
    window.On(WM_APP + 1, handle);
    window.On(WM_TIMER, [&] {
        ::KillTimer(window.Get(), 1);
        handle();
    });
    ::PostMessageW(window.Get(), WM_APP, 0, 0);
    ::SetTimer(window.Get(), 1, 50, nullptr);
    DWORD_PTR reply = 1;
    LRESULT sent = 0;
    std::thread sender(
        [&] { sent = ::SendMessageTimeoutW(window.Get(), WM_APP + 1, 0, 0, SMTO_ABORTIFHUNG, 5000, &reply); });

    const DWORD status = WaitAnsweringMessages(allHandled.Get(), kGenerousTimeoutMs, window.Get());
    sender.join();

    EXPECT_EQ(status, WAIT_OBJECT_0);
    EXPECT_EQ(handled, 3);
    EXPECT_EQ(handledWhileEnabled, 0) << "the owner takes input during the wait";
    EXPECT_NE(sent, 0) << "the message sent from another thread was not answered";
    EXPECT_EQ(reply, 0U);
    EXPECT_TRUE(::IsWindowEnabled(window.Get()));
    EXPECT_EQ(::GetFocus(), window.Button());
}

// A window that someone else disabled before the wait stays disabled after
// it; no owner at all is a plain wait that still answers.
TEST(ModalWait, LeavesAnOwnerThatWasAlreadyDisabledAsItWas) {
    CTestWindow window;
    const CKernelHandle freed = ManualResetEvent();
    window.On(WM_APP, [&] { ::SetEvent(freed.Get()); });

    ::EnableWindow(window.Get(), FALSE);
    ::PostMessageW(window.Get(), WM_APP, 0, 0);
    EXPECT_EQ(WaitAnsweringMessages(freed.Get(), kGenerousTimeoutMs, window.Get()), WAIT_OBJECT_0);
    EXPECT_FALSE(::IsWindowEnabled(window.Get()));

    ::EnableWindow(window.Get(), TRUE);
    ::ResetEvent(freed.Get());
    ::PostMessageW(window.Get(), WM_APP, 0, 0);
    EXPECT_EQ(WaitAnsweringMessages(freed.Get(), kGenerousTimeoutMs, nullptr), WAIT_OBJECT_0);
    EXPECT_TRUE(::IsWindowEnabled(window.Get()));
}

// A window that posts itself a message for each one it handles keeps the
// queue full for ever: the wait still ends at its bound.
TEST(ModalWait, EndsAtItsBoundUnderAFloodOfMessages) {
    CTestWindow window;
    const CKernelHandle never = ManualResetEvent();
    int handled = 0;
    bool flooding = true;
    window.On(WM_APP, [&] {
        ++handled;
        if (flooding) {
            ::PostMessageW(window.Get(), WM_APP, 0, 0);
        }
    });
    ::PostMessageW(window.Get(), WM_APP, 0, 0);

    EXPECT_EQ(WaitAnsweringMessages(never.Get(), 300, window.Get()), WAIT_TIMEOUT);
    EXPECT_GT(handled, 1);
    EXPECT_TRUE(::IsWindowEnabled(window.Get()));
    flooding = false;
    CTestWindow::Drain();
}

// A WM_QUIT that arrives during the wait is not lost: the thread's own loop
// finds it afterwards, with its exit code, once.
TEST(ModalWait, PostsAQuitTakenDuringTheWaitAgain) {
    CTestWindow window;
    const CKernelHandle freed = ManualResetEvent();
    // A timer's message comes only once no posted message and no quit is
    // waiting, so the wait has taken the quit before the object is freed.
    bool quitStillQueued = true;
    window.On(WM_TIMER, [&] {
        ::KillTimer(window.Get(), 1);
        MSG queued{};
        quitStillQueued = ::PeekMessageW(&queued, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
        ::SetEvent(freed.Get());
    });
    ::PostQuitMessage(7);
    ::SetTimer(window.Get(), 1, 20, nullptr);

    EXPECT_EQ(WaitAnsweringMessages(freed.Get(), kGenerousTimeoutMs, window.Get()), WAIT_OBJECT_0);
    EXPECT_FALSE(quitStillQueued) << "the wait never took the quit, so this test shows nothing";

    MSG message{};
    ASSERT_NE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), FALSE) << "the quit was lost";
    EXPECT_EQ(message.wParam, 7U);
    EXPECT_EQ(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), FALSE) << "the quit came twice";
}

// A mutex whose owner ended without releasing it is taken over and owned; a
// handle that is no object fails with the system's reason.
TEST(ModalWait, TakesAnAbandonedMutexAndReportsAFailedWait) {
    CTestWindow window;
    CKernelHandle mutex;
    std::thread([&mutex] { mutex.Reset(::CreateMutexW(nullptr, TRUE, nullptr)); }).join();
    ASSERT_TRUE(mutex);
    EXPECT_EQ(WaitAnsweringMessages(mutex.Get(), kGenerousTimeoutMs, window.Get()), WAIT_ABANDONED);
    EXPECT_NE(::ReleaseMutex(mutex.Get()), FALSE) << "the abandoned mutex is not owned after the wait";

    ::SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(WaitAnsweringMessages(nullptr, kGenerousTimeoutMs, window.Get()), WAIT_FAILED);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(::IsWindowEnabled(window.Get()));
}

// The host's switch lock, held by another thread as another copy of the tool
// would hold it: the main window answers a message sent meanwhile, and the
// lock is the caller's once the other thread lets go.
TEST(ModalWait, TheSwitchLockWaitsAnsweringTheOwnerWindow) {
    CTestWindow window;
    CWin32Host host;
    host.SetOwnerWindow(window.Get());
    const CKernelHandle held = ManualResetEvent();
    const CKernelHandle answered = ManualResetEvent();
    bool enabledWhileWaiting = true;
    window.On(WM_APP, [&] { enabledWhileWaiting = ::IsWindowEnabled(window.Get()) != FALSE; });
    std::thread otherCopy([&] {
        const CKernelHandle mutex(::CreateMutexW(nullptr, TRUE, L"Local\\KIRVA_pointer.switch"));
        ::SetEvent(held.Get());
        DWORD_PTR reply = 1;
        if (::SendMessageTimeoutW(window.Get(), WM_APP, 0, 0, SMTO_ABORTIFHUNG, 5000, &reply) != 0) {
            ::SetEvent(answered.Get());
        }
        ::ReleaseMutex(mutex.Get());
    });
    EXPECT_EQ(::WaitForSingleObject(held.Get(), kGenerousTimeoutMs), WAIT_OBJECT_0);

    std::unique_ptr<CHostLock> lock = host.AcquireSwitchLock();
    otherCopy.join();

    EXPECT_NE(lock, nullptr);
    EXPECT_EQ(::WaitForSingleObject(answered.Get(), 0), WAIT_OBJECT_0) << "the window did not answer during the wait";
    EXPECT_FALSE(enabledWhileWaiting);
    EXPECT_TRUE(::IsWindowEnabled(window.Get()));
    lock.reset();
    host.SetOwnerWindow(nullptr);
}

} // namespace
} // namespace kirva
