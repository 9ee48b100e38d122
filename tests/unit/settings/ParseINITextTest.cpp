// How settings text splits into entries: line breaks, trimming and the lines
// that hold no entry. The text is given directly, so no file is involved.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "settings/MSettingsLines.h"

namespace kirva {
namespace {

using namespace std::string_literals;

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

Entries Parse(std::u16string_view text) {
    Entries entries;
    ParseINIText(text, [&](std::u16string_view key, std::u16string_view value) { entries.emplace_back(key, value); });
    return entries;
}

struct ParseCase {
    const char* name;
    std::u16string text;
    Entries expected;
};

TEST(SettingsTextTest, SplitsLinesAtCrLfOrLoneCr) {
    const ParseCase cases[] = {
        {"CR LF", u"A=1\r\nB=2\r\n", {{u"A", u"1"}, {u"B", u"2"}}},
        {"CR alone", u"A=1\rB=2\r", {{u"A", u"1"}, {u"B", u"2"}}},
        {"no break after the last line", u"A=1\r\nB=2", {{u"A", u"1"}, {u"B", u"2"}}},
        {"LF alone makes one line", u"A=1\nB=2\nC=3", {{u"A", u"1\nB=2\nC=3"}}},
        {"LF alone: earlier lines join the key",
         u"[Pointers]\nArrow = a.cur\nWait=w.ani\n",
         {{u"[Pointers]\nArrow", u"a.cur\nWait=w.ani\n"}}},
        {"CR LF then LF: the LF starts the next key", u"A=1\r\n\nB=2", {{u"A", u"1"}, {u"\nB", u"2"}}},
        {"CR CR LF LF: one pair replaced, one LF left", u"A=1\r\r\n\nB=2", {{u"A", u"1"}, {u"\nB", u"2"}}},
        {"LF CR: the LF stays in the value", u"A=1\n\rB=2", {{u"A", u"1\n"}, {u"B", u"2"}}},
        {"mixed breaks", u"A=1\rB=2\r\nC=3\r\r\nD=4", {{u"A", u"1"}, {u"B", u"2"}, {u"C", u"3"}, {u"D", u"4"}}},
        {"empty text", u"", {}},
        {"only breaks and spaces", u"\r\n   \r\r\n \r\n\r", {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.text), c.expected);
    }
}

TEST(SettingsTextTest, TrimsOnlyTheSpaceCharacter) {
    const ParseCase cases[] = {
        {"spaces around key, = and value", u"   Wait  =  busy.ani   ", {{u"Wait", u"busy.ani"}}},
        {"inner space stays", u"Size All = x.cur", {{u"Size All", u"x.cur"}}},
        {"tab before = stays in the key", u"Arrow\t=x.cur", {{u"Arrow\t", u"x.cur"}}},
        {"leading tab stays in the key", u"\tArrow=x.cur", {{u"\tArrow", u"x.cur"}}},
        {"trailing tab stays in the value", u"Arrow=x.cur\t ", {{u"Arrow", u"x.cur\t"}}},
        {"ideographic space stays",
         u"\u3000Arrow\u3000=\u3000x.cur\u3000",
         {{u"\u3000Arrow\u3000", u"\u3000x.cur\u3000"}}},
        {"empty value", u"IBeam=", {{u"IBeam", u""}}},
        {"value of spaces only", u"IBeam =    ", {{u"IBeam", u""}}},
        {"NUL is an ordinary character", u"A\0B=1\0"s, {{u"A\0B"s, u"1\0"s}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.text), c.expected);
    }
}

TEST(SettingsTextTest, CutsAtTheFirstEqualsSign) {
    const ParseCase cases[] = {
        {"later = belong to the value", u"Hand=hand=1.cur", {{u"Hand", u"hand=1.cur"}}},
        {"value of = only", u"Hand = = ", {{u"Hand", u"="}}},
        {"full-width = is no separator", u"Arrow\uFF1Dx.cur", {}},
        {"full-width = is part of the key", u"Arrow\uFF1Dx=y", {{u"Arrow\uFF1Dx", u"y"}}},
        {"semicolon is no comment", u"; Crosshair=cross.cur", {{u"; Crosshair", u"cross.cur"}}},
        {"quotes are characters", u"\"Arrow\"=\"a.cur\"", {{u"\"Arrow\"", u"\"a.cur\""}}},
        {"section line", u"[Pointers]", {}},
        {"no =", u"Arrow a.cur", {}},
        {"= first", u"=spare.cur", {}},
        {"spaces then = first", u"    =spare.cur", {}},
        {"= alone", u" = ", {}},
        {"key repeated: both handed on in file order",
         u"Arrow=a.cur\r\nARROW=b.cur",
         {{u"Arrow", u"a.cur"}, {u"ARROW", u"b.cur"}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.text), c.expected);
    }
}

} // namespace
} // namespace kirva
