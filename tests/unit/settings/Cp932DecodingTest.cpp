// The fake host decodes code page 932 exactly as the system does, invalid
// byte sequences included, so that what the reader makes of a bad byte can be
// seen in the unit tests. The same table is checked against the system under
// Wine (tests/win32host).

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/fake/CFakeHost.h"
#include "tests/fake/MCodePage.h"
#include "tests/fake/MCp932Cases.h"

namespace kirva {
namespace {

using testing::Bytes;

TEST(Cp932DecodingTest, DecodesAsTheSystemDoes) {
    for (const testing::Cp932Case& c : testing::kCp932Cases) {
        SCOPED_TRACE(c.name);
        std::u16string text = u"x";
        testing::AppendCp932AsUtf16(Bytes(c.bytes), text);
        std::u16string expected = u"x";
        expected += c.text;
        EXPECT_EQ(text, expected);
    }
}

// Every valid pair and every single byte gives exactly one character, so the
// decoded text is never longer than the bytes; what iconv writes as code page
// 932 decodes back to the same text.
TEST(Cp932DecodingTest, RoundTripsWhatIconvEncodes) {
    const std::string utf8 = "SizeAll=移動.cur ｱｲｳ ①Ⅰ 表ソ能 ＝\\~";
    const std::string bytes = testing::Cp932(utf8);
    std::u16string text;
    testing::AppendCp932AsUtf16(Bytes(bytes), text);
    EXPECT_EQ(testing::Utf8(text), utf8);
    EXPECT_LE(text.size(), bytes.size());
}

} // namespace
} // namespace kirva
