#include "pointers/MSwitchPointers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "pointers/MPointerScheme.h"
#include "tests/fake/CFakeHost.h"
#include "tests/unit/Expectations.h"
#include "tests/unit/pointers/MSchemeValues.h"

namespace kirva {
namespace {

using testing::Calls;
using testing::CFakeHost;
using testing::Dword;
using testing::EmptySz;
using testing::ErrorBoxText;
using testing::FakeFile;
using testing::kAppTitle;
using testing::kConfirmMyPointer;
using testing::kConfirmStyle;
using testing::kConfirmWindowsPointer;
using testing::kCursorsKey;
using testing::kErrorStyle;
using testing::kInformationStyle;
using testing::kPointerFileMissing;
using testing::kPointerSetFailed;
using testing::kSchemeSource;
using testing::kSwitchFinished;
using testing::RegValue;
using testing::Sz;
using testing::Utf16;
using testing::Utf8;

// The roles in their order, as the fake's call lines name them.
std::vector<std::string> Roles() {
    std::vector<std::string> roles;
    for (const std::u16string_view role : testing::kPointerRoles) {
        roles.push_back(Utf8(role));
    }
    return roles;
}
const std::vector<std::string> kRoles = Roles();

// A tool in C:\Tool with its settings, and helpers to lay out its files and
// an earlier pointer scheme.
struct Tool {
    CFakeHost host;
    CINIFile settings{host};

