// One copy of the program per session, and one switch at a time inside it.
// A second start brings the open window to the front (restored when it was
// minimised, with a box of it that is open, or the start-up error box of a
// copy that failed to start) and ends with exit code 0, showing nothing of
// its own, even when the settings file is gone meanwhile; many starts at
// once leave one window. Inside
// the one copy, a click or a close request that reaches the window while a
// switch's box is open starts nothing and closes nothing until the switch
// has ended.

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Answering.h"
#include "CaseSupport.h"
#include "Cases.h"
#include "Expectations.h"
#include "MessageBoxProbe.h"
#include "RoleFiles.h"
#include "ToolFolder.h"
#include "ToolRun.h"
#include "Wait.h"
#include "WindowProbe.h"

namespace kirva::wine {

namespace {

constexpr wchar_t kFrontClass[] = L"KIRVA_driver.Front";

// A window of the driver's own, brought to the front over the program's, as a
// window the user turned to meanwhile. It lives on a thread that answers its
// messages, so that activating another window never waits for the driver.
class CDriverWindow {
public:
    explicit CDriverWindow(CReport& report) {
        mThread = std::thread([this] { Run(); });
        report.Require(WaitUntil(kWindowTimeout, [this] { return mReady.load(); }) && mWindow != nullptr,
                       L"the driver's own window opens");
    }
    CDriverWindow(const CDriverWindow&) = delete;
    CDriverWindow& operator=(const CDriverWindow&) = delete;
    ~CDriverWindow() {
        PostThreadMessageW(mThreadId.load(), WM_QUIT, 0, 0);
        mThread.join();
    }

    [[nodiscard]] HWND Window() const { return mWindow; }

