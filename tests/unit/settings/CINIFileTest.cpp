// Loading settings files through the host: the order of the host calls, key
// look-ups, failures at each step, merging loads and reloading.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "settings/CINIFile.h"
#include "tests/fake/CFakeHost.h"

namespace kirva {
namespace {

using testing::Calls;
using testing::CFakeHost;
using testing::Cp932;
using testing::FakeFile;
using testing::Utf16;
using testing::Utf8;

constexpr std::u16string_view kPath = u"C:\\Tool\\data\\KIRVA_pointer.ini";
constexpr std::u16string_view kOtherPath = u"C:\\Tool\\data\\other.ini";

// A host call line for path, as the fake records it.
std::string On(std::string_view call, std::u16string_view path) { return std::string(call) + " " + Utf8(path); }

// The size of the pieces that a load reads a file in, as the host sees the
// reads: the count that the first read of a long file asks for.
std::size_t ReadPieceBytes() {
    constexpr std::size_t kProbeBytes = std::size_t{8} * 1024U * 1024U;
    CFakeHost host;
    CINIFile settings{host};
    host.AddFile(kPath, std::string(kProbeBytes, '#'));
    EXPECT_TRUE(settings.ReadINIFile(std::u16string(kPath)));
    const std::string read = On("read", kPath) + " ";
    const Calls reads = host.CallsStartingWith({read});
    if (reads.size() < 2) {
        ADD_FAILURE() << "a file of 8 MiB is read in " << reads.size() << " piece(s), not in several";
        return kProbeBytes;
    }
    return std::stoul(reads[0].substr(read.size()));
}

class SettingsFileTest : public ::testing::Test {
protected:
    // Puts a file written in code page 932 at path.
    std::string& Write(std::u16string_view path, std::string_view utf8Text, HostFileTime modified = 1) {
        fake.AddFile(path, Cp932(utf8Text), modified);
        return fake.File(path)->bytes;
    }

    bool Load(std::u16string_view path) { return ini.ReadINIFile(std::u16string(path)); }

    std::string ValueOf(std::string_view utf8Key) const { return Utf8(ini.Value(Utf16(utf8Key))); }

    // The calls of one complete load of path holding byteCount bytes, read
    // in one piece, the decoding left out.
    static Calls LoadCalls(std::u16string_view path, std::size_t byteCount) {
        return {On("exists", path), On("open", path),
                On("length", path), On("read", path) + " " + std::to_string(byteCount),
                On("close", path),  On("mtime", path)};
    }

    // calls are expected, with decode calls among them: as many as the
    // reader needs, each after the file was closed, and together decoding no
    // more bytes than the file holds.
    static void ExpectCalls(const Calls& calls, const Calls& expected, std::u16string_view path,
                            std::size_t byteCount) {
        Calls others;
        std::size_t decoded = 0;
        bool closed = false;
        for (const std::string& call : calls) {
            if (call.starts_with("decode ")) {
                EXPECT_TRUE(closed) << "decoded while the file was open";
                decoded += std::stoul(call.substr(7));
                continue;
            }
            closed = closed || call == On("close", path);
            others.push_back(call);
        }
        EXPECT_EQ(others, expected);
        EXPECT_LE(decoded, byteCount);
    }

