// Hostile input through the real exe: settings files as an attacker or a
// careless editor would leave them (huge, one endless line, random bytes,
// bytes that are not valid in code page 932, NUL bytes, nothing but CRs,
// values at the longest a path join takes, no file at all but a FIFO or a
// link to nowhere), and a registry whose pointer key's place is taken by
// values. Each run ends in the box the input calls for or in a normal start,
// within the driver's bounds (the huge files: once their load is done), and
// HKEY_CURRENT_USER changes nowhere outside the pointer key.

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "CaseSupport.h"
#include "Cases.h"
#include "Expectations.h"
#include "Registry.h"
#include "SettingsInput.h"
#include "Text.h"
#include "ToolFolder.h"
#include "ToolRun.h"
#include "Wait.h"
#include "WindowProbe.h"

namespace kirva::wine {

namespace {

std::wstring PointerFileMissing(const std::wstring& path) { return kPointerFileMissing + path; }

// Filler lines of a hundred keys that no role asks for, repeated to size.
std::string Filler(std::size_t size) {
    std::string filler;
    filler.reserve(size + 64);
    for (std::size_t line = 0; filler.size() < size; ++line) {
        filler += "Filler" + std::to_string(line % 100) + " = nothing here " + std::to_string(line) + ".cur\r\n";
    }
    return filler;
}

// 100 MB of settings and one line of 10 MB: read whole, to their last line.
// And so many distinct keys that the later ones reach the table's index in
// batches, a role among them written again in another spelling: the later
// line wins.
void ReadsHugeSettingsWhole(CCaseContext& context) {
    const std::array<CSettingsInput, 3> inputs{{
        {L"100 MB settings file",
         CCaseContext::ToolDir(L"huge"),
         [] { return "Wait=wait.cur\r\n" + Filler(100U << 20U) + "Arrow=arrow.cur\r\n"; },
         {L"arrow.cur", L"wait.cur"},
         [](const CToolFolder&) { return CompletionBox(); },
         {{L"Arrow", L"arrow.cur"}, {L"Wait", L"wait.cur"}},
         true},
        {L"one line of 10 MB",
         CCaseContext::ToolDir(L"longline"),
         [] { return "Wait=wait.cur\r\nKey" + std::string(10U << 20U, 'k') + "=v\r\nArrow=arrow.cur\r\n"; },
         {L"arrow.cur", L"wait.cur"},
         [](const CToolFolder&) { return CompletionBox(); },
         {{L"Arrow", L"arrow.cur"}, {L"Wait", L"wait.cur"}},
         true},
        {L"200,000 distinct keys, a role written again among them",
         CCaseContext::ToolDir(L"manykeys"),
         [] {
             std::string text = "Wait=old.cur\r\n";
             for (int key = 0; key < 200000; ++key) {
                 text += "Key" + std::to_string(key) + "=value" + std::to_string(key) + ".cur\r\n";
                 if (key == 150000) {
                     text += "wAIT=wait.cur\r\nArrow=arrow.cur\r\n";
                 }
             }
             return text;
         },
         {L"arrow.cur", L"wait.cur"},
         [](const CToolFolder&) { return CompletionBox(); },
         {{L"Arrow", L"arrow.cur"}, {L"Wait", L"wait.cur"}},
         true},
    }};
    for (const CSettingsInput& input : inputs) {
        SwitchWithSettings(context, input, EWindowWait::AsLongAsTheLoadNeeds);
    }
}

// Random bytes (fixed seed), a file of CRs only, and values on either side
// of the longest that can be joined: the tail of the second join is "data\"
// and the value, which may hold 32,767 characters, so a value of 32,762
// joins (and names no file) and one of 32,763 is refused as an overflow.
void SurvivesByteSoup(CCaseContext& context) {
    const std::array<CSettingsInput, 4> inputs{{
        {L"1 MB of random bytes",
         CCaseContext::ToolDir(L"random"),
         [] {
             std::mt19937 random(20261222);
             std::string bytes(1U << 20U, '\0');
             std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(random() & 0xFFU); });
             // Two line breaks: a lead byte at the end of the random part may
             // take the first CR with it.
             return bytes + "\r\n\r\nArrow=arrow.cur\r\n";
         },
         {L"arrow.cur"},
         [](const CToolFolder&) { return CompletionBox(); },
         {{L"Arrow", L"arrow.cur"}},
         true},
        {L"1 MB of CRs only",
         CCaseContext::ToolDir(L"crs"),
         [] { return std::string(1U << 20U, '\r'); },
         {},
         [](const CToolFolder&) { return CompletionBox(); },
         {},
         true},
        {L"value of 32762 characters",
         CCaseContext::ToolDir(L"longest"),
         [] { return "AppStarting=busy.ani\r\nArrow=" + std::string(32762, 'a') + "\r\nWait=busy.ani\r\n"; },
         {L"busy.ani"},
         [](const CToolFolder& tool) {
             return ErrorBox(PointerFileMissing(tool.DataPath(std::wstring(32762, L'a'))), L"80040204");
         },
         {{L"AppStarting", L"busy.ani"}},
         false,
         true},
        {L"value of 32763 characters",
         CCaseContext::ToolDir(L"overflow"),
         [] { return "AppStarting=busy.ani\r\nArrow=" + std::string(32763, 'a') + "\r\nWait=busy.ani\r\n"; },
         {L"busy.ani"},
         [](const CToolFolder&) { return ErrorBox(kOverflow, L"00000006"); },
         {{L"AppStarting", L"busy.ani"}},
         false},
    }};
    for (const CSettingsInput& input : inputs) {
        SwitchWithSettings(context, input);
    }
}