    void LoadSettings(const std::string& lines) {
        host.AddFile(u"C:\\Tool\\data\\KIRVA_pointer.ini", testing::Cp932(lines));
        ASSERT_TRUE(settings.ReadINIFile(u"C:\\Tool\\data\\KIRVA_pointer.ini"));
        host.ClearCalls();
    }
    void SeedOldScheme() {
        for (const std::string& role : kRoles) {
            host.SetRegValue(kCursorsKey, Utf16(role), Sz(u"old"));
        }
        host.SetRegValue(kCursorsKey, kSchemeSource, Dword(2));
        host.SetRegValue(kCursorsKey, u"", Sz(u"Old scheme"));
    }
    void AddPointer(std::u16string_view path) { host.AddFile(path, "cursor"); }
    std::optional<RegValue> Role(const std::string& role) const { return host.RegValueOf(kCursorsKey, Utf16(role)); }
    std::vector<std::u16string> BoxTexts() const {
        std::vector<std::u16string> texts;
        for (const auto& box : host.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    // Every role of the list, named in settings for a file that exists.
    std::string AllRolesSettings() {
        std::string lines;
        for (const std::string& role : kRoles) {
            lines += role + "=" + role + ".cur\r\n";
            AddPointer(u"C:\\Tool\\data\\" + Utf16(role) + u".cur");
        }
        return lines;
    }
};

class SwitchTest : public ::testing::Test, protected Tool {};

TEST(PointerRoles, FifteenRolesInTheirFixedOrder) {
    std::vector<std::string> names;
    for (const auto& role : PointerRoles()) {
        names.push_back(Utf8(role));
    }
    EXPECT_EQ(names, kRoles);
    EXPECT_EQ(SplitRoleList(u"a,,b,"), (std::vector<std::u16string>{u"a", u"", u"b", u""}));
}

TEST_F(SwitchTest, CustomSwitchRunsTheWholeSequenceInOrder) {
    SeedOldScheme();
    LoadSettings("[KIRVA]\r\nArrow=arrow.cur\r\nwait = sub\\busy.ani\r\n");
    AddPointer(u"C:\\Tool\\data\\arrow.cur");
    AddPointer(u"C:\\Tool\\data\\sub\\busy.ani");

    SetToMyPointer(host, settings);

    // Every call of the switch but how a box finds its caption, which the
    // boxes themselves show.
    Calls switchCalls;
    for (const std::string& call : host.AllCalls()) {
        if (call != "title") {
            switchCalls.push_back(call);
        }
    }
    EXPECT_EQ(switchCalls,
              (Calls{"box 0x21", "create HKCU\\Control Panel\\Cursors", "appdir", "exists C:\\Tool\\data\\arrow.cur",
                     "set Arrow", "appdir", "exists C:\\Tool\\data\\sub\\busy.ani", "set Wait", "set Scheme Source",
                     "set ", "closekey", "spi 0x57", "box 0x40"}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{kConfirmMyPointer, kSwitchFinished}));
    EXPECT_EQ(host.Boxes()[0].style, kConfirmStyle);
    EXPECT_EQ(host.Boxes()[1].style, kInformationStyle);
    for (const auto& box : host.Boxes()) {
        EXPECT_EQ(box.caption, kAppTitle) << Utf8(box.text);
    }

    EXPECT_EQ(Role("Arrow"), Sz(u"C:\\Tool\\data\\arrow.cur"));
    EXPECT_EQ(Role("Wait"), Sz(u"C:\\Tool\\data\\sub\\busy.ani"));
    EXPECT_EQ(Role("Hand"), Sz(u"old")) << "a role without a setting keeps its value";
    EXPECT_EQ(host.RegValueOf(kCursorsKey, kSchemeSource), Dword(0));
    EXPECT_EQ(host.RegValueOf(kCursorsKey, u""), EmptySz());
    EXPECT_EQ(host.OpenKeyCount(), 0);

    ASSERT_EQ(host.CreateKeyCalls().size(), 1U);
    const auto& create = host.CreateKeyCalls()[0];
    EXPECT_EQ(create.root, kHkeyCurrentUser);
    EXPECT_EQ(create.subKey, kCursorsKey);
    EXPECT_EQ(create.reserved, 0U);
    EXPECT_EQ(create.keyClass, u"");
    EXPECT_EQ(create.options, 0U);
    EXPECT_EQ(create.samDesired, 0xF003FU);
    EXPECT_FALSE(create.security.bInheritHandle);
    EXPECT_TRUE(create.resultZeroOnEntry);
    EXPECT_TRUE(create.dispositionZeroOnEntry);

    ASSERT_EQ(host.SpiCalls().size(), 1U);
    EXPECT_EQ(host.SpiCalls()[0].action, 0x57U);
    EXPECT_EQ(host.SpiCalls()[0].uiParam, 0U);
    EXPECT_EQ(host.SpiCalls()[0].pvValue, 0U);
    EXPECT_EQ(host.SpiCalls()[0].winIni, 0U);
}

TEST_F(SwitchTest, StandardSwitchEmptiesEveryRoleWithZeroDataBytes) {
    SeedOldScheme();
    LoadSettings("Arrow=arrow.cur\r\n");

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        host.ClearCalls();
        SetToWindowsPointer(host);

        Calls expected{"box 0x21", "create HKCU\\Control Panel\\Cursors"};
        for (const std::string& role : kRoles) {
            expected.push_back("set " + role);
        }
        expected.insert(expected.end(), {"set Scheme Source", "set ", "closekey", "spi 0x57", "box 0x40"});
        EXPECT_EQ(host.SchemeCalls(), expected);
        EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{kConfirmWindowsPointer, kSwitchFinished}));
        for (const std::string& role : kRoles) {
            EXPECT_EQ(Role(role), EmptySz()) << role;
        }
        EXPECT_EQ(host.RegValueOf(kCursorsKey, kSchemeSource), Dword(0));
        EXPECT_EQ(host.RegValueOf(kCursorsKey, u""), EmptySz());
        EXPECT_EQ(host.OpenKeyCount(), 0);
        EXPECT_TRUE(host.CallsStartingWith({"exists", "appdir", "open"}).empty()) << "uses no settings and no file";
    }
}

// Only OK (1) is yes: Cancel (2), and any other code a box may give, such as
// 0 for a box that could not be shown or 7 (No), ends the switch untouched.
TEST_F(SwitchTest, AnythingButOkTouchesNothing) {
    LoadSettings(AllRolesSettings());
    for (const std::int32_t answer : {2, 0, 7}) {
        for (const bool custom : {true, false}) {
            SCOPED_TRACE(std::string(custom ? "custom" : "standard") + ", answer " + std::to_string(answer));
            host.ClearCalls();
            host.QueueAnswers({answer});
            custom ? SetToMyPointer(host, settings) : SetToWindowsPointer(host);
            EXPECT_EQ(host.SchemeCalls(), (Calls{"box 0x21"}));
            EXPECT_FALSE(host.KeyExists(kCursorsKey)) << "the key must not even be created";
            EXPECT_TRUE(host.CallsStartingWith({"exists"}).empty());
        }
    }
}

TEST_F(SwitchTest, SettingsWithoutRolesStillFinishTheSwitch) {
    SeedOldScheme();
    LoadSettings("[KIRVA]\r\nArrow=\r\nunrelated=x.cur\r\n");
    SetToMyPointer(host, settings);

    EXPECT_EQ(host.SchemeCalls(), (Calls{"box 0x21", "create HKCU\\Control Panel\\Cursors", "set Scheme Source", "set ",
                                         "closekey", "spi 0x57", "box 0x40"}));
    EXPECT_TRUE(host.CallsStartingWith({"exists"}).empty());
    EXPECT_EQ(Role("Arrow"), Sz(u"old"));
    EXPECT_EQ(host.RegValueOf(kCursorsKey, kSchemeSource), Dword(0));
}

// A bad role stops either switch there: the roles before it keep what the
// switch wrote, it and the rest their old values, and nothing finishes.
TEST(Switches, StopAtTheFirstBadRoleAndKeepWhatWasWritten) {
    enum class Fault { Missing, Hidden, System, Directory, WriteFails };
    const struct {
        const char* name;
        bool custom;
        Fault fault;
        std::size_t role; // index into kRoles
    } cases[] = {
        {"first role missing", true, Fault::Missing, 0},
        {"Help missing", true, Fault::Missing, 4},
        {"hidden file", true, Fault::Hidden, 6},
        {"system file", true, Fault::System, 9},
        {"directory of that name", true, Fault::Directory, 14},
        {"write of No fails", true, Fault::WriteFails, 6},
        {"write of Wait fails", true, Fault::WriteFails, 14},
        {"standard switch, write of No fails", false, Fault::WriteFails, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tool tool;
        auto& host = tool.host;
        tool.SeedOldScheme();
        tool.LoadSettings(tool.AllRolesSettings());

        const std::string& bad = kRoles[c.role];
        const std::u16string badPath = u"C:\\Tool\\data\\" + Utf16(bad) + u".cur";
        FakeFile* file = host.File(badPath);
        switch (c.fault) {
        case Fault::Missing: host.RemoveFile(badPath); break;
        case Fault::Hidden: file->hidden = true; break;
        case Fault::System: file->system = true; break;
        case Fault::Directory: file->directory = true; break;
        case Fault::WriteFails: host.FailCall("set " + bad, 5); break;
        }

        c.custom ? SetToMyPointer(host, tool.settings) : SetToWindowsPointer(host);

        for (std::size_t i = 0; i < kRoles.size(); ++i) {
            const RegValue written = c.custom ? Sz(u"C:\\Tool\\data\\" + Utf16(kRoles[i]) + u".cur") : EmptySz();
            EXPECT_EQ(tool.Role(kRoles[i]), i < c.role ? written : Sz(u"old")) << kRoles[i];
        }
        EXPECT_EQ(host.RegValueOf(kCursorsKey, kSchemeSource)->data[0], std::byte{2}) << "finishing must not run";
        EXPECT_EQ(host.RegValueOf(kCursorsKey, u""), Sz(u"Old scheme"));
        EXPECT_TRUE(host.SpiCalls().empty());
        EXPECT_EQ(host.CallsStartingWith({"closekey"}).size(), 1U) << "the key is closed exactly once";
        EXPECT_EQ(host.OpenKeyCount(), 0);
        const std::u16string expectedBox = c.fault == Fault::WriteFails
                                               ? ErrorBoxText(kPointerSetFailed, u"80040203")
                                               : ErrorBoxText(kPointerFileMissing + badPath, u"80040204");
        EXPECT_EQ(tool.BoxTexts(),
                  (std::vector<std::u16string>{c.custom ? kConfirmMyPointer : kConfirmWindowsPointer, expectedBox}));
        EXPECT_EQ(host.Boxes().back().style, kErrorStyle);
        EXPECT_EQ(host.Boxes().back().caption, kAppTitle);
        // The key is closed before the error box is shown.
        const Calls scheme = host.SchemeCalls();
        ASSERT_GE(scheme.size(), 2U);
        EXPECT_EQ(Calls(scheme.end() - 2, scheme.end()), (Calls{"closekey", "box 0x10"}));
    }
}

// One failure injected before any role is written: the boxes say what
// failed, and the key and the registry are left as they were.
TEST(Switches, OneFailureBeforeTheRolesShowsItsBoxesAndWritesNothing) {
    const std::string create = "create HKCU\\Control Panel\\Cursors";
    const struct {
        const char* name;
        std::function<void(Tool&)> prepare;
        bool custom;
        bool standard;
        std::vector<std::u16string> boxes;
        Calls calls; // the message box, file test and registry calls
    } cases[] = {
        {"the key cannot be created: the code only in the custom switch",
         [&](Tool& t) { t.host.FailCall(create, 1021); },
         true,
         true,
         {kConfirmMyPointer, ErrorBoxText(kPointerSetFailed + u"(1021)", u"80040202"), kConfirmWindowsPointer,
          ErrorBoxText(kPointerSetFailed, u"80040202")},
         {"box 0x21", create, "box 0x10", "box 0x21", create, "box 0x10"}},
        {"a failing host service goes to the error box",
         [](Tool& t) { t.host.FailCall("exists C:\\Tool\\data\\a.cur", 3, u"指定されたパスが見つかりません。"); },
         true,
         false,
         {kConfirmMyPointer, u"指定されたパスが見つかりません。\r\n00000003"},
         {"box 0x21", create, "exists C:\\Tool\\data\\a.cur", "closekey", "box 0x10"}},
        {"a failing confirmation box is reported without touching the registry",
         [](Tool& t) { t.host.FailCall("box 0x21", 1400, u"ウィンドウ ハンドルが無効です。"); },
         false,
         true,
         {u"ウィンドウ ハンドルが無効です。\r\n00000578"},
         {"box 0x21", "box 0x10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tool tool;
        tool.SeedOldScheme();
        tool.LoadSettings("Arrow=a.cur\r\n");
        tool.AddPointer(u"C:\\Tool\\data\\a.cur");
        c.prepare(tool);

        if (c.custom) {
            SetToMyPointer(tool.host, tool.settings);
        }
        if (c.standard) {
            SetToWindowsPointer(tool.host);
        }

        EXPECT_EQ(tool.BoxTexts(), c.boxes);
        for (const auto& box : tool.host.Boxes()) {
            EXPECT_EQ(box.caption, kAppTitle) << Utf8(box.text);
        }
        EXPECT_EQ(tool.host.Boxes().back().style, kErrorStyle);
        EXPECT_EQ(tool.host.CallsStartingWith({"box", "create", "exists", "set", "closekey", "spi"}), c.calls);
        EXPECT_EQ(tool.host.OpenKeyCount(), 0);
        for (const std::string& role : kRoles) {
            EXPECT_EQ(tool.Role(role), Sz(u"old")) << role;
        }
        EXPECT_EQ(tool.host.RegValueOf(kCursorsKey, kSchemeSource)->data[0], std::byte{2});
        EXPECT_EQ(tool.host.RegValueOf(kCursorsKey, u""), Sz(u"Old scheme"));
    }
}

TEST_F(SwitchTest, FailuresWhileFinishingAreIgnored) {
    LoadSettings("Arrow=a.cur\r\n");
    AddPointer(u"C:\\Tool\\data\\a.cur");
    host.FailCall("set Scheme Source", 5);
    host.FailCall("set ", 5);
    host.FailCall("closekey", 6);
    host.FailCall("spi 0x57", 0);

    SetToMyPointer(host, settings);
    SetToWindowsPointer(host);

    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{kConfirmMyPointer, kSwitchFinished, kConfirmWindowsPointer,
                                                       kSwitchFinished}));
    EXPECT_EQ(host.SpiCalls().size(), 2U);
    EXPECT_EQ(host.CallsStartingWith({"closekey"}).size(), 2U) << "a failed close is not retried";
}

TEST(CustomSwitch, JoinsFullPathsUnderData) {
    const struct {
        const char* name;
        std::u16string appDirectory;
        std::string value;
        std::u16string full;
    } cases[] = {
        {"subfolder", u"C:\\Tool", "sub\\a.cur", u"C:\\Tool\\data\\sub\\a.cur"},
        {"one leading backslash", u"C:\\Tool", "\\a.cur", u"C:\\Tool\\data\\a.cur"},
        {"two leading backslashes", u"C:\\Tool", "\\\\a.cur", u"C:\\Tool\\data\\a.cur"},
        {"drive root", u"C:\\", "a.cur", u"C:\\data\\a.cur"},
        {"directory with trailing backslash", u"D:\\Apps\\KIRVA\\", "a.cur", u"D:\\Apps\\KIRVA\\data\\a.cur"},
        {"Japanese name", u"C:\\ツール", "移動.cur", u"C:\\ツール\\data\\移動.cur"},
        {"parent step kept as written", u"C:\\Tool", "..\\x/y.cur", u"C:\\Tool\\data\\..\\x/y.cur"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tool tool;
        tool.host.appDirectory = c.appDirectory;
        tool.LoadSettings("Arrow=" + c.value + "\r\n");
        tool.AddPointer(c.full);

        SetToMyPointer(tool.host, tool.settings);

        EXPECT_EQ(tool.Role("Arrow"), Sz(c.full));
        EXPECT_EQ(tool.host.CallsStartingWith({"exists"}), (Calls{"exists " + Utf8(c.full)}));
    }
}

TEST_F(SwitchTest, OneFileForSeveralRolesIsTestedForEachOfThem) {
    LoadSettings("arrow=same.cur\r\nHELP=same.cur\r\nwait=same.cur\r\n");
    AddPointer(u"C:\\Tool\\data\\same.cur");
    SetToMyPointer(host, settings);

    EXPECT_EQ(host.CallsStartingWith({"exists", "set"}),
              (Calls{"exists C:\\Tool\\data\\same.cur", "set Arrow", "exists C:\\Tool\\data\\same.cur", "set Help",
                     "exists C:\\Tool\\data\\same.cur", "set Wait", "set Scheme Source", "set "}));
    EXPECT_EQ(BoxTexts().back(), kSwitchFinished);
}

} // namespace
} // namespace kirva
