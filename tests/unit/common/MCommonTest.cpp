#include "common/MCommon.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <type_traits>

#include "common/MErrors.h"
#include "tests/fake/CFakeHost.h"
#include "tests/unit/Expectations.h"

namespace kirva {
namespace {

using testing::CFakeHost;
using testing::ErrorBoxText;
using testing::kAppTitle;
using testing::kPointerSetFailed;
using testing::Utf8;

struct JoinCase {
    std::u16string base;
    std::u16string tail;
    std::u16string joined;
};

TEST(CombinePath, JoinsWithExactlyOneBackslash) {
    const JoinCase cases[] = {
        {u"C:\\Tool", u"data", u"C:\\Tool\\data"},
        {u"C:\\", u"data", u"C:\\data"},
        {u"C:\\Tool\\", u"data\\x.cur", u"C:\\Tool\\data\\x.cur"},
        {u"C:\\Tool\\\\", u"data", u"C:\\Tool\\\\data"},
        {u"C:\\Tool", u"\\data", u"C:\\Tool\\data"},
        {u"C:\\Tool", u"\\\\\\x.cur", u"C:\\Tool\\x.cur"},
        {u"C:\\Tool", u"", u"C:\\Tool\\"},
        {u"C:\\Tool", u"\\\\", u"C:\\Tool\\"},
        {u"", u"x.ini", u"\\x.ini"},
        {u"", u"", u"\\"},
        {u"data", u"sub\\x.cur", u"data\\sub\\x.cur"},
        {u"data", u"sub/x.cur", u"data\\sub/x.cur"},
        {u"data", u"x\\", u"data\\x\\"},
        {u"C:\\Tool", u"D:\\x.cur", u"C:\\Tool\\D:\\x.cur"},
        {u"C:\\Tool/", u"x", u"C:\\Tool/\\x"},
        {u"C:\\Tool＼", u"¥x", u"C:\\Tool＼\\¥x"},
        {u"C:\\Tool", u" ..\\.\\X.cur ", u"C:\\Tool\\ ..\\.\\X.cur "},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(Utf8(c.base) + " + " + Utf8(c.tail));
        EXPECT_EQ(CombinePath(c.base, c.tail), c.joined);
        EXPECT_EQ(CombinePath(c.base, c.tail), c.joined) << "a second call must give the same result";
    }
}

// Both texts are taken as views by value and the result is a new text, so
// the join cannot change either argument.
static_assert(std::is_same_v<decltype(&CombinePath), std::u16string (*)(std::u16string_view, std::u16string_view)>);

TEST(CombinePath, TailLengthLimitIsThatOfASigned16BitCount) {
    const struct {
        const char* name;
        std::u16string base;
        std::u16string tail;
        std::u16string joined;
    } joined[] = {
        {"32,766 backslashes, then a name", u"C:", std::u16string(32766, u'\\') + u"x", u"C:\\x"},
        {"32,767 characters", u"C:", std::u16string(32767, u'a'), u"C:\\" + std::u16string(32767, u'a')},
        {"32,766 backslashes only", u"C:\\Tool", std::u16string(32766, u'\\'), u"C:\\Tool\\"},
    };
    for (const auto& row : joined) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CombinePath(row.base, row.tail), row.joined);
    }

    const struct {
        const char* name;
        std::u16string tail;
    } refused[] = {
        {"32,768 characters", std::u16string(32768, u'a')},
        {"32,767 backslashes", std::u16string(32767, u'\\')},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        try {
            CombinePath(u"C:\\Tool", row.tail);
            ADD_FAILURE() << "expected the overflow error";
        } catch (const CAppError& error) {
            EXPECT_EQ(error.Number(), 6);
            EXPECT_EQ(error.Description(), testing::kOverflow);
        }
    }
}

TEST(ShowMessage, EmptyTitleMeansTheApplicationTitle) {
    CFakeHost host;
    host.QueueAnswers({2, 1});
    EXPECT_EQ(ShowMessage(host, u"question", kStyleConfirm), kIdCancel);
    EXPECT_EQ(ShowMessage(host, u"note", kStyleInformation, u"Other title"), kIdOk);

    ASSERT_EQ(host.Boxes().size(), 2U);
    EXPECT_EQ(host.Boxes()[0].caption, kAppTitle);
    EXPECT_EQ(host.Boxes()[0].text, u"question");
    EXPECT_EQ(host.Boxes()[0].style, testing::kConfirmStyle);
    EXPECT_EQ(host.Boxes()[1].caption, u"Other title");
    EXPECT_EQ(host.Boxes()[1].style, testing::kInformationStyle);
}

TEST(ShowMessage, AFailingBoxReachesTheCaller) {
    CFakeHost host;
    host.FailCall("box 0x21", 1400, u"ウィンドウ ハンドルが無効です。");
    try {
        ShowMessage(host, u"question", kStyleConfirm);
        ADD_FAILURE() << "expected the host's error";
    } catch (const CAppError& error) {
        EXPECT_EQ(error.Number(), 1400);
    }
}