// NUL bytes: in a key, which is then another key than the role's, and in a
// value, whose path the error box shows whole, the NUL made visible as U+FFFD,
// with its number line, although the file before the NUL exists.
void ShowsNulBytesInTheBox(CCaseContext& context) {
    using namespace std::string_literals;
    SwitchWithSettings(
        context, {L"NUL bytes in a key and a value",
                  CCaseContext::ToolDir(L"nulbytes"), // not "nul": that is the name of a device
                  [] {
                      return "Ar\0row=kirva_arrow.cur\r\nCrosshair=kirva_cross.cur\r\nHand = kirva_hand.cur\0x\r\n"
                             "Wait=kirva_wait.cur\r\n"s;
                  },
                  {L"kirva_arrow.cur", L"kirva_cross.cur", L"kirva_hand.cur", L"kirva_wait.cur"},
                  [](const CToolFolder& tool) {
                      return ErrorBox(PointerFileMissing(tool.DataPath(L"kirva_hand.cur") + L"\xFFFDx"), L"80040204");
                  },
                  {{L"Crosshair", L"kirva_cross.cur"}},
                  false});
}

// A lead byte of code page 932 right before CR LF spoils its own line only:
// the next line is still a line of its own. Once on a line without "=", once
// at the end of a value no role asks for, once at the end of a role's value,
// whose error box then names that one path and nothing of the next line.
void KeepsLinesAfterInvalidBytes(CCaseContext& context) {
    CReport& report = context.report;
    const std::wstring what = L"lead bytes before CR LF";
    const CToolFolder tool(CCaseContext::ToolDir(L"invalid"), context.builtExe);
    tool.WriteSettingsBytes(L"KIRVA_pointer.ini",
                            "[K]\x81\r\nArrow=kirva_arrow.cur\r\nOther=junk\x81\r\nCrosshair=kirva_cross.cur\r\n"
                            "Hand=kirva_hand.cur\x81\r\nWait=kirva_wait.cur\r\n");
    // kirva_hand.cur is not there, so Hand fails however its last byte is decoded.
    for (const wchar_t* file : {L"kirva_arrow.cur", L"kirva_cross.cur", L"kirva_wait.cur"}) {
        tool.AddPointerFile(file);
    }
    SeedOldScheme();
    const CRegSnapshot before = SnapshotCurrentUser();

    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    const CMessageBoxInfo box = SwitchAndReadResultBox(report, run, what);
    // How the lone lead byte is decoded is the code page's business: the box
    // names Hand's path, then at most that one decoded character, then the
    // number line.
    const std::wstring head = PointerFileMissing(tool.DataPath(L"kirva_hand.cur"));
    const std::wstring tail = L"\r\n80040204";
    const bool shape = box.text.size() >= head.size() + tail.size() && box.text.starts_with(head) &&
                       box.text.ends_with(tail) && box.text.size() - head.size() - tail.size() <= 2 &&
                       box.text.find_first_of(L"\r\n", head.size()) == box.text.size() - tail.size();
    report.Expect(shape, what + L": the error box names Hand's file and nothing of the next line",
                  L"\"" + Visible(box.text) + L"\"");
    report.ExpectEqual(what + L": icon", L"stop", box.icon);
    run.Answer(box, IDOK, what + L": error box");

    ExpectRoles(report, Files(tool, {{L"Arrow", L"kirva_arrow.cur"}, {L"Crosshair", L"kirva_cross.cur"}}), what);
    ExpectFinishingValues(report, false, what);
    ExpectHiveChangedOnlyBelow(report, before, SnapshotCurrentUser(), kCursorsKey, what);
    run.ExitWithButton(what + L": exit");
}

