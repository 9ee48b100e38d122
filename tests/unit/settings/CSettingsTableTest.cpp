// The table of entries on its own: replacing entries whose text is shorter,
// longer or huge must leave every other entry whole, the table grows past
// what was reserved, and the text of replaced entries does not pile up over
// many loads.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "settings/CSettingsTable.h"
#include "settings/MSettingsLines.h"

namespace kirva {
namespace {

// Decodes nothing: the line is appended as the run's text, as a load appends
// what the converter makes of it, and its entry stored.
void StoreLine(CSettingsTable& table, std::u16string_view line) {
    std::u16string& text = table.BeginRun();
    const std::size_t start = text.size();
    text += line;
    SettingsEntry entry;
    ASSERT_TRUE(SplitEntry(std::u16string_view(text).substr(start), entry));
    table.Store(entry.key, entry.value);
    table.EndRun();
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
    const char16_t* const lines[] = {
        u"Arrow=a.cur",
        u"Hand=h.cur",
        u"Wait=w.ani",
        u"ARROW=longer-than-before.cur", // longer, not the last text kept: moves to the end
        u"hand=h",                       // shorter: in place
        u"Wait=w.ani",                   // same length
        u"WAIT=much-longer-value.ani",   // longer and the last kept: reuses its place
        u"Help=help.cur",
    };
    CSettingsTable table;
    std::map<std::u16string, std::u16string> model;
    const auto store = [&](std::u16string_view line) {
        StoreLine(table, line);
        SettingsEntry entry;
        SplitEntry(line, entry);
        model[Folded(std::u16string(entry.key))] = entry.value;
        ExpectHolds(table, model);
    };
    for (const char16_t* line : lines) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(line)));
        store(line);
    }
    // A huge value stays where it was decoded and its key moves up to it.
    store(u"  Arrow  =  " + huge + u"  ");
    store(u"No=no.cur");
    store(u"arrow=" + huge + u"x");
    store(u"ARROW=short");
    EXPECT_EQ(std::u16string(*table.Find(u"Arrow")), u"short");
    EXPECT_FALSE(table.Find(u"Arro").has_value());
    EXPECT_FALSE(table.Find(u"").has_value());
}

TEST(SettingsTableTest, GrowsPastWhatWasReserved) {
    CSettingsTable table;
    EXPECT_FALSE(table.Find(u"Arrow").has_value());
    table.Reserve(16, 2);
    std::map<std::u16string, std::u16string> model;
    for (int i = 0; i < 5000; ++i) {
        std::u16string line = u"Key";
        for (char c : std::to_string(i)) {
            line += static_cast<char16_t>(c);
        }
        model[Folded(line)] = line;
        line += u"=" + line;
        StoreLine(table, line);
    }
    ExpectHolds(table, model);
}

// Each load replaces every value with one longer or shorter than before, so
// texts cannot always stay in place; the text held stays within a small
// multiple of what the entries use.
TEST(SettingsTableTest, ReplacedTextDoesNotPileUpOverLoads) {
    CSettingsTable table;
    std::size_t live = 0;
    for (int load = 0; load < 200; ++load) {
        const std::u16string value((load % 2 == 0 ? 20U : 40U) + static_cast<std::size_t>(load % 7), u'v');
        table.Reserve(100 * (value.size() + 8), 100);
        live = 0;
        for (int key = 0; key < 100; ++key) {
            const std::u16string line = u"K" + std::u16string(1, static_cast<char16_t>(u'0' + key % 10)) +
                                        std::u16string(1, static_cast<char16_t>(u'0' + key / 10)) + u"=" + value;
            StoreLine(table, line);
            live += 3 + value.size();
        }
        ASSERT_LE(table.TextLength(), 3 * live + 100 * 60) << "after load " << load;
    }
    EXPECT_EQ(std::u16string(*table.Find(u"k00")).size(), live / 100 - 3);
}

} // namespace
} // namespace kirva