// The error box: the description, CR LF and the number as exactly eight
// upper-case hexadecimal digits, under the stop icon and the application title.
TEST(ShowErrorMessage, NumberLineIsEightUpperCaseHexDigits) {
    const struct {
        CAppError error;
        std::u16string text;
    } cases[] = {
        {CAppError(static_cast<std::int32_t>(0x80040204U), u"説明"), u"説明\r\n80040204"},
        {CAppError(static_cast<std::int32_t>(0x80040201U), u"説明"), u"説明\r\n80040201"},
        {CAppError(62, u"説明"), u"説明\r\n0000003E"},
        {CAppError(6, u"説明"), u"説明\r\n00000006"},
        {CAppError(-1, u"説明"), u"説明\r\nFFFFFFFF"},
        {CAppError(0x7FFFFFFF, u"説明"), u"説明\r\n7FFFFFFF"},
        {CAppError(static_cast<std::int32_t>(0xABCDEF01U), u"説明"), u"説明\r\nABCDEF01"},
        {ErrPointerFileMissing(u"C:\\Tool\\data\\x.cur"),
         ErrorBoxText(testing::kPointerFileMissing + u"C:\\Tool\\data\\x.cur", u"80040204")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        CFakeHost host;
        ShowErrorMessage(host, c.error);
        ASSERT_EQ(host.Boxes().size(), 1U);
        EXPECT_EQ(host.Boxes()[0].text, c.text);
        EXPECT_EQ(host.Boxes()[0].style, testing::kErrorStyle);
        EXPECT_EQ(host.Boxes()[0].caption, kAppTitle);
    }
}

TEST(ShowErrorMessage, NoPendingErrorShowsNothing) {
    CFakeHost host;
    ShowErrorMessage(host, CAppError());
    ShowErrorMessage(host, CAppError(0, u"not an error"));
    EXPECT_TRUE(host.Boxes().empty());
}

// The error handlers' last step: whatever was thrown reaches the box with a
// number, and a box that fails lets nothing out of the handler.
TEST(ShowCurrentErrorMessage, ShowsTheErrorBeingHandledAndLetsNothingOut) {
    const auto handled = [](CFakeHost& host, auto&& raise) {
        try {
            raise();
        } catch (...) {
            ShowCurrentErrorMessage(host);
        }
    };
    CFakeHost host;
    handled(host, [] { throw ErrKeyOpen(5); });
    handled(host, [] { throw std::bad_alloc(); });
    ASSERT_EQ(host.Boxes().size(), 2U);
    EXPECT_EQ(host.Boxes()[0].text, ErrorBoxText(kPointerSetFailed + u"(5)", u"80040202"));
    EXPECT_EQ(host.Boxes()[1].text, ErrorBoxText(testing::kOutOfMemory, u"00000007"));
    EXPECT_EQ(host.Boxes()[1].style, testing::kErrorStyle);

    CFakeHost failing;
    failing.FailCall("box 0x10", 1400);
    EXPECT_NO_THROW(handled(failing, [] { throw ErrValueWrite(); }));
    EXPECT_EQ(failing.CallsStartingWith({"box"}), (testing::Calls{"box 0x10"}));
}

TEST(ProgramErrors, NumbersAndDescriptions) {
    EXPECT_EQ(ErrAppInit().Number(), static_cast<std::int32_t>(0x80040201U));
    EXPECT_EQ(ErrAppInit().Description(), testing::kAppInitFailed);
    EXPECT_EQ(ErrKeyOpen(5).Description(), kPointerSetFailed + u"(5)");
    EXPECT_EQ(ErrKeyOpen(-2).Description(), kPointerSetFailed + u"(-2)");
    EXPECT_EQ(ErrKeyOpen(std::nullopt).Description(), kPointerSetFailed);
    EXPECT_EQ(ErrKeyOpen(5).Number(), static_cast<std::int32_t>(0x80040202U));
    EXPECT_EQ(ErrValueWrite().Number(), static_cast<std::int32_t>(0x80040203U));
}

TEST(PendingError, EveryExceptionBecomesAnErrorWithANumber) {
    const auto caught = [](auto&& raise) {
        try {
            raise();
        } catch (...) {
            return PendingErrorFromCurrentException();
        }
        return CAppError();
    };
    EXPECT_EQ(caught([] { throw ErrValueWrite(); }).Number(), static_cast<std::int32_t>(0x80040203U));
    EXPECT_EQ(caught([] { throw std::bad_alloc(); }).Number(), 7);
    EXPECT_EQ(caught([] { throw std::runtime_error("x"); }).IsPending(), true);
    EXPECT_EQ(caught([] { throw CAppError(); }).IsPending(), true) << "a thrown error must never read as none";
}

} // namespace
} // namespace kirva
