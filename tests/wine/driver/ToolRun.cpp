#include "ToolRun.h"

#include <algorithm>

#include "Answering.h"
#include "Expectations.h"
#include "Text.h"
#include "Wait.h"
#include "WindowProbe.h"

namespace kirva::wine {

namespace {

// The working directory of the target: the drive root, never the tool folder,
// so that a program that looked for its settings relative to the working
// directory would fail.
constexpr wchar_t kTargetWorkDir[] = L"C:\\";

// A bound of a wait on the process alone, as WaitWhileRunning keeps it.
std::wstring Bound(std::chrono::milliseconds bound) {
    return std::to_wstring(bound.count()) + L" ms, and " + std::to_wstring(kRunBeforeGivingUp.count()) +
           L" ms of the program's processor time or " + std::to_wstring(kBlockedAfter.count()) + L" ms without any";
}

std::wstring ButtonIds(const std::vector<int>& ids) {
    std::wstring text = L"[";
    for (const int id : ids) {
        text += (text.size() > 1 ? L", " : L"") + std::to_wstring(id);
    }
    return text + L"]";
}

} // namespace

CExpectedBox ConfirmationBox(const std::wstring& text) { return {text, L"question", {IDOK, IDCANCEL}}; }

CExpectedBox CompletionBox() { return {kSwitchFinished, L"information", {IDOK}}; }

CExpectedBox ErrorBox(const std::wstring& description, const wchar_t* numberLine) {
    return {ErrorBoxText(description, numberLine), L"stop", {IDOK}};
}

CToolRun::CToolRun(CReport& report, const std::wstring& exePath) : mReport(report), mProcess(exePath, kTargetWorkDir) {
    mReport.Note(L"started " + exePath);
}

CToolRun CToolRun::Shown(CReport& report, const std::wstring& exePath, EWindowWait wait) {
    CToolRun run(report, exePath);
    run.WaitForMainWindow(wait);
    return run;
}

HWND CToolRun::WaitForMainWindow(EWindowWait wait) {
    const auto startedOrEnded = [&] {
        const std::vector<HWND> windows = FindWindowsOf(mProcess.Id(), kMainWindowClass, true);
        mMainWindow = windows.empty() ? nullptr : windows.front();
        return mMainWindow != nullptr || !mProcess.IsRunning() || !MessageBoxesOf(mProcess.Id()).empty();
    };
    bool shown = true;
    if (wait == EWindowWait::Bounded) {
        shown = WaitWhileRunning(mProcess, kWindowTimeout, startedOrEnded);
    } else {
        while (!startedOrEnded()) {
            Sleep(20);
        }
    }
    if (mMainWindow == nullptr) {
        if (!shown) {
            mReport.Abort(L"main window shown within " + Bound(kWindowTimeout));
        }
        if (!mProcess.IsRunning()) {
            mReport.Abort(L"main window shown: the process ended first");
        }
        const std::vector<HWND> boxes = MessageBoxesOf(mProcess.Id());
        const std::wstring text = boxes.empty() ? L"" : TextOf(GetDlgItem(boxes.front(), 0xFFFF));
        mReport.Abort(L"main window shown: a message box came instead: \"" + Visible(text) + L"\"");
    }
    // What is read of the window from here on (focus, pixels) is polled for
    // by the checks that read it.
    const CPixelRect rect = WindowRectOf(mMainWindow);
    mReport.Expect(IsWindowVisible(mMainWindow) != FALSE && IsIconic(mMainWindow) == FALSE &&
                       GetWindow(mMainWindow, GW_OWNER) == nullptr && rect.width > 0 && rect.height > 0,
                   L"main window shown: visible, not minimized, owned by no window",
                   DescribeWindow(mMainWindow) + L" at " + Describe(rect));
    return mMainWindow;
}

HWND CToolRun::Control(int id) const {
    HWND control = nullptr;
    if (id == kIdLabel3) {
        control = GetDlgItem(GetDlgItem(mMainWindow, kIdPicture1), kIdLabel3);
    } else {
        control = GetDlgItem(mMainWindow, id);
    }
    if (control == nullptr) {
        mReport.Abort(L"control with id " + std::to_wstring(id) + L" exists");
    }
    return control;
}

void CToolRun::Click(int id) const { PostMessageW(Control(id), BM_CLICK, 0, 0); }

CMessageBoxInfo CToolRun::ExpectBox(const CExpectedBox& expected, const std::wstring& what) {
    HWND window = mMainWindow != nullptr ? WaitForMessageBoxOf(mMainWindow, mProcess.Id(), kBoxTimeout)
                                         : WaitForMessageBox(mProcess, kBoxTimeout);
    if (window == nullptr) {
        mReport.Abort(what + L": a message box appears " +
                      (mMainWindow != nullptr ? std::wstring(L"while the main window answers")
                                              : L"within " + Bound(kBoxTimeout)));
    }
    const CMessageBoxInfo box = ReadMessageBox(window);
    mReport.ExpectEqual(what + L": caption", kAppTitle, box.caption);
    mReport.ExpectEqual(what + L": text", expected.text, box.text);
    mReport.ExpectEqual(what + L": icon", expected.icon, box.icon);
    std::vector<int> ids;
    for (const CBoxButton& button : box.buttons) {
        ids.push_back(button.id);
    }
    std::sort(ids.begin(), ids.end());
    mReport.ExpectEqual(what + L": buttons", ButtonIds(expected.buttons), ButtonIds(ids));
    // The first button (OK) is the default one and has the focus.
    HWND okButton = GetDlgItem(box.window, IDOK);
    mReport.Expect(WaitWhileAnswering(box.window, kFocusTimeout, [&] { return FocusOf(box.window) == okButton; }),
                   what + L": focus on OK", DescribeWindow(FocusOf(box.window)));
    // The box is modal: to the main window once that is shown, and owned by
    // nothing before (the start-up error box).
    if (mMainWindow != nullptr) {
        mReport.Expect(box.owner == mMainWindow, what + L": owned by the main window");
        mReport.Expect(!IsWindowEnabled(mMainWindow), what + L": main window disabled while the box is open");
    } else {
        mReport.Expect(box.owner == nullptr, what + L": no owner window");
    }
    return box;
}

void CToolRun::WaitForBoxGone(HWND box, const std::wstring& what) {
    const bool gone = WaitWhileAnswering(box, kBoxTimeout, [&] { return !IsWindow(box) || !IsWindowVisible(box); });
    mReport.Require(gone, what + L": box closed");
}

void CToolRun::Answer(const CMessageBoxInfo& box, int buttonId, const std::wstring& what) {
    mReport.Require(PressBoxButton(box.window, buttonId),
                    what + L": button " + std::to_wstring(buttonId) + L" pressed");
    WaitForBoxGone(box.window, what);
}

void CToolRun::CloseBox(const CMessageBoxInfo& box, const std::wstring& what) {
    PostMessageW(box.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    WaitForBoxGone(box.window, what);
}

void CToolRun::ExpectNoBox(const std::wstring& what) {
    // Quiet for as long as the window answers kAnswersBeforeGivingUp
    // messages, and at least kQuietPeriod: a box that a loaded machine
    // brings late is still seen.
    const auto boxShown = [&] { return !MessageBoxesOf(mProcess.Id()).empty(); };
    const bool boxAppeared = mMainWindow != nullptr ? WaitWhileAnswering(mMainWindow, kQuietPeriod, boxShown)
                                                    : WaitWhileRunning(mProcess, kQuietPeriod, boxShown);
    mReport.Expect(!boxAppeared, what + L": no further box");
    if (mMainWindow != nullptr) {
        mReport.Expect(
            WaitWhileAnswering(mMainWindow, kBoxTimeout, [&] { return IsWindowEnabled(mMainWindow) != FALSE; }),
            what + L": main window enabled again");
    }
}

void CToolRun::SwitchAndExpect(int buttonId, const std::wstring& confirmText, const CExpectedBox& result,
                               const std::wstring& what) {
    Click(buttonId);
    const CMessageBoxInfo confirmation = ExpectBox(ConfirmationBox(confirmText), what + L": confirmation");
    Answer(confirmation, IDOK, what + L": confirmation");
    const CMessageBoxInfo outcome = ExpectBox(result, what + L": result box");
    Answer(outcome, IDOK, what + L": result box");
    ExpectNoBox(what);
}

void CToolRun::ExpectExit(const std::wstring& what) {
    const std::optional<DWORD> code = mProcess.WaitForExit(kExitTimeout);
    mReport.Require(code.has_value(), what + L": process ends within " + Bound(kExitTimeout));
    mReport.ExpectEqual(what + L": exit code", 0, static_cast<long long>(*code));
}

void CToolRun::ExpectFailedStartExit(const std::wstring& what) {
    const std::optional<DWORD> code = mProcess.WaitForExit(kExitTimeout);
    mReport.Require(code.has_value(), what + L": process ends within " + Bound(kExitTimeout));
    mReport.Expect(*code != 0, what + L": non-zero exit code", L"exit code " + std::to_wstring(*code));
}

void CToolRun::ExitWithButton(const std::wstring& what) {
    Click(kIdExit);
    ExpectExit(what);
}

} // namespace kirva::wine