// The settings file replaced by what is no file to read, made from the Linux
// side by this case's set-up script (tests/wine/setup/): a FIFO, whose
// opening would block a plain reader until a writer came, a link to nowhere
// and a link to itself. Wine reports none of them as a file (the FIFO's
// attributes fail with error 87), so each ends in the start-up error box
// without the settings being opened.
void StartsWithoutAPlainSettingsFile(CCaseContext& context) {
    CReport& report = context.report;
    struct CVariant {
        const wchar_t* what;
        const wchar_t* dir;
    };
    const std::array<CVariant, 3> variants{{
        {L"FIFO in place of the settings file", L"fifo"},
        {L"dangling link in place of the settings file", L"dangling"},
        {L"link to itself in place of the settings file", L"loop"},
    }};
    for (const CVariant& variant : variants) {
        const std::wstring what = variant.what;
        const CToolFolder tool(CCaseContext::ToolDir(variant.dir), context.builtExe);
        report.Require(GetFileAttributesW(tool.DataPath(L"setup.txt").c_str()) != INVALID_FILE_ATTRIBUTES,
                       what + L": laid out by the set-up script");
        const DWORD attributes = GetFileAttributesW(tool.DataPath(L"KIRVA_pointer.ini").c_str());
        const DWORD error = GetLastError();
        report.Note(what + L": Wine gives it the attributes " + Hex32(attributes) +
                    (attributes == INVALID_FILE_ATTRIBUTES ? L", error " + std::to_wstring(error) : L""));
        const CRegSnapshot before = SnapshotCurrentUser();
        const CClock::time_point start = CClock::now();
        CToolRun run(report, tool.ExePath());
        const CMessageBoxInfo box = run.ExpectBox(ErrorBox(kAppInitFailed, L"80040201"),
                                                  what + L": start-up error box");
        report.Note(what + L": box shown " + MillisecondsSince(start) + L" after the start");
        run.Answer(box, IDOK, what + L": start-up error box");
        run.ExpectFailedStartExit(what + L": ends once the box is confirmed");
        ExpectHiveChangedOnlyBelow(report, before, SnapshotCurrentUser(), L"", what);
    }
}

// Values where the pointer key belongs: a REG_DWORD "Cursors" in Control
// Panel and a REG_SZ "Control Panel" in HKCU itself. Values and subkeys have
// names of their own, so the key is created beside them, both switches
// complete, and neither value is touched.
void CreatesTheKeyBesideValuesOfItsName(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool(CCaseContext::ToolDir(L"keyvalue"), context.builtExe);
    tool.WriteSettings(L"KIRVA_pointer.ini", L"Arrow=arrow.cur\r\n");
    tool.AddPointerFile(L"arrow.cur");
    DeleteKeyTree(kCursorsKey);
    WriteValue(L"Control Panel", L"Cursors", RegDword(7));
    WriteValue(L"", L"Control Panel", RegSz(L"not a key"));
    const CRegSnapshot before = SnapshotCurrentUser();

    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    run.SwitchAndExpect(kIdSetToMyPointer, ConfirmMyPointerText(), CompletionBox(), L"custom switch");
    ExpectCursorsValue(report, L"Arrow", RegSz(tool.DataPath(L"arrow.cur")), L"custom switch");
    ExpectFinishingValues(report, true, L"custom switch");
    run.SwitchAndExpect(kIdSetToWindowsPointer, ConfirmWindowsPointerText(), CompletionBox(), L"standard switch");
    ExpectCursorsValue(report, L"Arrow", RegSz(L"", false), L"standard switch");

    const std::wstring untouched = L"value in the key's place untouched";
    report.Expect(ReadValue(L"Control Panel", L"Cursors") == RegDword(7), L"\"Cursors\" REG_DWORD: " + untouched,
                  DescribeValue(ReadValue(L"Control Panel", L"Cursors")));
    report.Expect(ReadValue(L"", L"Control Panel") == RegSz(L"not a key"), L"\"Control Panel\" REG_SZ: " + untouched,
                  DescribeValue(ReadValue(L"", L"Control Panel")));
    ExpectHiveChangedOnlyBelow(report, before, SnapshotCurrentUser(), kCursorsKey, L"both switches");
    run.ExitWithButton(L"exit");
}

constexpr std::array<CCase, 6> kHostileCases{{
    {L"hostile_huge_settings", L"100 MB settings file, one line of 10 MB, 200,000 keys", ReadsHugeSettingsWhole},
    {L"hostile_byte_soup", L"random bytes, only CRs, values at the join limit", SurvivesByteSoup},
    {L"hostile_nul_bytes", L"NUL bytes in a key and a value: the box shows the whole path", ShowsNulBytesInTheBox},
    {L"hostile_invalid_bytes", L"a lead byte before CR LF spoils only its own line", KeepsLinesAfterInvalidBytes},
    {L"hostile_settings_not_a_file", L"a FIFO, a dangling link, a link loop as the settings file",
     StartsWithoutAPlainSettingsFile},
    {L"hostile_cursors_value", L"values named like the pointer key and its parent", CreatesTheKeyBesideValuesOfItsName},
}};

const CCaseGroup kRegistered{kHostileCases};

} // namespace

} // namespace kirva::wine
