// The Windows host services against the real system (run under Wine in the
// cross build): the parts that the end-to-end runs of the program do not
// reach, such as sizes past 2 GiB, a file that ends early, sharing and
// closing, NUL bytes and NUL characters, and the sign-extended root key.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/CAppError.h"
#include "host/win32/CWin32Host.h"
#include "host/win32/CWinHandle.h"
#include "host/win32/MWideText.h"
#include "tests/fake/MCp932Cases.h"
#include "tests/unit/Expectations.h"

namespace kirva {
namespace {

using testing::Bytes;
using testing::kAppTitle;

// A fresh folder of its own for each test, removed afterwards.
class CWin32HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        mFolder = std::filesystem::temp_directory_path() / (std::string("kirva_host_") + test->name());
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override {
        for (const auto& entry : std::filesystem::directory_iterator(mFolder)) {
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::filesystem::remove_all(mFolder);
    }

    std::u16string PathOf(const std::wstring& name) const { return FromWide((mFolder / name).wstring()); }

    std::u16string WriteFile(const std::wstring& name, std::string_view content, DWORD attributes = 0) const {
        const std::wstring path = (mFolder / name).wstring();
        const CFileHandle file(
            ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(file) << "cannot create the test file";
        DWORD written = 0;
        ::WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        if (attributes != 0) {
            ::SetFileAttributesW(path.c_str(), attributes);
        }
        return FromWide(path);
    }

    // A sparse file of the given length: no disk space needed.
    std::u16string WriteEmptyFileOfLength(const std::wstring& name, LONGLONG length) const {
        const std::wstring path = (mFolder / name).wstring();
        const CFileHandle file(
            ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER end{};
        end.QuadPart = length;
        EXPECT_TRUE(::SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file.Get()));
        return FromWide(path);
    }

    CWin32Host mHost;
    std::filesystem::path mFolder;
};

TEST_F(CWin32HostTest, ExecutableFactsRebuildTheModulePath) {
    std::wstring module(32768, L'\0');
    module.resize(::GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size())));

