#include "app/MStartup.h"

#include <gtest/gtest.h>

#include "tests/fake/CFakeHost.h"

namespace kirva {
namespace {

using testing::Calls;
using testing::CFakeHost;
using testing::FakeFile;

const std::u16string kInitFailedBox = u"アプリケーションの初期化に失敗しました。\r\n80040201";

TEST(Startup, LoadsTheSettingsBesideTheExecutable) {
    CFakeHost host;
    host.AddFile(u"C:\\Tool\\data\\KIRVA_pointer.ini", "[KIRVA]\r\nArrow=arrow.cur\r\n");

    const auto settings = LoadStartupSettings(host);

    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Value(u"arrow"), u"arrow.cur");
    EXPECT_TRUE(host.Boxes().empty());
    EXPECT_EQ(host.CallsStartingWith({"appdir", "basename", "exists"}),
              (Calls{"appdir", "basename", "exists C:\\Tool\\data\\KIRVA_pointer.ini"}));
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

TEST(Startup, AnUnloadableSettingsFileShowsOnlyTheStartupErrorBox) {
    const struct {
        const char* name;
        void (*arrange)(CFakeHost&);
    } cases[] = {
        {"missing", [](CFakeHost&) {}},
        {"hidden", [](CFakeHost& host) { host.File(u"C:\\Tool\\data\\KIRVA_pointer.ini")->hidden = true; }},
        {"system", [](CFakeHost& host) { host.File(u"C:\\Tool\\data\\KIRVA_pointer.ini")->system = true; }},
        {"a directory", [](CFakeHost& host) { host.File(u"C:\\Tool\\data\\KIRVA_pointer.ini")->directory = true; }},
        {"locked", [](CFakeHost& host) { host.File(u"C:\\Tool\\data\\KIRVA_pointer.ini")->locked = true; }},
        {"unreadable", [](CFakeHost& host) { host.FailCall("read C:\\Tool\\data\\KIRVA_pointer.ini 13", 23); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeHost host;
        if (std::string(c.name) != "missing") {
            host.AddFile(u"C:\\Tool\\data\\KIRVA_pointer.ini", "Arrow=a.cur\r\n");
        }
        c.arrange(host);

        EXPECT_EQ(LoadStartupSettings(host), nullptr);
        ASSERT_EQ(host.Boxes().size(), 1U);
        EXPECT_EQ(host.Boxes()[0].text, kInitFailedBox);
        EXPECT_EQ(host.Boxes()[0].style, 0x10U);
        EXPECT_EQ(host.Boxes()[0].caption, u"KIRVA マウスポインタ切り替えツール");
        EXPECT_TRUE(host.CallsStartingWith({"create", "set"}).empty()) << "a failed start writes nothing";
        EXPECT_EQ(host.OpenFileCount(), 0);
    }
}

TEST(Startup, ASettingsFileWithoutRolesStillStarts) {
    CFakeHost host;
    host.AddFile(u"C:\\Tool\\data\\KIRVA_pointer.ini", "[Pointers]\r\n");
    EXPECT_NE(LoadStartupSettings(host), nullptr);
    EXPECT_TRUE(host.Boxes().empty());
}

TEST(Startup, AHostFailureIsShownWithItsOwnNumber) {
    CFakeHost host;
    host.FailCall("appdir", 122, u"システム コールに渡されるデータ領域が小さすぎます。");
    EXPECT_EQ(LoadStartupSettings(host), nullptr);
    ASSERT_EQ(host.Boxes().size(), 1U);
    EXPECT_EQ(host.Boxes()[0].text, u"システム コールに渡されるデータ領域が小さすぎます。\r\n0000007A");
}

TEST(Startup, ABaseNameTooLongToJoinIsShownAsTheOverflowError) {
    CFakeHost host;
    host.exeBaseName = std::u16string(40000, u'k');
    EXPECT_EQ(LoadStartupSettings(host), nullptr);
    ASSERT_EQ(host.Boxes().size(), 1U);
    EXPECT_EQ(host.Boxes()[0].text, u"オーバーフローしました。\r\n00000006");
}

} // namespace
} // namespace kirva
