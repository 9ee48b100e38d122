#include "app/MStartup.h"

#include <gtest/gtest.h>

#include "tests/fake/CFakeHost.h"
#include "tests/unit/Expectations.h"

namespace kirva {
namespace {

using testing::Calls;
using testing::CFakeHost;
using testing::ErrorBoxText;
using testing::FakeFile;

constexpr std::u16string_view kSettingsPath = u"C:\\Tool\\data\\KIRVA_pointer.ini";
const std::u16string kInitFailedBox = ErrorBoxText(testing::kAppInitFailed, u"80040201");

// A settings file beside the executable starts the tool without a box,
// whether it names any role or none.
TEST(Startup, LoadsTheSettingsBesideTheExecutable) {
    const struct {
        const char* name;
        std::string bytes;
        std::u16string arrow; // what a look-up of arrow then gives
    } cases[] = {
        {"with a role", "[KIRVA]\r\nArrow=arrow.cur\r\n", u"arrow.cur"},
        {"without roles", "[Pointers]\r\n", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeHost host;
        host.AddFile(u"C:\\Tool\\data\\KIRVA_pointer.ini", c.bytes);

        const auto settings = LoadStartupSettings(host);

        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->Value(u"arrow"), c.arrow);
        EXPECT_TRUE(host.Boxes().empty());
        EXPECT_EQ(host.CallsStartingWith({"appdir", "basename", "exists"}),
                  (Calls{"appdir", "basename", "exists C:\\Tool\\data\\KIRVA_pointer.ini"}));
    }
}

TEST(Startup, SettingsFileFollowsTheExecutableAndItsDirectory) {
    const struct {
        const char* name;
        std::u16string appDirectory;
        std::u16string baseName;
        std::u16string settingsPath;
    } cases[] = {
        {"usual", u"C:\\Tool", u"KIRVA_pointer", u"C:\\Tool\\data\\KIRVA_pointer.ini"},
        {"renamed copy", u"C:\\Tool", u"other", u"C:\\Tool\\data\\other.ini"},
        {"drive root", u"C:\\", u"KIRVA_pointer", u"C:\\data\\KIRVA_pointer.ini"},
        {"long path", u"\\\\?\\C:\\" + std::u16string(300, u'd'), u"k",
         u"\\\\?\\C:\\" + std::u16string(300, u'd') + u"\\data\\k.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeHost host;
        host.appDirectory = c.appDirectory;
        host.exeBaseName = c.baseName;
        EXPECT_EQ(SettingsFilePath(host), c.settingsPath);
    }
}

TEST(Startup, RenamedCopyDoesNotReadTheOriginalSettings) {
    CFakeHost host;
    host.exeBaseName = u"other";
    host.AddFile(u"C:\\Tool\\data\\KIRVA_pointer.ini", "Arrow=arrow.cur\r\n");

    EXPECT_EQ(LoadStartupSettings(host), nullptr);
    EXPECT_TRUE(host.CallsStartingWith({"open"}).empty());
    ASSERT_EQ(host.Boxes().size(), 1U);
    EXPECT_EQ(host.Boxes()[0].text, kInitFailedBox);
}

// Every failed start ends in one error box and writes nothing: the settings
// file that cannot be loaded shows the start-up error, any other failure its
// own number and description.
TEST(Startup, AFailedStartShowsOnlyTheErrorBox) {
    const struct {
        const char* name;
        bool settingsFile; // a settings file with one role is laid out first
        void (*arrange)(CFakeHost&);
        std::u16string box;
    } cases[] = {
        {"missing", false, [](CFakeHost&) {}, kInitFailedBox},
        {"hidden", true, [](CFakeHost& host) { host.File(kSettingsPath)->hidden = true; }, kInitFailedBox},
        {"system", true, [](CFakeHost& host) { host.File(kSettingsPath)->system = true; }, kInitFailedBox},
        {"a directory", true, [](CFakeHost& host) { host.File(kSettingsPath)->directory = true; }, kInitFailedBox},
        {"locked", true, [](CFakeHost& host) { host.File(kSettingsPath)->locked = true; }, kInitFailedBox},
        {"unreadable", true, [](CFakeHost& host) { host.FailCall("read C:\\Tool\\data\\KIRVA_pointer.ini 13", 23); },
         kInitFailedBox},
        {"a host failure is shown with its own number", false,
         [](CFakeHost& host) { host.FailCall("appdir", 122, u"システム コールに渡されるデータ領域が小さすぎます。"); },
         u"システム コールに渡されるデータ領域が小さすぎます。\r\n0000007A"},
        {"a base name too long to join is shown as the overflow error", false,
         [](CFakeHost& host) { host.exeBaseName = std::u16string(40000, u'k'); },
         ErrorBoxText(testing::kOverflow, u"00000006")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeHost host;
        if (c.settingsFile) {
            host.AddFile(kSettingsPath, "Arrow=a.cur\r\n");
        }
        c.arrange(host);

        EXPECT_EQ(LoadStartupSettings(host), nullptr);
        ASSERT_EQ(host.Boxes().size(), 1U);
        EXPECT_EQ(host.Boxes()[0].text, c.box);
        EXPECT_EQ(host.Boxes()[0].style, testing::kErrorStyle);
        EXPECT_EQ(host.Boxes()[0].caption, testing::kAppTitle);
        EXPECT_TRUE(host.CallsStartingWith({"create", "set"}).empty()) << "a failed start writes nothing";
        EXPECT_EQ(host.OpenFileCount(), 0);
    }
}

} // namespace
} // namespace kirva
