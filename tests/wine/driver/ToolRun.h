#pragma once

// One run of the program under test, driven the way a user drives it:
// start it, wait for its window or box, click buttons, answer boxes, close
// it, and check each step in the report.

#include <windows.h>

#include <string>
#include <vector>

#include "MessageBoxProbe.h"
#include "Process.h"
#include "Report.h"

namespace kirva::wine {

struct CExpectedBox {
    std::wstring text;
    std::wstring icon;        // L"stop", L"question", L"information"
    std::vector<int> buttons; // ids, e.g. {IDOK, IDCANCEL}
};

CExpectedBox ConfirmationBox(const std::wstring& text);
CExpectedBox CompletionBox();
CExpectedBox ErrorBox(const std::wstring& description, const wchar_t* numberLine);

// How long to wait for the main window after the start.
enum class EWindowWait {
    // A start with a settings file of a usual size: as WaitWhileRunning with
    // kWindowTimeout.
    Bounded,
    // As long as the load of a huge settings file needs: for as long as the
    // process runs and shows neither its window nor a box. The load runs
    // before the window exists, so there is no window to ask for answers;
    // only the case's own outer bound (run-case.sh) ends a load that never
    // does.
    AsLongAsTheLoadNeeds,
};

class CToolRun {
public:
    CToolRun(CReport& report, const std::wstring& exePath);
    // Starts the exe and waits for its main window, as WaitForMainWindow.
    static CToolRun Shown(CReport& report, const std::wstring& exePath, EWindowWait wait = EWindowWait::Bounded);

    [[nodiscard]] const CTargetProcess& Process() const { return mProcess; }

    // Waits for the main window to be shown; aborts the case otherwise.
    HWND WaitForMainWindow(EWindowWait wait = EWindowWait::Bounded);
    [[nodiscard]] HWND MainWindow() const { return mMainWindow; }
    // A control of the main window by id; aborts the case when missing.
    HWND Control(int id) const;

    // Clicks a button of the main window (BM_CLICK, which also focuses it).
    void Click(int id) const;

    // Waits for a message box, checks caption, text, icon, buttons, owner
    // and that the main window (if shown) is disabled while it is open.
    // Aborts the case when no box appears.
    CMessageBoxInfo ExpectBox(const CExpectedBox& expected, const std::wstring& what);
    // Presses a button of the box and waits for the box to go.
    void Answer(const CMessageBoxInfo& box, int buttonId, const std::wstring& what);
    // Closes the box by its close command (what the title bar's close box does).
    void CloseBox(const CMessageBoxInfo& box, const std::wstring& what);
    // Checks that no box opens for a while, e.g. after a cancelled switch.
    void ExpectNoBox(const std::wstring& what);

    // A whole switch through the real button and boxes: click, confirmation
    // with OK, then the box that ends it (completion or error), answered OK.
    void SwitchAndExpect(int buttonId, const std::wstring& confirmText, const CExpectedBox& result,
                         const std::wstring& what);

    // Checks that the process ends within the bound, with exit code 0.
    void ExpectExit(const std::wstring& what);
    // Checks that the process ends within the bound with a non-zero exit
    // code, as it does after a failed start, so that a script that started
    // it can tell.
    void ExpectFailedStartExit(const std::wstring& what);
    // Clicks the exit button, then the same.
    void ExitWithButton(const std::wstring& what);

private:
    void WaitForBoxGone(HWND box, const std::wstring& what);

    CReport& mReport;
    CTargetProcess mProcess;
    HWND mMainWindow = nullptr;
};

} // namespace kirva::wine
