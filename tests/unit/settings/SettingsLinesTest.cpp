// How the text of a settings file splits into entries: line breaks, trimming
// and the lines that hold no entry. Each text is written in code page 932 and
// loaded; the entries expected are those a reader of the rules finds.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "settings/CINIFile.h"
#include "tests/fake/CFakeHost.h"

namespace kirva {
namespace {

using namespace std::string_literals;

using testing::CFakeHost;
using testing::Cp932;
using testing::Utf8;

struct LinesCase {
    const char* name;
    std::u16string text;
    std::vector<std::pair<std::u16string, std::u16string>> entries; // in file order
    std::vector<std::u16string> absent;                             // keys that must not be found
};

std::u16string Capitals(std::u16string key) {
    for (char16_t& c : key) {
        c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
    }
    return key;
}

void ExpectLoads(const LinesCase& c) {
    SCOPED_TRACE(c.name);
    CFakeHost host;
    CINIFile settings{host};
    const std::u16string path = u"C:\\Tool\\data\\KIRVA_pointer.ini";
    host.AddFile(path, Cp932(Utf8(c.text)));
    ASSERT_TRUE(settings.ReadINIFile(path));
    // The last line of a key wins, in whatever letter case it is written.
    std::map<std::u16string, std::u16string> last;
    for (const auto& [key, value] : c.entries) {
        last[Capitals(key)] = value;
    }
    for (const auto& [key, value] : c.entries) {
        SCOPED_TRACE(::testing::PrintToString(key));
        EXPECT_EQ(settings.Value(key), last[Capitals(key)]);
    }
    for (const std::u16string& key : c.absent) {
        SCOPED_TRACE(::testing::PrintToString(key));
        EXPECT_EQ(settings.Value(key), u"");
    }
}

TEST(SettingsLinesTest, SplitsLinesAtCrLfOrLoneCr) {
    const LinesCase cases[] = {
        {"CR LF", u"A=1\r\nB=2\r\n", {{u"A", u"1"}, {u"B", u"2"}}, {}},
        {"CR alone", u"A=1\rB=2\r", {{u"A", u"1"}, {u"B", u"2"}}, {}},
        {"no break after the last line", u"A=1\r\nB=2", {{u"A", u"1"}, {u"B", u"2"}}, {}},
        {"LF alone makes one line", u"A=1\nB=2\nC=3", {{u"A", u"1\nB=2\nC=3"}}, {u"B", u"C"}},
        {"LF alone: earlier lines join the key",
         u"[Pointers]\nArrow = a.cur\nWait=w.ani\n",
         {{u"[Pointers]\nArrow", u"a.cur\nWait=w.ani\n"}},
         {u"Arrow", u"Wait", u"[Pointers]"}},
        {"CR LF then LF: the LF starts the next key", u"A=1\r\n\nB=2", {{u"A", u"1"}, {u"\nB", u"2"}}, {u"B"}},
        {"CR CR LF LF: one pair replaced, one LF left", u"A=1\r\r\n\nB=2", {{u"A", u"1"}, {u"\nB", u"2"}}, {u"B"}},
        {"LF CR: the LF stays in the value", u"A=1\n\rB=2", {{u"A", u"1\n"}, {u"B", u"2"}}, {}},
        {"mixed breaks", u"A=1\rB=2\r\nC=3\r\r\nD=4", {{u"A", u"1"}, {u"B", u"2"}, {u"C", u"3"}, {u"D", u"4"}}, {}},
        {"empty text", u"", {}, {u"A", u""}},
        {"only breaks and spaces", u"\r\n   \r\r\n \r\n\r", {}, {u"", u" "}},
        {"only breaks, then spaces without one", u"\r\n   \r\n\r\n  ", {}, {u"Arrow", u"", u" "}},
    };
    for (const LinesCase& c : cases) {
        ExpectLoads(c);
    }
}

TEST(SettingsLinesTest, TrimsOnlyTheSpaceCharacter) {
    const LinesCase cases[] = {
        {"spaces around key, = and value", u"   Wait  =  busy.ani   ", {{u"Wait", u"busy.ani"}}, {}},
        {"inner space stays", u"Size All = x.cur", {{u"Size All", u"x.cur"}}, {u"SizeAll"}},
        {"tab before = stays in the key", u"Arrow\t=x.cur", {{u"Arrow\t", u"x.cur"}}, {u"Arrow"}},
        {"leading tab stays in the key", u"\tArrow=x.cur", {{u"\tArrow", u"x.cur"}}, {u"Arrow"}},
        {"trailing tab stays in the value", u"Arrow=x.cur\t ", {{u"Arrow", u"x.cur\t"}}, {}},
        {"ideographic space stays",
         u"\u3000Arrow\u3000=\u3000x.cur\u3000",
         {{u"\u3000Arrow\u3000", u"\u3000x.cur\u3000"}},
         {u"Arrow"}},
        {"empty value", u"IBeam=\r\nNo=n.cur", {{u"IBeam", u""}, {u"No", u"n.cur"}}, {}},
        {"value of spaces only", u"IBeam =    \r\nNo=n.cur", {{u"IBeam", u""}, {u"No", u"n.cur"}}, {}},
        {"NUL is an ordinary character", u"A\0B=1\0"s, {{u"A\0B"s, u"1\0"s}}, {u"A", u"B"}},
    };
    for (const LinesCase& c : cases) {
        ExpectLoads(c);
    }
}

TEST(SettingsLinesTest, CutsAtTheFirstEqualsSign) {
    const LinesCase cases[] = {
        {"later = belong to the value", u"Hand=hand=1.cur", {{u"Hand", u"hand=1.cur"}}, {u"hand=1.cur"}},
        {"value of = only", u"Hand = = ", {{u"Hand", u"="}}, {}},
        {"full-width = is no separator", u"Arrow\uFF1Dx.cur", {}, {u"Arrow", u"Arrow\uFF1Dx.cur"}},
        {"full-width = is part of the key", u"Arrow\uFF1Dx=y", {{u"Arrow\uFF1Dx", u"y"}}, {u"Arrow"}},
        {"semicolon is no comment", u"; Crosshair=cross.cur", {{u"; Crosshair", u"cross.cur"}}, {u"Crosshair"}},
        {"quotes are characters", u"\"Arrow\"=\"a.cur\"", {{u"\"Arrow\"", u"\"a.cur\""}}, {u"Arrow"}},
        {"section line", u"[Pointers]\r\nArrow=a.cur", {{u"Arrow", u"a.cur"}}, {u"[Pointers]", u"Pointers"}},
        {"no =", u"Arrow a.cur", {}, {u"Arrow", u"Arrow a.cur"}},
        {"= first", u"=spare.cur", {}, {u"", u"spare.cur"}},
        {"spaces then = first", u"    =spare.cur", {}, {u"", u"spare.cur"}},
        {"= alone", u" = ", {}, {u"", u"="}},
        {"key repeated: the later line wins",
         u"Arrow=a.cur\r\nARROW=b.cur",
         {{u"Arrow", u"a.cur"}, {u"ARROW", u"b.cur"}},
         {}},
    };
    for (const LinesCase& c : cases) {
        ExpectLoads(c);
    }
}

} // namespace
} // namespace kirva
