// The two pointer switches through the real buttons and boxes: what each
// writes into HKCU\Control Panel\Cursors, what it leaves alone, and each way
// it can fail part-way.

#include <array>
#include <initializer_list>

#include "Answering.h"
#include "CaseSupport.h"
#include "Cases.h"
#include "Expectations.h"
#include "Handles.h"
#include "Registry.h"
#include "RegistryCalls.h"
#include "RoleFiles.h"
#include "SettingsInput.h"
#include "Text.h"
#include "ToolFolder.h"
#include "ToolRun.h"
#include "Wait.h"
#include "WindowProbe.h"

namespace kirva::wine {

namespace {

std::wstring PointerSetFailed() { return kPointerSetFailed; }
std::wstring PointerFileMissing(const std::wstring& path) { return kPointerFileMissing + path; }

// A tool folder at dir with settings as its KIRVA_pointer.ini and the
// pointer files named in files.
CToolFolder LayOutTool(const CCaseContext& context, const std::wstring& dir, const std::wstring& settings,
                       std::initializer_list<std::wstring> files = {}) {
    CToolFolder tool(dir, context.builtExe);
    tool.WriteSettings(L"KIRVA_pointer.ini", settings);
    for (const std::wstring& file : files) {
        tool.AddPointerFile(file);
    }
    return tool;
}

// The same for settings that name one role, Arrow, whose file is there.
CToolFolder ArrowOnlyTool(const CCaseContext& context, const std::wstring& dir) {
    return LayOutTool(context, dir, L"Arrow=arrow.cur\r\n", {L"arrow.cur"});
}

// A custom switch writes the full path of each configured role's file and
// leaves the rest alone; the whole hive changes only below the pointer key.
void SwitchesToTheCustomSet(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool = LayOutTool(
        context, CCaseContext::ToolDir(L"custom"),
        L"[Pointers]\r\n"
        L"AppStarting=busy.ani\r\n"
        L"arrow = arrow.cur\r\n"     // key in another letter case, spaces round "="
        L"Hand=sub\\hand.cur\r\n"    // a subfolder of data
        L"Help=\\\\help.cur\r\n"     // leading backslashes are dropped
        L"IBeam=\r\n"                // empty: the role is left alone
        L"No=禁止.cur\r\n"           // a Japanese name, decoded from code page 932
        L"NWPen=arrow.cur\r\n"       // the same file for a second role
        L"; Crosshair=cross.cur\r\n" // no comment, just a key no role asks for
        L"SizeAll=移動.cur\r\n"
        L"Wait=busy.ani\r\n",
        {L"busy.ani", L"arrow.cur", L"sub\\hand.cur", L"help.cur", L"禁止.cur", L"移動.cur"});
    SeedOldScheme();
    const CRegSnapshot before = SnapshotCurrentUser();

    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    const CRegistryCalls calls(run);
    run.SwitchAndExpect(kIdSetToMyPointer, ConfirmMyPointerText(), CompletionBox(), L"custom switch");

    ExpectRoles(report,
                {{L"AppStarting", RegSz(tool.DataPath(L"busy.ani"))},
                 {L"Arrow", RegSz(tool.DataPath(L"arrow.cur"))},
                 {L"Hand", RegSz(tool.DataPath(L"sub\\hand.cur"))},
                 {L"Help", RegSz(tool.DataPath(L"help.cur"))},
                 {L"No", RegSz(tool.DataPath(L"禁止.cur"))},
                 {L"NWPen", RegSz(tool.DataPath(L"arrow.cur"))},
                 {L"SizeAll", RegSz(tool.DataPath(L"移動.cur"))},
                 {L"Wait", RegSz(tool.DataPath(L"busy.ani"))}},
                L"after the custom switch");
    ExpectFinishingValues(report, true, L"after the custom switch");
    // 8 roles and 2 finishing values; one reload; the key closed once.
    calls.Expect(report, {.writes = 10, .reloads = 1, .closes = 1}, L"custom switch");
    ExpectHiveChangedOnlyBelow(report, before, SnapshotCurrentUser(), kCursorsKey, L"custom switch");
    run.ExitWithButton(L"exit after the switch");
}

// A standard switch empties all fifteen roles (REG_SZ of 0 bytes), whatever
// the settings say, and does so again on a second run.
void SwitchesToTheStandardSet(CCaseContext& context) {
    CReport& report = context.report;
    // Settings naming a missing file: of no concern to this switch.
    const CToolFolder tool = LayOutTool(context, CCaseContext::ToolDir(L"standard"), L"Arrow=missing.cur\r\n");
    SeedOldScheme();
    const CRegSnapshot before = SnapshotCurrentUser();

    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    const CRegistryCalls calls(run);
    for (const wchar_t* round : {L"standard switch", L"second standard switch"}) {
        run.SwitchAndExpect(kIdSetToWindowsPointer, ConfirmWindowsPointerText(), CompletionBox(), round);
        ExpectRoles(report, Emptied(kRoles), round);
        ExpectFinishingValues(report, true, round);
    }
    // Each switch: 15 roles and 2 finishing values, one reload, one close.
    calls.Expect(report, {.writes = 34, .reloads = 2, .closes = 2}, L"two standard switches");
    ExpectHiveChangedOnlyBelow(report, before, SnapshotCurrentUser(), kCursorsKey, L"standard switches");

    PostMessageW(run.MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    run.ExpectExit(L"close box after the switches");
}

// Anything but OK at the confirmation touches nothing: not even the missing
// pointer key is created.
void CancelTouchesNothing(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool = ArrowOnlyTool(context, CCaseContext::ToolDir(L"cancel"));
    DeleteKeyTree(kCursorsKey);
    const CRegSnapshot before = SnapshotCurrentUser();

    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    const CRegistryCalls calls(run);

    enum class EAnswer { CancelButton, CloseBox, EscKey };
    struct CWay {
        int button;
        std::wstring confirm;
        const wchar_t* what;
        EAnswer answer;
    };
    const std::array<CWay, 4> ways{{
        {kIdSetToMyPointer, ConfirmMyPointerText(), L"custom switch, Cancel", EAnswer::CancelButton},
        {kIdSetToMyPointer, ConfirmMyPointerText(), L"custom switch, Esc", EAnswer::EscKey},
        {kIdSetToWindowsPointer, ConfirmWindowsPointerText(), L"standard switch, Cancel", EAnswer::CancelButton},
        {kIdSetToWindowsPointer, ConfirmWindowsPointerText(), L"standard switch, close box", EAnswer::CloseBox},
    }};
    for (const CWay& way : ways) {
        run.Click(way.button);
        const CMessageBoxInfo box = run.ExpectBox(ConfirmationBox(way.confirm), way.what);
        switch (way.answer) {
        case EAnswer::CancelButton: run.Answer(box, IDCANCEL, way.what); break;
        case EAnswer::CloseBox: run.CloseBox(box, way.what); break;
        case EAnswer::EscKey: {
            HWND focus = FocusOf(box.window);
            PostMessageW(focus != nullptr ? focus : box.window, WM_KEYDOWN, VK_ESCAPE, 1);
            PostMessageW(focus != nullptr ? focus : box.window, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001U));
            const bool gone = WaitWhileAnswering(box.window, kBoxTimeout, [&] { return !IsWindow(box.window); });
            report.Require(gone, std::wstring(way.what) + L": box closed");
            break;
        }
        }
        run.ExpectNoBox(way.what);
        report.Expect(!KeyExists(kCursorsKey), std::wstring(way.what) + L": pointer key still absent");
    }
    ExpectHiveChangedOnlyBelow(report, before, SnapshotCurrentUser(), L"", L"cancelled switches");
    // No key closed either: none was opened.
    calls.Expect(report, {.creates = 0, .writes = 0, .reloads = 0, .closes = 0}, L"cancelled switches");
    run.ExitWithButton(L"exit");
}

// Role 5 (Help) names a missing file: roles 1 to 4 are written, the switch
// stops there with the file's full path in the box, and the window stays
// usable for another switch.
void StopsAtAMissingPointerFile(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool(CCaseContext::ToolDir(L"missing"), context.builtExe);
    NameEveryRolesOwnFile(tool, {L"Help"});
    SeedOldScheme();

    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    const CRegistryCalls calls(run);
    run.SwitchAndExpect(kIdSetToMyPointer, ConfirmMyPointerText(),
                        ErrorBox(PointerFileMissing(tool.DataPath(OwnFileOf(L"Help"))), L"80040204"),
                        L"custom switch with Help missing");
    ExpectRoles(report, OwnFiles(tool, FirstRoles(4)), L"after the missing file");
    ExpectFinishingValues(report, false, L"after the missing file");
    // No reload after the error, and the key is closed on the error path.
    calls.Expect(report, {.reloads = 0, .closes = 1}, L"custom switch with Help missing");

    run.SwitchAndExpect(kIdSetToWindowsPointer, ConfirmWindowsPointerText(), CompletionBox(),
                        L"standard switch after the error");
    ExpectCursorsValue(report, L"Help", RegSz(L"", false), L"after the standard switch");
    calls.Expect(report, {.closes = 2}, L"the standard switch after the error as well");
    run.ExitWithButton(L"exit");
}

// A pointer file that is hidden or system, or a folder in its place, counts
// as missing; the test is made at each switch, so the same run then succeeds
// once a plain file is there.
void RefusesUnusablePointerFiles(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool = ArrowOnlyTool(context, CCaseContext::ToolDir(L"unusable"));
    SeedOldScheme();
    const std::wstring file = tool.DataPath(L"arrow.cur");

    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    struct CVariant {
        const wchar_t* what;
        void (*prepare)(const CToolFolder&);
    };
    const std::array<CVariant, 3> variants{{
        {L"hidden pointer file", [](const CToolFolder& t) { t.SetAttributes(L"arrow.cur", FILE_ATTRIBUTE_HIDDEN); }},
        {L"system pointer file", [](const CToolFolder& t) { t.SetAttributes(L"arrow.cur", FILE_ATTRIBUTE_SYSTEM); }},
        {L"folder in place of the pointer file",
         [](const CToolFolder& t) {
             t.SetAttributes(L"arrow.cur", FILE_ATTRIBUTE_NORMAL);
             DeleteFileW(t.DataPath(L"arrow.cur").c_str());
             t.AddDataDirectory(L"arrow.cur");
         }},
    }};
    for (const CVariant& variant : variants) {
        variant.prepare(tool);
        run.SwitchAndExpect(kIdSetToMyPointer, ConfirmMyPointerText(), ErrorBox(PointerFileMissing(file), L"80040204"),
                            variant.what);
        ExpectCursorsValue(report, L"Arrow", OldRoleValue(L"Arrow"), variant.what);
        ExpectFinishingValues(report, false, variant.what);
    }
    RemoveDirectoryW(file.c_str());
    tool.AddPointerFile(L"arrow.cur");
    tool.SetAttributes(L"arrow.cur", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    run.SwitchAndExpect(kIdSetToMyPointer, ConfirmMyPointerText(), CompletionBox(), L"read-only pointer file");
    ExpectCursorsValue(report, L"Arrow", RegSz(file), L"read-only pointer file");
    run.ExitWithButton(L"exit");
}

// The pointer key cannot be created: HKCU\Control Panel recreated volatile
// refuses a non-volatile child (1021). The custom switch names the code, the
// standard one does not.
void ReportsAKeyThatCannotBeCreated(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool = ArrowOnlyTool(context, CCaseContext::ToolDir(L"keyfails"));
    ReplaceWithVolatileKey(L"Control Panel");
    {
        // What the tool will meet: a non-volatile key below is refused.
        HKEY raw = nullptr;
        const LSTATUS refused = RegCreateKeyExW(HKEY_CURRENT_USER, kCursorsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                KEY_ALL_ACCESS, nullptr, &raw, nullptr);
        const CRegistryKey created(refused == ERROR_SUCCESS ? raw : nullptr);
        report.Require(refused == ERROR_CHILD_MUST_BE_VOLATILE, L"set-up: the pointer key cannot be created",
                       L"RegCreateKeyExW gave " + std::to_wstring(refused));
    }

    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    const CRegistryCalls calls(run);
    run.SwitchAndExpect(kIdSetToMyPointer, ConfirmMyPointerText(),
                        ErrorBox(PointerSetFailed() + L"(1021)", L"80040202"), L"custom switch, key refused");
    run.SwitchAndExpect(kIdSetToWindowsPointer, ConfirmWindowsPointerText(), ErrorBox(PointerSetFailed(), L"80040202"),
                        L"standard switch, key refused");
    report.Expect(!KeyExists(kCursorsKey), L"pointer key not created");
    // No key closed either: none was opened.
    calls.Expect(report, {.writes = 0, .reloads = 0, .closes = 0}, L"both switches, key refused");
    run.ExitWithButton(L"exit");
}

// The write of role 7 (No) fails, injected at the exe's own RegSetValueExW
// import: roles 1 to 6 hold their new values, 7 to 15 and the finishing
// values their old ones, and nothing is written after the failure.
void StopsAtAFailedValueWrite(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool(CCaseContext::ToolDir(L"writefails"), context.builtExe);
    NameEveryRolesOwnFile(tool);
    SeedOldScheme();

    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    const CRegistryCalls calls(run, L"No", ERROR_ACCESS_DENIED);
    report.Note(L"RegSetValueExW imported from " + FromUtf8(calls.WritesDll()));

    run.SwitchAndExpect(kIdSetToWindowsPointer, ConfirmWindowsPointerText(), ErrorBox(PointerSetFailed(), L"80040203"),
                        L"standard switch, No refused");
    ExpectRoles(report, Emptied(FirstRoles(6)), L"after the failed standard switch");
    ExpectFinishingValues(report, false, L"after the failed standard switch");
    // Writes up to and including the refused one.
    calls.Expect(report, {.writes = 7, .refused = 1}, L"standard switch, No refused");

    run.SwitchAndExpect(kIdSetToMyPointer, ConfirmMyPointerText(), ErrorBox(PointerSetFailed(), L"80040203"),
                        L"custom switch, No refused");
    ExpectRoles(report, OwnFiles(tool, FirstRoles(6)), L"after the failed custom switch");
    ExpectFinishingValues(report, false, L"after the failed custom switch");
    // The key closed once per failed switch, and no reload.
    calls.Expect(report, {.writes = 14, .refused = 2, .reloads = 0, .closes = 2}, L"both switches, No refused");
    run.ExitWithButton(L"exit");
}

// The results of the finishing steps are not tested: a refused "Scheme
// Source" write does not stop the switch, which writes the default value,
// closes the key, reloads the pointers and shows the completion box.
void IgnoresAFailedFinishingWrite(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool = ArrowOnlyTool(context, CCaseContext::ToolDir(L"finishfails"));
    SeedOldScheme();

    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    const CRegistryCalls calls(run, kSchemeSource, ERROR_ACCESS_DENIED);
    run.SwitchAndExpect(kIdSetToWindowsPointer, ConfirmWindowsPointerText(), CompletionBox(),
                        L"standard switch, Scheme Source refused");
    ExpectRoles(report, Emptied(kRoles), L"after the switch");
    ExpectCursorsValue(report, kSchemeSource, RegDword(kOldSchemeSource), L"after the switch");
    ExpectCursorsValue(report, L"", RegSz(L"", false), L"after the switch");
    // 15 roles and both finishing writes tried, one of them refused.
    calls.Expect(report, {.writes = 17, .refused = 1, .reloads = 1, .closes = 1},
                 L"standard switch, Scheme Source refused");
    run.ExitWithButton(L"exit");
}

// Settings inputs that are rows of the settings-input table (SettingsInput.h),
// one case each: the table's checks then cover the finishing values and the
// whole hive too.

// A tool folder whose path the ANSI code page cannot hold is stored exactly.
void StoresPathsOutsideTheCodePage(CCaseContext& context) {
    SwitchWithSettings(context, {L"custom switch from José\\Ελλάδα",
                                 CCaseContext::ToolDir(L"José\\Ελλάδα"),
                                 [] { return ToCodePage932(L"Arrow=arrow.cur\r\nWait=待機.ani\r\n"); },
                                 {L"arrow.cur", L"待機.ani"},
                                 [](const CToolFolder&) { return CompletionBox(); },
                                 {{L"Arrow", L"arrow.cur"}, {L"Wait", L"待機.ani"}},
                                 true});
}

// Paths longer than MAX_PATH (260): a pointer file deep below data is
// tested and stored with its full length, not cut off, and a missing one is
// named whole in the box.
void KeepsPathsLongerThanMaxPath(CCaseContext& context) {
    std::wstring relative;
    for (int level = 0; relative.size() < 300; ++level) {
        relative += L"level " + std::to_wstring(level) + L" of a deep folder of KIRVA pointers\\";
    }
    relative += L"arrow.cur";
    const std::wstring dir = CCaseContext::ToolDir(L"long");
    context.report.Note(L"pointer path of " + std::to_wstring((dir + L"\\data\\" + relative).size()) + L" characters");
    SwitchWithSettings(context,
                       {L"custom switch with deep paths",
                        dir,
                        [&] { return ToCodePage932(L"Arrow=" + relative + L"\r\nHand=" + relative + L".missing\r\n"); },
                        {relative},
                        [&](const CToolFolder& tool) {
                            return ErrorBox(PointerFileMissing(tool.DataPath(relative + L".missing")), L"80040204");
                        },
                        {{L"Arrow", relative}},
                        false});
}

// An exe in a drive root: the paths get one backslash after the drive
// (C:\data\arrow.cur).
void JoinsPathsInADriveRoot(CCaseContext& context) {
    SwitchWithSettings(context, {L"custom switch from C:\\",
                                 L"C:",
                                 [] { return ToCodePage932(L"Arrow=arrow.cur\r\n"); },
                                 {L"arrow.cur"},
                                 [](const CToolFolder&) { return CompletionBox(); },
                                 {{L"Arrow", L"arrow.cur"}},
                                 true});
}

constexpr std::array<CCase, 11> kSwitchCases{{
    {L"switch_custom", L"custom switch: exact paths, others untouched, finishing values", SwitchesToTheCustomSet},
    {L"switch_standard", L"standard switch twice: all 15 roles empty", SwitchesToTheStandardSet},
    {L"switch_cancel", L"Cancel, Esc, close box: no key created, nothing written", CancelTouchesNothing},
    {L"switch_missing_file", L"missing pointer file part-way", StopsAtAMissingPointerFile},
    {L"switch_unusable_file", L"hidden, system, folder count as missing; read-only is fine",
     RefusesUnusablePointerFiles},
    {L"switch_key_refused", L"pointer key cannot be created (1021)", ReportsAKeyThatCannotBeCreated},
    {L"switch_write_refused", L"RegSetValueExW for No fails", StopsAtAFailedValueWrite},
    {L"switch_finish_refused", L"the Scheme Source write fails: the switch still completes",
     IgnoresAFailedFinishingWrite},
    {L"switch_unicode_folder", L"tool folder outside code page 932", StoresPathsOutsideTheCodePage},
    {L"switch_drive_root", L"tool in C:\\", JoinsPathsInADriveRoot},
    {L"switch_long_path", L"pointer paths longer than MAX_PATH", KeepsPathsLongerThanMaxPath},
}};

const CCaseGroup kRegistered{kSwitchCases};

} // namespace

} // namespace kirva::wine
