// The table of entries on its own: replacing entries whose text is shorter,
// longer or huge must leave every other entry whole, the table grows with
// its entries, moving entries down over what replaced ones left behind keeps
// every entry findable, and so does an entry's wait in a batch before it
// reaches the index of a large table.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "settings/CSettingsTable.h"
#include "settings/MSettingsLines.h"

namespace kirva {
namespace {

// Stores the entry of one line, copied in, or, as a load does for a long
// line, handing the line's text over to the table.
void StoreLine(CSettingsTable& table, std::u16string_view line, bool handOver = false) {
    SettingsEntry entry;
    if (!handOver) {
        ASSERT_TRUE(SplitEntry(line, entry));
        table.Store(entry.key, entry.value);
        return;
    }
    TextBuffer text = NewText(line.size() + 3); // room to spare, as decoding leaves
    std::char_traits<char16_t>::copy(text.get(), line.data(), line.size());
    ASSERT_TRUE(SplitEntry({text.get(), line.size()}, entry));
    table.Store(std::move(text), line.size() + 3, entry.key, entry.value);
}

std::u16string Folded(std::u16string key) {
    for (char16_t& c : key) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return key;
}

// Every entry of the model, found under its key in lower case.
void ExpectHolds(const CSettingsTable& table, const std::map<std::u16string, std::u16string>& model) {
    for (const auto& [key, value] : model) {
        std::u16string lower = key;
        for (char16_t& c : lower) {
            if (c >= u'A' && c <= u'Z') {
                c = static_cast<char16_t>(c - u'A' + u'a');
            }
        }
        const auto found = table.Find(lower);
        ASSERT_TRUE(found.has_value()) << testing::PrintToString(key);
        EXPECT_EQ(std::u16string(*found), value);
    }
}

TEST(SettingsTableTest, ReplacingAnEntryLeavesTheOthersWhole) {
    const std::u16string huge(5000, u'h');
    // The lengths where an entry stops fitting beside its one-unit header.
    const std::u16string key127(127, u'k');
    const std::u16string key128(128, u'k');
    const std::u16string value255(255, u'v');
    const std::u16string value256(256, u'v');
    const std::u16string lines[] = {
        u"Arrow=a.cur",
        u"Hand=h.cur",
        u"Wait=w.ani",
        u"ARROW=longer-than-before.cur", // longer: a new place
        u"hand=h",                       // shorter: in place
        u"Wait=w.ani",                   // same length
        u"Help=help.cur",
        key127 + u"=" + value255,
        key128 + u"=" + value255,
        key127 + u"=" + value256,
        u"K" + key127 + u"=",
        key127 + u"=x", // long to short
        key128 + u"=",  // long to long
    };
    CSettingsTable table;
    std::map<std::u16string, std::u16string> model;
    const auto store = [&](std::u16string_view line, bool handOver) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(line.substr(0, 40))));
        StoreLine(table, line, handOver);
        SettingsEntry entry;
        SplitEntry(line, entry);
        model[Folded(std::u16string(entry.key))] = entry.value;
        ExpectHolds(table, model);
    };
    for (const std::u16string& line : lines) {
        store(line, false);
    }
    // Long lines handed over as decoded: the shorter of key and value moves,
    // and a long run of spaces in front is not kept.
    store(u"  Arrow  =  " + huge + u"  ", true);
    store(u"No=no.cur", false);
    store(u"arrow=" + huge + u"x", true);
    store(std::u16string(100, u' ') + u"Hand=" + huge, true);
    store(huge + u"=" + std::u16string(300, u'v'), true);
    store(huge + u"x=v", true);
    store(u"IBeam = short", true); // short after all: copied in
    store(u"ARROW=short", false);
    EXPECT_EQ(std::u16string(*table.Find(u"Arrow")), u"short");
    EXPECT_FALSE(table.Find(u"Arro").has_value());
    EXPECT_FALSE(table.Find(u"").has_value());
    table.EndLoad();
    ExpectHolds(table, model);
}

TEST(SettingsTableTest, FindsNothingBeforeAnyEntry) {
    const CSettingsTable table;
    EXPECT_FALSE(table.Find(u"Arrow").has_value());
    EXPECT_FALSE(table.Find(u"").has_value());
}

// Every value grows round by round, so each entry leaves its old place behind
// and the table moves the others down over those places, while loading and
// after the load; some entries are long, held outside the blocks.
TEST(SettingsTableTest, EveryEntryStaysFindableAsEntriesMoveDown) {
    CSettingsTable table;
    std::map<std::u16string, std::u16string> model;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 4000; ++i) {
            std::u16string key = u"Key";
            for (char c : std::to_string(i)) {
                key += static_cast<char16_t>(c);
            }
            const std::size_t length = (i % 97 == 0 ? 300U : 40U) * static_cast<std::size_t>(round + 1) +
                                       static_cast<std::size_t>(i % 7);
            const std::u16string value(length, static_cast<char16_t>(u'a' + round));
            model[Folded(key)] = value;
            StoreLine(table, (round % 2 == 0 ? key : Folded(key)) + u"=" + value);
        }
        ExpectHolds(table, model);
    }
    table.EndLoad();
    ExpectHolds(table, model);
}

// Enough keys that the later ones wait in batches; each round writes a third
// of them again, in another spelling and with another length, some twice in a
// row (the later must win within one batch) and some long or handed over.
// While entries wait, the last ones stored are looked up, waiting or not.
TEST(SettingsTableTest, EntriesThatWaitInBatchesAreFoundAndTheLaterOneWins) {
    constexpr int kKeys = 150000;
    CSettingsTable table;
    std::map<std::u16string, std::u16string> model;
    std::vector<std::u16string> recent;
    const auto keyOf = [](int i, bool folded) {
        std::u16string key = u"Key";
        for (char c : std::to_string(i)) {
            key += static_cast<char16_t>(c);
        }
        return folded ? Folded(key) : key;
    };
    const auto store = [&](int i, int round, std::size_t length, bool handOver) {
        const std::u16string key = keyOf(i, round % 2 == 1);
        const std::u16string value(length, static_cast<char16_t>(u'a' + round));
        model[Folded(key)] = value;
        StoreLine(table, key + u"=" + value, handOver);
        recent.push_back(Folded(key));
    };
    const auto expectRecent = [&] {
        for (std::size_t i = recent.size() > 50 ? recent.size() - 50 : 0; i < recent.size(); ++i) {
            const auto found = table.Find(recent[i]);
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(std::u16string(*found), model[recent[i]]);
        }
    };
    for (int i = 0; i < kKeys; ++i) {
        store(i, 0, 1 + static_cast<std::size_t>(i % 5), false);
        if (i % 20011 == 0) {
            expectRecent();
        }
    }
    for (int round = 1; round <= 3; ++round) {
        for (int i = round; i < kKeys; i += 3) {
            const std::size_t length = i % 1009 == 0 ? 400U : static_cast<std::size_t>((i % 11) * round);
            store(i, round, length, i % 2003 == 0);
            if (i % 7 == 0) {
                store(i, round + 1, length + 1, false);
            }
            if (i % 30011 == 0) {
                expectRecent();
            }
        }
    }
    table.EndLoad();
    ExpectHolds(table, model);
    EXPECT_FALSE(table.Find(keyOf(kKeys, false)).has_value());
}

} // namespace
} // namespace kirva