    CFakeHost fake;
    CINIFile ini{fake};
};

TEST_F(SettingsFileTest, ReadsTheExampleFile) {
    const std::string& bytes = Write(kPath,
                                     "[Pointers]\r\n"
                                     "Arrow=arrow.cur\r\n"
                                     "Wait = busy.ani\r\n"
                                     "help=help.cur\r\n"
                                     "Hand=hand=1.cur\r\n"
                                     "IBeam=\r\n"
                                     "=spare.cur\r\n"
                                     "; Crosshair=cross.cur\r\n"
                                     "SizeAll=移動.cur\r\n"
                                     "ARROW=arrow2.cur\r\n");
    ASSERT_NE(bytes.find("\x88\xDA\x93\xAE"), std::string::npos) << "移動 must be written in code page 932";

    ASSERT_TRUE(Load(kPath));

    ExpectCalls(fake.AllCalls(), LoadCalls(kPath, bytes.size()), kPath, bytes.size());
    EXPECT_EQ(fake.OpenFileCount(), 0);
    const struct {
        const char* key;
        const char* value;
    } lookups[] = {
        {"Arrow", "arrow2.cur"}, // the later ARROW line replaced the entry
        {"arrow", "arrow2.cur"}, {"Wait", "busy.ani"},
        {"Help", "help.cur"},    {"HELP", "help.cur"},
        {"Hand", "hand=1.cur"},  {"IBeam", ""},
        {"Crosshair", ""},       {"; Crosshair", "cross.cur"},
        {"SizeAll", "移動.cur"}, {"sizeall", "移動.cur"},
        {"[Pointers]", ""},      {"", ""},
        {"spare.cur", ""},       {"No", ""},
    };
    for (const auto& lookup : lookups) {
        SCOPED_TRACE(lookup.key);
        EXPECT_EQ(ValueOf(lookup.key), lookup.value);
    }
}

TEST_F(SettingsFileTest, FoldsOnlyTheLettersAToZ) {
    Write(kPath,
          "@=at\r\n"
          "[x=bracket\r\n"
          "Ωmega=greek\r\n"
          "ＡＲＲＯＷ=wide\r\n"
          "ア=katakana\r\n"
          "Дом=cyrillic\r\n"
          "\u3000Wait=ideographic\r\n");
    ASSERT_TRUE(Load(kPath));

    const struct {
        const char* key;
        const char* value;
    } lookups[] = {
        {"@", "at"},
        {"`", ""}, // differs from @ by 0x20 as a from A does, yet is no letter
        {"[X", "bracket"},
        {"{x", ""},
        {"ΩMEGA", "greek"},
        {"ωmega", ""},
        {"ＡＲＲＯＷ", "wide"},
        {"ａｒｒｏｗ", ""},
        {"ARROW", ""},
        {"ア", "katakana"},
        {"あ", ""},
        {"ｱ", ""},
        {"Дом", "cyrillic"}, // code page 932 has Cyrillic letters, which do not fold
        {"ДОМ", ""},
        {"дом", ""},
        {"\u3000wait", "ideographic"},
        {"Wait", ""},
    };
    for (const auto& lookup : lookups) {
        SCOPED_TRACE(lookup.key);
        EXPECT_EQ(ValueOf(lookup.key), lookup.value);
    }
}

// A byte that the code page converter takes for a lead byte, at the end of a
// line, would swallow the line break and join the next line to it. The line
// breaks are found in the bytes, so only the bad byte's own line is spoilt.
// Line breaks next to bytes the converter reads together: a lead byte
// before a CR, a CR LF LF, a lead byte at the end. Shared by the tests of one
// small file and of the same bytes across the pieces a large file is read in.
struct BreakCase {
    const char* name;
    std::string bytes;
    std::vector<std::pair<const char*, std::string>> lookups;
};

std::vector<BreakCase> BreakCases() {
    const std::string dot = "\u30FB"; // what the converter makes of the lone lead byte
    return {
        {"at the end of a section line, before CR LF",
         "[K]\x81\r\nArrow=kirva_arrow.cur\r\n",
         {{"Arrow", "kirva_arrow.cur"}}},
        {"at the end of a key line, before a lone CR", "Wait\x81\rArrow=a.cur\r", {{"Arrow", "a.cur"}, {"Wait", ""}}},
        {"at the end of a value line, before CR LF",
         "Hand=kirva_hand.cur\x81\r\nArrow=a.cur\r\n",
         {{"Hand", "kirva_hand.cur" + dot}, {"Arrow", "a.cur"}}},
        {"at the end of a value line, before a lone CR",
         "Hand=h.cur\xFC\rArrow=a.cur",
         {{"Hand", "h.cur" + dot}, {"Arrow", "a.cur"}}},
        {"before CR CR LF LF: the empty line and the LF of the next key stay",
         "Hand=h\xE0\r\r\n\nArrow=a.cur",
         {{"Hand", "h" + dot}, {"\nArrow", "a.cur"}, {"Arrow", ""}}},
        {"before CR LF LF: the LF after the break opens the next key",
         "Hand=h\x81\r\n\nArrow=a.cur",
         {{"Hand", "h" + dot}, {"\nArrow", "a.cur"}, {"Arrow", ""}}},
        {"at the end of the last line", "Arrow=a.cur\r\nHand=h\x9F", {{"Arrow", "a.cur"}, {"Hand", "h" + dot}}},
        {"a lead byte in a value swallows a LF of its own line only",
         "Hand=h\x81\nx\r\nArrow=a.cur",
         {{"Hand", "h" + dot + "x"}, {"Arrow", "a.cur"}}},
        {"a lead byte before the = takes it along", "Hand\x81=h.cur\r\nArrow=a.cur", {{"Arrow", "a.cur"}}},
        {"valid Japanese before the break", "No=\x8B\xD6\x8E\x7E\r\nArrow=a.cur", {{"No", "禁止"}, {"Arrow", "a.cur"}}},
    };
}

TEST_F(SettingsFileTest, BadByteSpoilsOnlyItsOwnLine) {
    for (const BreakCase& c : BreakCases()) {
        SCOPED_TRACE(c.name);
        CFakeHost host;
        CINIFile settings{host};
        host.AddFile(kPath, c.bytes);
        ASSERT_TRUE(settings.ReadINIFile(std::u16string(kPath)));
        for (const auto& [key, value] : c.lookups) {
            SCOPED_TRACE(key);
            EXPECT_EQ(Utf8(settings.Value(Utf16(key))), value);
        }
    }
}

// A large file is read a piece at a time, and each line is decoded whole
// whatever pieces its bytes came in: the same bytes load alike wherever a
// piece ends among them, a CR LF split by the end included.
TEST_F(SettingsFileTest, LinesAcrossTheReadPiecesLoadAsInOnePiece) {
    const std::size_t piece = ReadPieceBytes();
    for (const BreakCase& c : BreakCases()) {
        SCOPED_TRACE(c.name);
        for (std::size_t before = 0; before <= c.bytes.size(); ++before) {
            SCOPED_TRACE("bytes before the end of a piece: " + std::to_string(before));
            // A comment line, with its break, fills the file up to the case's
            // bytes, so that a piece ends that many bytes into them.
            const std::size_t filler = (piece - (before + 2) % piece) % piece + 2;
            std::string bytes = std::string(filler - 2, '#') + "\r\n" + c.bytes;
            CFakeHost host;
            CINIFile settings{host};
            host.AddFile(kPath, std::move(bytes));
            ASSERT_TRUE(settings.ReadINIFile(std::u16string(kPath)));
            for (const auto& [key, value] : c.lookups) {
                SCOPED_TRACE(key);
                ASSERT_EQ(Utf8(settings.Value(Utf16(key))), value);
            }
        }
    }
    // A line longer than a piece, between two short ones.
    const std::string value(3 * piece + 5, 'v');
    Write(kPath, "Arrow=a.cur\r\nHand = " + value + " \r\nWait=w.ani");
    ASSERT_TRUE(Load(kPath));
    EXPECT_EQ(ValueOf("Arrow"), "a.cur");
    EXPECT_EQ(ValueOf("Hand"), value);
    EXPECT_EQ(ValueOf("Wait"), "w.ani");
}

TEST_F(SettingsFileTest, ZeroByteFileLoadsWithoutEntries) {
    Write(kPath, "", 7);

    ASSERT_TRUE(Load(kPath));

    // Nothing to read and nothing to decode.
    EXPECT_EQ(fake.AllCalls(), (Calls{On("exists", kPath), On("open", kPath), On("length", kPath), On("close", kPath),
                                      On("mtime", kPath)}));
    EXPECT_EQ(ValueOf("Arrow"), "");

    // The load counts: the file is watched from now on.
    Write(kPath, "Arrow=a.cur", 8);
    EXPECT_TRUE(ini.ReloadIfModified());
    EXPECT_EQ(ValueOf("Arrow"), "a.cur");
}

// A failed load reports false and changes nothing it had not already stored:
// the entries of the earlier load stay, and the earlier file is still the one
// that ReloadIfModified watches, with its time.
TEST_F(SettingsFileTest, FailedLoadKeepsWhatWasThere) {
    const std::u16string firstPath = u"C:\\Tool\\data\\first.ini";
    const std::string second = "Arrow=second.cur\r\nHand=second.cur\r\n";
    const std::string read = On("read", kPath) + " " + std::to_string(second.size());
    // Runs arrange for every decode call the load may make, whatever bytes it decodes.
    const auto forEachDecode = [&second](CFakeHost& f, const std::function<void(CFakeHost&, std::string)>& arrange) {
        for (std::size_t count = 1; count <= second.size(); ++count) {
            arrange(f, "decode " + std::to_string(count));
        }
    };

    const struct {
        const char* name;
        std::function<void(CFakeHost&)> arrange;
        bool opensFile;     // false: the existence test alone ends the load
        bool storesEntries; // the failure comes after the new entries were stored
        std::u16string_view path = kPath;
    } cases[] = {
        {"missing", [](CFakeHost& f) { f.RemoveFile(kPath); }, false, false},
        {"hidden", [](CFakeHost& f) { f.File(kPath)->hidden = true; }, false, false},
        {"system", [](CFakeHost& f) { f.File(kPath)->system = true; }, false, false},
        {"directory", [](CFakeHost& f) { f.File(kPath)->directory = true; }, false, false},
        {"empty path", [](CFakeHost&) {}, false, false, u""},
        {"existence test fails", [](CFakeHost& f) { f.FailCall(On("exists", kPath), 5); }, false, false},
        {"vanished after the existence test",
         [](CFakeHost& f) { f.AfterCall(On("exists", kPath), [&f] { f.RemoveFile(kPath); }); }, true, false},
        {"locked after the existence test",
         [](CFakeHost& f) { f.AfterCall(On("exists", kPath), [&f] { f.File(kPath)->locked = true; }); }, true, false},
        {"length fails", [](CFakeHost& f) { f.FailCall(On("length", kPath), 5); }, true, false},
        {"shortened after its length was taken",
         [](CFakeHost& f) { f.AfterCall(On("length", kPath), [&f] { f.File(kPath)->bytes.resize(10); }); }, true,
         false},
        {"read fails", [&](CFakeHost& f) { f.FailCall(read, 23); }, true, false},
        {"decoding fails",
         [&](CFakeHost& f) { forEachDecode(f, [](CFakeHost& h, std::string call) { h.FailCall(call, 1113); }); }, true,
         false},
        {"out of memory while decoding",
         [&](CFakeHost& f) {
             forEachDecode(f, [](CFakeHost& h, std::string call) {
                 h.AfterCall(std::move(call), [] { throw std::bad_alloc(); });
             });
         },
         true, false},
        {"modification time fails", [](CFakeHost& f) { f.FailCall(On("mtime", kPath), 5); }, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeHost host;
        CINIFile settings{host};
        host.AddFile(firstPath, "Arrow=first.cur\r\nWait=first.ani\r\n", 10);
        ASSERT_TRUE(settings.ReadINIFile(firstPath));
        host.AddFile(kPath, second, 20);
        c.arrange(host);
        host.ClearCalls();

        EXPECT_FALSE(settings.ReadINIFile(std::u16string(c.path)));

        EXPECT_EQ(host.OpenFileCount(), 0);
        const Calls& calls = host.AllCalls();
        if (!c.opensFile) {
            EXPECT_EQ(calls, Calls{On("exists", c.path)});
        } else {
            ASSERT_GE(calls.size(), 2U);
            EXPECT_EQ(calls[1], On("open", kPath));
        }
        EXPECT_EQ(settings.Value(u"Arrow"), c.storesEntries ? u"second.cur" : u"first.cur");
        EXPECT_EQ(settings.Value(u"Hand"), c.storesEntries ? u"second.cur" : u"");
        EXPECT_EQ(settings.Value(u"Wait"), u"first.ani");

        host.ClearCalls();
        EXPECT_FALSE(settings.ReloadIfModified());
        EXPECT_EQ(host.AllCalls(), Calls{On("mtime", firstPath)});
    }
}

TEST_F(SettingsFileTest, SecondLoadAddsToTheFirst) {
    Write(kOtherPath, "Arrow=first.cur\r\nWait=first.ani\r\n", 10);
    Write(kPath, "WAIT=second.ani\r\nHand=second.cur\r\n", 20);

    ASSERT_TRUE(Load(kOtherPath));
    ASSERT_TRUE(Load(kPath));

    EXPECT_EQ(ValueOf("Arrow"), "first.cur");
    EXPECT_EQ(ValueOf("Wait"), "second.ani");
    EXPECT_EQ(ValueOf("Hand"), "second.cur");

    // The later file is the one that is watched, with its own time.
    fake.ClearCalls();
    EXPECT_FALSE(ini.ReloadIfModified());
    EXPECT_EQ(fake.AllCalls(), Calls{On("mtime", kPath)});
}

TEST_F(SettingsFileTest, NothingLoadedYet) {
    EXPECT_EQ(ValueOf("Arrow"), "");
    EXPECT_FALSE(ini.ReloadIfModified());
    EXPECT_TRUE(fake.AllCalls().empty());
}

// Each row changes the file after a load at time 100, or makes a call fail,
// then calls ReloadIfModified twice, with a change of its own in between; a
// third call then finds the file untouched. A reload adds to what is held:
// keys that the file no longer holds keep their old values.
TEST_F(SettingsFileTest, ReloadsOnlyWhenTheModificationTimeDiffers) {
    const std::string rewritten = "ARROW=new.cur\r\nHand=new.cur\r\n";
    const Calls timeOnly{On("mtime", kPath)};
    Calls reload = timeOnly;
    const Calls load = LoadCalls(kPath, rewritten.size());
    reload.insert(reload.end(), load.begin(), load.end());
    const auto rewrite = [&rewritten](HostFileTime at) {
        return [&rewritten, at](CFakeHost& f) { f.AddFile(kPath, rewritten, at); };
    };
    const auto nothing = [](CFakeHost&) {};

    const struct {
        const char* name;
        std::function<void(CFakeHost&)> change;
        bool reloads;
        Calls calls;
        std::function<void(CFakeHost&)> thenChange; // before the second call
        bool reloadsThen;
    } cases[] = {
        {"same time", rewrite(100), false, timeOnly, nothing, false},
        {"later time", rewrite(101), true, reload, nothing, false},
        {"earlier time, as a restored copy has", rewrite(99), true, reload, nothing, false},
        {"untouched file: nothing read", nothing, false, timeOnly, nothing, false},
        {"deleted file: the entries stay", [](CFakeHost& f) { f.RemoveFile(kPath); }, false, timeOnly, nothing, false},
        {"the time cannot be taken, though the file is readable",
         [&](CFakeHost& f) {
             rewrite(101)(f);
             f.FailCall(On("mtime", kPath), 5, u"fake failure", 1);
         },
         false, timeOnly, nothing, true},
        {"locked file: no time stored, so the change is still seen",
         [&](CFakeHost& f) {
             rewrite(101)(f);
             f.File(kPath)->locked = true;
         },
         false, Calls{On("mtime", kPath), On("exists", kPath), On("open", kPath)},
         [](CFakeHost& f) { f.File(kPath)->locked = false; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeHost host;
        CINIFile settings{host};
        host.AddFile(kPath, "Arrow=old.cur\r\nWait=old.ani\r\n", 100);
        ASSERT_TRUE(settings.ReadINIFile(std::u16string(kPath)));
        c.change(host);
        host.ClearCalls();

        EXPECT_EQ(settings.ReloadIfModified(), c.reloads);

        ExpectCalls(host.AllCalls(), c.calls, kPath, rewritten.size());
        EXPECT_EQ(host.OpenFileCount(), 0);
        EXPECT_EQ(settings.Value(u"Arrow"), c.reloads ? u"new.cur" : u"old.cur");
        EXPECT_EQ(settings.Value(u"Hand"), c.reloads ? u"new.cur" : u"");
        EXPECT_EQ(settings.Value(u"Wait"), u"old.ani"); // no longer in the file, still held

        c.thenChange(host);
        EXPECT_EQ(settings.ReloadIfModified(), c.reloadsThen);
        if (c.reloadsThen) {
            EXPECT_EQ(settings.Value(u"Arrow"), u"new.cur");
            EXPECT_EQ(settings.Value(u"Hand"), u"new.cur");
        }
        host.ClearCalls();
        EXPECT_FALSE(settings.ReloadIfModified());
        EXPECT_EQ(host.AllCalls(), timeOnly);
    }
}

// Keys written again and again over several loads, in other letter cases,
// with values shorter than before, as long and longer, some of them longer
// than a piece of the file: every key holds the value of its last line, and
// keys never written are not found. The values expected come from the keys
// and values the test writes, not from splitting its lines.
TEST_F(SettingsFileTest, EveryKeyHoldsTheValueOfItsLastLine) {
    constexpr int kKeys = 40000;
    // Lines longer than a piece of the file, in characters: a long value
    // (and one of double-byte characters, whose bytes are twice as many) and
    // a long key.
    const std::size_t piece = ReadPieceBytes();
    const std::size_t longValue = 5 * piece / 2;
    const std::size_t longDoubleByteValue = piece + piece / 8;
    const std::size_t longKey = piece + piece / 16;
    const auto keyOf = [](int i, bool capitals) { return Utf16((capitals ? "KEY" : "key") + std::to_string(i)); };
    std::map<std::u16string, std::u16string> model; // by the key in capitals
    for (int round = 0; round < 4; ++round) {
        std::u16string text;
        const auto add = [&text](const std::u16string& key, const std::u16string& value) {
            text += key + u" = " + value + u"\r\n";
        };
        for (int i = round; i < kKeys; i += round + 1) {
            std::u16string value(static_cast<std::size_t>((i * 7 + round * 3) % 40),
                                 static_cast<char16_t>(u'a' + round));
            if (i % 10 == 0) {
                value += u"移動";
            }
            if (i % 997 == 0) {
                value += std::u16string(600, u'v');
            }
            add(keyOf(i, round % 2 == 1), value);
            model[keyOf(i, true)] = value;
        }
        if (round == 1) {
            // Longer than a piece: one line of single-byte characters, one
            // with double-byte ones, which decode shorter than their bytes,
            // and one with a huge key.
            text += u"Arrow = " + std::u16string(longValue, u'x') + u"\r\n";
            text += u"Hand=" + std::u16string(longDoubleByteValue, u'移') + u"\r\n";
            text += std::u16string(longKey, u'k') + u"=v\r\n";
        }
        if (round == 3) {
            text += u"ARROW=short.cur\r\n";
        }
        Write(kPath, Utf8(text), static_cast<HostFileTime>(round + 1));
        ASSERT_TRUE(Load(kPath));
        if (round == 1) {
            model[u"ARROW"] = std::u16string(longValue, u'x');
            model[u"HAND"] = std::u16string(longDoubleByteValue, u'移');
            model[std::u16string(longKey, u'K')] = u"v";
        }
        if (round == 3) {
            model[u"ARROW"] = u"short.cur";
        }
        for (const auto& [key, value] : model) {
            std::u16string lower = key;
            for (char16_t& c : lower) {
                c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
            }
            ASSERT_EQ(ini.Value(lower), value) << "round " << round << ", " << Utf8(key.substr(0, 20));
        }
    }
    EXPECT_EQ(ini.Value(keyOf(kKeys, false)), u"");
    EXPECT_EQ(ini.Value(u"key"), u"");
    EXPECT_EQ(ini.Value(u"key1 "), u"");
    EXPECT_EQ(ini.Value(std::u16string(longKey - 1, u'k')), u"");
}

} // namespace
} // namespace kirva
