#include "SettingsInput.h"

#include "Expectations.h"
#include "Registry.h"
#include "Wait.h"
#include "WindowProbe.h"

namespace kirva::wine {

namespace {

// The same as SwitchAndReadResultBox, then checks the box's text and presses
// its OK button.
void SwitchAndExpectText(CReport& report, CToolRun& run, const std::wstring& text, const std::wstring& what) {
    const CMessageBoxInfo box = SwitchAndReadResultBox(report, run, what);
    report.ExpectEqual(what + L": result box text", text, box.text);
    run.Answer(box, IDOK, what + L": result box");
}

} // namespace

std::wstring MillisecondsSince(CClock::time_point start) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(CClock::now() - start);
    return std::to_wstring(elapsed.count()) + L" ms";
}

CRoleValues Files(const CToolFolder& tool, const CRoleFileNames& roles) {
    CRoleValues values;
    for (const auto& [role, file] : roles) {
        values[role] = RegSz(tool.DataPath(file));
    }
    return values;
}

CMessageBoxInfo SwitchAndReadResultBox(CReport& report, CToolRun& run, const std::wstring& what) {
    run.Click(kIdSetToMyPointer);
    const CMessageBoxInfo confirmation = run.ExpectBox(ConfirmationBox(ConfirmMyPointerText()), what);
    run.Answer(confirmation, IDOK, what + L": confirmation");
    HWND window = WaitForMessageBoxOf(run.MainWindow(), run.Process().Id(), kBoxTimeout);
    report.Require(window != nullptr, what + L": a box ends the switch");
    report.Note(what + L": result box at " + Describe(WindowRectOf(window)));
    return ReadMessageBox(window);
}

void SwitchWithSettings(CCaseContext& context, const CSettingsInput& input, EWindowWait wait) {
    CReport& report = context.report;
    const std::wstring& what = input.what;
    const CToolFolder tool(input.dir, context.builtExe);
    const std::string bytes = input.bytes();
    tool.WriteSettingsBytes(L"KIRVA_pointer.ini", bytes);
    for (const std::wstring& file : input.pointerFiles) {
        tool.AddPointerFile(file);
    }
    SeedOldScheme();
    const CRegSnapshot before = SnapshotCurrentUser();
    report.Note(what + L": settings file of " + std::to_wstring(bytes.size()) + L" bytes");

    const CClock::time_point start = CClock::now();
    CToolRun run = CToolRun::Shown(report, tool.ExePath(), wait);
    report.Note(what + L": window shown " + MillisecondsSince(start) + L" after the start");
    const CClock::time_point click = CClock::now();
    if (input.wideBox) {
        SwitchAndExpectText(report, run, input.result(tool).text, what);
    } else {
        run.SwitchAndExpect(kIdSetToMyPointer, ConfirmMyPointerText(), input.result(tool), what);
    }
    report.Note(what + L": switch with its two boxes took " + MillisecondsSince(click));

    ExpectRoles(report, Files(tool, input.written), what);
    ExpectFinishingValues(report, input.finished, what);
    ExpectHiveChangedOnlyBelow(report, before, SnapshotCurrentUser(), kCursorsKey, what);
    run.ExitWithButton(what + L": exit");
}

} // namespace kirva::wine