    const std::u16string directory = mHost.AppDirectory();
    const std::u16string baseName = mHost.ExeBaseName();
    ASSERT_FALSE(directory.empty());
    EXPECT_NE(directory.back(), u'\\') << "only a drive's root keeps its backslash";
    EXPECT_EQ(baseName.find_first_of(u"\\."), std::u16string::npos);
    EXPECT_EQ(directory + u"\\" + baseName + u".exe", FromWide(module));
    EXPECT_EQ(mHost.AppTitle(), kAppTitle);
}

TEST_F(CWin32HostTest, FileExistsOnlyForPlainFiles) {
    std::filesystem::create_directory(mFolder / L"folder");
    const struct {
        const char* name;
        std::u16string path;
        bool exists;
    } cases[] = {
        {"plain file", WriteFile(L"plain.cur", "x"), true},
        {"read-only file", WriteFile(L"readonly.cur", "x", FILE_ATTRIBUTE_READONLY), true},
        {"archive file", WriteFile(L"archive.cur", "x", FILE_ATTRIBUTE_ARCHIVE), true},
        {"empty file", WriteFile(L"empty.cur", ""), true},
        {"hidden file", WriteFile(L"hidden.cur", "x", FILE_ATTRIBUTE_HIDDEN), false},
        {"system file", WriteFile(L"system.cur", "x", FILE_ATTRIBUTE_SYSTEM), false},
        {"folder", PathOf(L"folder"), false},
        {"missing file", PathOf(L"missing.cur"), false},
        {"in a missing folder", PathOf(L"nowhere\\x.cur"), false},
        {"empty path", u"", false},
        // The NUL would cut the path short, to a file that does exist.
        {"NUL inside the path", PathOf(L"plain.cur") + std::u16string(1, u'\0') + u"x", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mHost.FileExists(row.path), row.exists);
    }
}

TEST_F(CWin32HostTest, FileLengthUpToTheLargestSigned32BitCount) {
    EXPECT_EQ(mHost.FileLength(WriteFile(L"small.ini", "Arrow=a.cur\r\n")), 13);
    EXPECT_EQ(mHost.FileLength(WriteEmptyFileOfLength(L"largest.ini", 0x7FFFFFFF)), 0x7FFFFFFF);
    try {
        mHost.FileLength(WriteEmptyFileOfLength(L"too_large.ini", 0x80000000LL));
        FAIL() << "a 2 GiB file has no signed 32-bit length";
    } catch (const CAppError& error) {
        EXPECT_EQ(error.Number(), 6);
        EXPECT_EQ(error.Description(), testing::kOverflow);
    }
}

// A failing service raises the system's error number with the system's own
// description, without the line break that the system's text ends in.
TEST_F(CWin32HostTest, FailuresCarryTheSystemErrorAndItsText) {
    const std::u16string missing = PathOf(L"missing.ini");
    const struct {
        const char* name;
        std::function<void()> call;
        std::int32_t number;
    } cases[] = {
        {"open", [&] { mHost.OpenFileForRead(missing); }, ERROR_FILE_NOT_FOUND},
        {"length", [&] { mHost.FileLength(missing); }, ERROR_FILE_NOT_FOUND},
        {"modification time", [&] { mHost.FileModificationTime(missing); }, ERROR_FILE_NOT_FOUND},
        {"open with a NUL in the path",
         [&] { mHost.OpenFileForRead(WriteFile(L"x.ini", "") + std::u16string(1, u'\0')); }, ERROR_INVALID_NAME},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        try {
            row.call();
            ADD_FAILURE() << "no error raised";
        } catch (const CAppError& error) {
            EXPECT_EQ(error.Number(), row.number);
            ASSERT_FALSE(error.Description().empty());
            EXPECT_NE(error.Description().back(), u'\n');
            EXPECT_NE(error.Description().back(), u'\r');
        }
    }
}

TEST_F(CWin32HostTest, ReadsTheBytesInOrderFromTheStart) {
    const std::u16string path = WriteFile(L"settings.ini", std::string("Arrow=a\0b\r\n", 11));
    const auto file = mHost.OpenFileForRead(path);
    const auto read = [&](std::size_t count) {
        std::vector<std::byte> bytes(count);
        bytes.resize(file->Read(bytes));
        return bytes;
    };
    EXPECT_EQ(read(5), Bytes("Arrow"));
    EXPECT_TRUE(read(0).empty());
    // A read past the end gives what is left, then nothing.
    EXPECT_EQ(read(12), Bytes(std::string_view("=a\0b\r\n", 6)));
    EXPECT_TRUE(read(4).empty());
}

TEST_F(CWin32HostTest, OpenFileSharesReadingOnlyAndClosesWhenGone) {
    const std::u16string path = WriteFile(L"settings.ini", "Arrow=a.cur");
    const std::wstring widePath = ToWide(path);
    auto openForWriting = [&] {
        return CFileHandle(::CreateFileW(widePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    {
        const auto file = mHost.OpenFileForRead(path);
        EXPECT_NO_THROW(mHost.OpenFileForRead(path)) << "other readers are let in";
        EXPECT_FALSE(openForWriting()) << "no one writes while the file is read";
    }
    EXPECT_TRUE(openForWriting()) << "the file is closed once its object is gone";
}

TEST_F(CWin32HostTest, ModificationTimeIsTheLastWriteTime) {
    const std::u16string path = WriteFile(L"settings.ini", "Arrow=a.cur");
    FILETIME written{};
    written.dwHighDateTime = 0x01D9ABCD;
    written.dwLowDateTime = 0x12345678;
    {
        const CFileHandle file(::CreateFileW(ToWide(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(::SetFileTime(file.Get(), nullptr, nullptr, &written));
    }
    EXPECT_EQ(mHost.FileModificationTime(path), 0x01D9ABCD12345678ULL);
}

TEST_F(CWin32HostTest, AnsiDecodingWritesTheSystemCodePageTextIntoTheRoomGiven) {
    ASSERT_EQ(::GetACP(), 932U) << "run the tests with a Japanese locale (LC_ALL=ja_JP.UTF-8 under Wine)";
    // "ソ" is 0x83 0x5C in code page 932: its second byte is a backslash.
    const std::vector<std::byte> bytes = Bytes(std::string_view("\x83\x5C\0C:\\\x95\x5C", 8));
    std::u16string text(bytes.size() + 1, u'#');
    text.resize(mHost.DecodeAnsi(bytes, std::span(text).first(bytes.size())) + 1);
    EXPECT_EQ(text, std::u16string(u"ソ\0C:\\表#", 7)) << "the unit after the room is left alone";
    EXPECT_EQ(mHost.DecodeAnsi({}, {}), 0U);
}

// The table that the fake host's decoder copies (tests/fake/MCp932Cases.h):
// how the system decodes lead bytes before CR, LF, NUL and invalid trails, at
// the very end, and the bytes that start no character.
TEST_F(CWin32HostTest, AnsiDecodingOfInvalidSequencesIsTheFakesTable) {
    ASSERT_EQ(::GetACP(), 932U) << "run the tests with a Japanese locale (LC_ALL=ja_JP.UTF-8 under Wine)";
    for (const testing::Cp932Case& c : testing::kCp932Cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::byte> bytes = Bytes(c.bytes);
        std::u16string text(bytes.size(), u'\0');
        text.resize(mHost.DecodeAnsi(bytes, text));
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(CWin32HostTest, RegistryCallsReachTheUsersHive) {
    const std::u16string subKey = u"Software\\KIRVA_pointer host test";
    ::RegDeleteTreeW(HKEY_CURRENT_USER, ToWide(subKey).c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, ToWide(subKey).c_str());
    HostKey key = 0;
    std::uint32_t disposition = 0;
    const HostSecurityAttributes security;
    ASSERT_EQ(mHost.CreateRegistryKey(kHkeyCurrentUser, subKey, 0, u"", kRegOptionNonVolatile, kKeyAllAccess, security,
                                      key, disposition),
              ERROR_SUCCESS);
    EXPECT_NE(key, 0U);
    EXPECT_EQ(disposition, static_cast<std::uint32_t>(REG_CREATED_NEW_KEY));

    const std::u16string value = u"C:\\ツール\\a.cur";
    std::vector<std::byte> data((value.size() + 1) * sizeof(char16_t));
    std::memcpy(data.data(), value.c_str(), data.size());
    EXPECT_EQ(mHost.SetRegistryValue(key, u"Arrow", 0, kRegSz, data), ERROR_SUCCESS);
    EXPECT_EQ(mHost.CloseRegistryKey(key), ERROR_SUCCESS);

    wchar_t stored[64] = {};
    DWORD size = sizeof(stored);
    EXPECT_EQ(
        ::RegGetValueW(HKEY_CURRENT_USER, ToWide(subKey).c_str(), L"Arrow", RRF_RT_REG_SZ, nullptr, stored, &size),
        ERROR_SUCCESS);
    EXPECT_EQ(FromWide(stored), value);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, ToWide(subKey).c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, ToWide(subKey).c_str());
}

// What a message box of this process shows, read by a second thread that then
// presses OK: the text of the box's static (id 0xFFFF) and its caption.
struct CShownBox {
    std::wstring text;
    std::wstring caption;
};

// A box may be slow to appear on a machine busy with other work; that is no
// fault. What fails the test is what the user would see as one: the thread
// that shows the box leaving a message unanswered until the system marks it
// as not responding (5 s), or answering on and on without ever showing the
// box (at least 25 answers and 10 s, as the Wine cases' waits give up). So
// the reader asks a window of that thread for an answer at each look; the
// thread answers from the box's modal loop. It goes on looking past either
// failure and still presses OK, so that the test fails instead of hanging
// in the modal loop.
constexpr UINT kNotRespondingAfterMs = 5000;
constexpr int kAnswersBeforeGivingUp = 25;
constexpr std::chrono::seconds kGivesUpAfter{10};

using CWindowHandle = CUniqueHandle<NullHandleTraits<HWND, &::DestroyWindow>>;

CShownBox ShowAndReadBox(CWin32Host& host, std::u16string_view text, std::u16string_view caption) {
    CShownBox shown;
    const DWORD mainThreadId = ::GetCurrentThreadId();
    const CWindowHandle answering(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                                    ::GetModuleHandleW(nullptr), nullptr));
    EXPECT_TRUE(answering) << "no window to ask for answers";
    std::atomic<bool> done{false};
    bool unanswered = false;
    bool late = false;
    int answers = 0;
    std::thread reader([&] {
        const auto start = std::chrono::steady_clock::now();
        while (!done.load()) {
            HWND box = nullptr;
            ::EnumThreadWindows(
                mainThreadId,
                [](HWND window, LPARAM found) {
                    wchar_t className[16] = {};
                    ::GetClassNameW(window, className, 16);
                    if (std::wstring_view(className) == L"#32770" && ::IsWindowVisible(window)) {
                        *reinterpret_cast<HWND*>(found) = window;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&box));
            if (box != nullptr) {
                wchar_t buffer[512] = {};
                ::GetWindowTextW(::GetDlgItem(box, 0xFFFF), buffer, 512);
                shown.text = buffer;
                ::GetWindowTextW(box, buffer, 512);
                shown.caption = buffer;
                ::PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            DWORD_PTR result = 0;
            if (::SendMessageTimeoutW(answering.Get(), WM_NULL, 0, 0, SMTO_NORMAL, kNotRespondingAfterMs, &result) !=
                0) {
                ++answers;
            } else if (!done.load()) {
                unanswered = true;
            }
            late = late ||
                   (answers >= kAnswersBeforeGivingUp && std::chrono::steady_clock::now() - start >= kGivesUpAfter);
            ::Sleep(20);
        }
    });
    const std::int32_t button = host.ShowMessageBox(text, MB_OK | MB_ICONERROR, caption);
    done.store(true);
    reader.join();
    EXPECT_FALSE(unanswered) << "the thread showing the box left a message unanswered for "
                             << kNotRespondingAfterMs / 1000 << " s: the system's not-responding mark";
    EXPECT_FALSE(late) << "the thread answered " << answers << " messages over " << kGivesUpAfter.count()
                       << " s and more, and showed no box";
    EXPECT_EQ(button, IDOK);
    return shown;
}

// A box shows its whole text: a NUL would end the text that MessageBoxW takes,
// and the other C0 controls would vanish from a path, so each shows as U+FFFD.
// Tabs and line breaks stay as they are.
TEST_F(CWin32HostTest, MessageBoxShowsTheWholeTextWithControlsMadeVisible) {
    const struct {
        const char* name;
        std::u16string text;
        std::wstring shown;
    } cases[] = {
        {"plain error text", testing::ErrorBoxText(testing::kPointerSetFailed, u"80040203"),
         ToWide(testing::ErrorBoxText(testing::kPointerSetFailed, u"80040203"))},
        {"NUL inside a path", std::u16string(u"ありません。C:\\data\\a.cur") + u'\0' + u"x\r\n80040204",
         L"ありません。C:\\data\\a.cur\xFFFDx\r\n80040204"},
        {"other C0 controls",
         u"a\x01"
         u"b\x1B"
         u"c\x1F"
         u"d\r\n00000006",
         L"a\xFFFD"
         L"b\xFFFD"
         L"c\xFFFD"
         L"d\r\n00000006"},
        {"tab, lone LF and DEL kept",
         u"a\tb\nc\x7F"
         u"d",
         L"a\tb\nc\x7F"
         L"d"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const CShownBox shown = ShowAndReadBox(mHost, row.text, kAppTitle);
        EXPECT_EQ(shown.text, row.shown);
        EXPECT_EQ(FromWide(shown.caption), kAppTitle);
    }
    const CShownBox shown = ShowAndReadBox(mHost, u"x", std::u16string(u"KIRVA\0tool", 10));
    EXPECT_EQ(shown.caption, L"KIRVA\xFFFDtool") << "the caption is shown whole too";
}

} // namespace
} // namespace kirva