    // Takes the foreground; true once the system reports it so.
    [[nodiscard]] bool TakeForeground() const {
        PostMessageW(mWindow, WM_APP, 0, 0);
        return WaitUntil(kFocusTimeout, [this] { return GetForegroundWindow() == mWindow; });
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_APP) {
            SetForegroundWindow(window);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void Run() {
        MSG message{};
        // The thread's queue exists before its id is handed out.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        mThreadId.store(GetCurrentThreadId());
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &CDriverWindow::Proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kFrontClass;
        RegisterClassW(&windowClass);
        mWindow = CreateWindowExW(0, kFrontClass, L"driver", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
        mReady.store(true);
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            DispatchMessageW(&message);
        }
        if (mWindow != nullptr) {
            DestroyWindow(mWindow);
        }
    }

    std::atomic<bool> mReady{false};
    std::atomic<DWORD> mThreadId{0};
    HWND mWindow = nullptr;
    std::thread mThread;
};

// Starts the exe again while a copy runs: the new process ends with exit
// code 0 within the bound, never shows a window or a box of its own.
void ExpectSecondStartEnds(CReport& report, const std::wstring& exePath, const std::wstring& what) {
    CToolRun second(report, exePath);
    const CVisibilityWatch windows(second.Process().Id(), kMainWindowClass);
    bool boxShown = false;
    WaitWhileRunning(second.Process(), kExitTimeout, [&] {
        boxShown = boxShown || !MessageBoxesOf(second.Process().Id()).empty();
        return !second.Process().IsRunning();
    });
    second.ExpectExit(what);
    report.Expect(!boxShown, what + L": no box of its own");
    report.Expect(!windows.SeenVisible(), what + L": no window of its own");
}

// Asks the first copy's main window for an answer while it waits, so that a
// slow machine stretches the wait and a window that stops answering fails it.
void ExpectInFront(CReport& report, HWND mainWindow, HWND window, const std::wstring& what) {
    const bool inFront = WaitWhileAnswering(mainWindow, kFocusTimeout, [&] { return GetForegroundWindow() == window; });
    report.Expect(inFront, what + L": in front", L"the foreground window is " + DescribeWindow(GetForegroundWindow()));
}

// A second start while the first copy's window lies under another window,
// while it is minimised, and while a switch's box of it is open: each time
// the first copy comes to the front and the second ends with 0. The settings
// file is gone once the first copy has loaded it, so a second copy that read
// it before it looked for the first would show an error box. The first copy
// then still switches with what it loaded.
void SecondStartBringsTheFirstForward(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool(CCaseContext::ToolDir(L"onecopy"), context.builtExe);
    NameEveryRolesOwnFile(tool);
    SeedOldScheme();

    CToolRun first = CToolRun::Shown(report, tool.ExePath());
    const HWND window = first.MainWindow();
    const CDriverWindow other(report);
    const std::wstring settings = tool.DataPath(L"KIRVA_pointer.ini");
    report.Require(DeleteFileW(settings.c_str()) != FALSE, L"the settings file is deleted while the first copy runs");

    std::wstring what = L"second start without a settings file, first window behind another";
    report.Require(other.TakeForeground(), what + L": the driver's window is in front first");
    ExpectSecondStartEnds(report, tool.ExePath(), what);
    ExpectInFront(report, window, window, what);
    const HWND button = first.Control(kIdSetToMyPointer);
    WaitWhileAnswering(window, kFocusTimeout, [&] { return FocusOf(window) == button; });
    report.ExpectEqual(what + L": focus", DescribeWindow(button), DescribeWindow(FocusOf(window)));

    what = L"second start, first window minimised";
    ShowWindow(window, SW_MINIMIZE);
    report.Require(WaitWhileAnswering(window, kFocusTimeout, [&] { return IsIconic(window) != FALSE; }),
                   what + L": minimised first");
    ExpectSecondStartEnds(report, tool.ExePath(), what);
    report.Expect(WaitWhileAnswering(window, kFocusTimeout, [&] { return IsIconic(window) == FALSE; }),
                  what + L": restored");
    ExpectInFront(report, window, window, what);

    first.SwitchAndExpect(kIdSetToMyPointer, ConfirmMyPointerText(), CompletionBox(), L"first copy switches");
    ExpectRoles(report, OwnFiles(tool, kRoles), L"first copy switches");
    ExpectFinishingValues(report, true, L"first copy switches");

    what = L"second start, confirmation box open";
    first.Click(kIdSetToWindowsPointer);
    const CMessageBoxInfo confirmation = first.ExpectBox(ConfirmationBox(ConfirmWindowsPointerText()), what);
    report.Require(other.TakeForeground(), what + L": the driver's window is in front first");
    ExpectSecondStartEnds(report, tool.ExePath(), what);
    ExpectInFront(report, window, confirmation.window, what + L": the box");
    first.Answer(confirmation, IDOK, what);
    const CMessageBoxInfo done = first.ExpectBox(CompletionBox(), what);
    first.Answer(done, IDOK, what);
    ExpectRoles(report, Emptied(kRoles), what);
    first.ExitWithButton(L"first copy");
}

// A second start while the first copy shows its start-up error box (no
// settings file) behind another window: the box comes to the front, as the
// window would, and the second start ends with 0 at once, showing nothing of
// its own. The first copy ends as a failed start once the box is confirmed.
void SecondStartBringsTheStartupErrorForward(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool(CCaseContext::ToolDir(L"onecopyerror"), context.builtExe);
    const std::wstring what = L"second start, first copy's start-up error box behind another window";

    CToolRun first(report, tool.ExePath());
    const CMessageBoxInfo box = first.ExpectBox(ErrorBox(kAppInitFailed, L"80040201"), what + L": the error box");
    const CDriverWindow other(report);
    report.Require(other.TakeForeground(), what + L": the driver's window is in front first");
    ExpectSecondStartEnds(report, tool.ExePath(), what);
    ExpectInFront(report, box.window, box.window, what + L": the box");
    first.Answer(box, IDOK, what);
    first.ExpectFailedStartExit(what + L": the first copy ends once the box is confirmed");
}

// Ten starts in quick succession, most of them before any window is shown:
// one copy keeps running with its window, the nine others end with 0 without
// a window or a box, and the one left switches.
void TenStartsLeaveOneWindow(CCaseContext& context) {
    CReport& report = context.report;
    constexpr std::size_t kStarts = 10;
    const CToolFolder tool(CCaseContext::ToolDir(L"tenstarts"), context.builtExe);
    NameEveryRolesOwnFile(tool);
    SeedOldScheme();

    std::vector<CToolRun> runs;
    runs.reserve(kStarts);
    for (std::size_t i = 0; i < kStarts; ++i) {
        runs.emplace_back(report, tool.ExePath());
    }
    const auto running = [&] {
        std::size_t count = 0;
        for (const CToolRun& run : runs) {
            if (run.Process().IsRunning()) {
                ++count;
            }
        }
        return count;
    };
    const auto shownWindows = [&] {
        std::size_t count = 0;
        for (const CToolRun& run : runs) {
            count += FindWindowsOf(run.Process().Id(), kMainWindowClass, true).size();
        }
        return count;
    };
    // Waited for while the starts run (WaitWhileRunning), so that a loaded
    // machine stretches the wait.
    std::vector<const CTargetProcess*> processes;
    for (const CToolRun& run : runs) {
        processes.push_back(&run.Process());
    }
    const bool settled = WaitWhileRunning(processes, kWindowTimeout,
                                          [&] { return running() == 1 && shownWindows() == 1; });
    report.Expect(settled, L"ten starts: one copy left running, with its window",
                  std::to_wstring(running()) + L" running, " + std::to_wstring(shownWindows()) + L" windows shown");

    CToolRun* survivor = nullptr;
    HWND survivorWindow = nullptr;
    for (CToolRun& run : runs) {
        const std::vector<HWND> shown = FindWindowsOf(run.Process().Id(), kMainWindowClass, true);
        if (!shown.empty()) {
            survivor = &run;
            survivorWindow = shown.front();
        }
    }
    report.Require(survivor != nullptr, L"ten starts: a copy runs with its window");
    // A late start would still have to open a second window: the wait lasts
    // as long as the window that is there takes to answer, not a fixed time.
    const bool changed = WaitWhileAnswering(survivorWindow, kQuietPeriod, [&] { return shownWindows() != 1; });
    report.Expect(!changed, L"ten starts: still one window a while later",
                  std::to_wstring(shownWindows()) + L" windows shown");

    for (std::size_t i = 0; i < kStarts; ++i) {
        const std::wstring what = L"ten starts, start " + std::to_wstring(i + 1);
        report.Expect(MessageBoxesOf(runs[i].Process().Id()).empty(), what + L": no box");
        if (&runs[i] == survivor) {
            report.Note(what + L" is the copy that runs");
        } else {
            runs[i].ExpectExit(what);
        }
    }
    survivor->WaitForMainWindow();
    survivor->SwitchAndExpect(kIdSetToMyPointer, ConfirmMyPointerText(), CompletionBox(), L"the copy left switches");
    ExpectRoles(report, OwnFiles(tool, kRoles), L"the copy left switches");
    survivor->ExitWithButton(L"the copy left");
}

// While the confirmation box of a switch is open, a click on the other switch
// button and a close request reach the window through the box's own message
// loop: the click starts no second switch, and the window closes only once
// the switch has ended, having written its whole scheme.
void CloseWaitsForTheSwitch(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool(CCaseContext::ToolDir(L"closing"), context.builtExe);
    NameEveryRolesOwnFile(tool);
    SeedOldScheme();

    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    const std::wstring what = L"WM_CLOSE during the confirmation";
    run.Click(kIdSetToWindowsPointer);
    const CMessageBoxInfo confirmation = run.ExpectBox(ConfirmationBox(ConfirmWindowsPointerText()), what);
    PostMessageW(run.Control(kIdSetToMyPointer), BM_CLICK, 0, 0);
    PostMessageW(run.MainWindow(), WM_CLOSE, 0, 0);
    const bool changed = WaitWhileAnswering(run.MainWindow(), kQuietPeriod, [&] {
        return IsWindow(run.MainWindow()) == FALSE || MessageBoxesOf(run.Process().Id()).size() != 1;
    });
    report.Expect(!changed && IsWindow(run.MainWindow()) != FALSE, what + L": the window stays while the box is open");
    report.ExpectEqual(what + L": boxes open", 1, static_cast<long long>(MessageBoxesOf(run.Process().Id()).size()));

    run.Answer(confirmation, IDOK, what);
    const CMessageBoxInfo done = run.ExpectBox(CompletionBox(), what);
    run.Answer(done, IDOK, what);
    run.ExpectExit(what + L": closed once the switch has ended");
    ExpectRoles(report, Emptied(kRoles), what);
    ExpectFinishingValues(report, true, what);
}

constexpr std::array<CCase, 4> kOneCopyCases{{
    {L"one_copy_second_start",
     L"a second start, settings file gone, brings the first window (behind, minimised, with a box) to the front",
     SecondStartBringsTheFirstForward},
    {L"one_copy_startup_error_to_front",
     L"a second start brings the first copy's start-up error box from behind another window to the front",
     SecondStartBringsTheStartupErrorForward},
    {L"one_copy_ten_starts", L"ten starts in quick succession leave exactly one window, which switches",
     TenStartsLeaveOneWindow},
    {L"switch_close_waits", L"a click and WM_CLOSE during a switch's box: no second switch, closed after it",
     CloseWaitsForTheSwitch},
}};

const CCaseGroup kRegistered{kOneCopyCases};

} // namespace

} // namespace kirva::wine
