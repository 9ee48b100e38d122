// How settings file bytes are cut into runs that decode in one call: every
// line whole in one run, cuts at a CR that a lead byte could swallow and
// before a line that would make a run too long.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "settings/MSettingsLines.h"

namespace kirva {
namespace {

struct ByteRun {
    std::string bytes;
    // True when the run is a single line, an empty one included; any break that stays inside the
    // bytes makes it false.
    bool oneLine;

    // EXPECT_EQ on whole vectors needs this, so the number of runs, their order, bytes and flags
    // are all compared.
    bool operator==(const ByteRun&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison shows text and flag
// instead of a raw object dump.
void PrintTo(const ByteRun& run, std::ostream* out) {
    *out << '"' << run.bytes << '"' << (run.oneLine ? " one" : " many");
}

// Collects runs until Next yields false. Each run's bytes are copied, so the result owns them and
// does not depend on text.
std::vector<ByteRun> RunsOf(std::string_view text, std::size_t maxRunBytes) {
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(text.data()), text.size());
    CSettingsRuns runs(bytes, maxRunBytes);
    std::vector<ByteRun> result;
    SettingsRun run;
    while (runs.Next(run)) {
        result.push_back({std::string(reinterpret_cast<const char*>(run.bytes.data()), run.bytes.size()), run.oneLine});
    }
    return result;
}

// A cut drops its break from both runs: "A\x81\r\nB=2" gives "A\x81" and "B=2". A high byte before
// CR is enough for a cut, even as the trail of a valid pair (0x88 0xDA); 0x81 0x40 before CR is
// not.
TEST(SettingsRunsTest, CutsOnlyWhereTheConverterCouldSwallowABreak) {
    const struct {
        const char* name;
        std::string bytes;
        std::vector<ByteRun> runs;
    } cases[] = {
        {"no bytes: one empty line", "", {{"", true}}},
        {"ASCII lines stay together", "A=1\r\nB=2\rC=3\r\n", {{"A=1\r\nB=2\rC=3\r\n", false}}},
        {"one line", "A=1", {{"A=1", true}}},
        {"lead byte before CR LF", "A\x81\r\nB=2", {{"A\x81", true}, {"B=2", true}}},
        {"lead byte before a lone CR", "A=1\r\nB\x81\rC", {{"A=1\r\nB\x81", false}, {"C", true}}},
        {"trail byte of a valid pair before CR", "A=\x88\xDA\r\nB", {{"A=\x88\xDA", true}, {"B", true}}},
        {"high byte as the last of the file", "A=1\r\nB\xFD", {{"A=1\r\nB\xFD", false}}},
        {"break right after the cut is an empty line", "\x81\r\r\n\nB", {{"\x81", true}, {"\r\n\nB", false}}},
        {"cut at the end leaves an empty last line", "A\x81\r\n", {{"A\x81", true}, {"", true}}},
        {"a LF after the lead byte is no break", "A\x81\nB\r\nC", {{"A\x81\nB\r\nC", false}}},
        {"trail byte below 0x80 before CR", "A\x81\x40\rB", {{"A\x81\x40\rB", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 1024 is longer than every input above, so no cut here comes from the length limit.
        EXPECT_EQ(RunsOf(c.bytes, 1024), c.runs);
    }
}

// Breaks kept inside a run count towards its length, and a run may fill the limit exactly. With 8,
// "AAA\r\nBB" takes 7 bytes and "\r\nCCCC" would make 13, so CCCC starts a new run. Of five CR LF
// pairs, four fill the first run, the fifth is the dropped break, and the empty last line remains.
TEST(SettingsRunsTest, KeepsRunsWithinTheLimitUnlessOneLineIsLonger) {
    const struct {
        const char* name;
        std::string bytes;
        std::vector<ByteRun> runs;
    } cases[] = {
        {"lines up to the limit", "AAA\r\nBB\r\nCCCC", {{"AAA\r\nBB", false}, {"CCCC", true}}},
        {"a long line alone", "A\r\nBBBBBBBBBBBB\r\nC", {{"A", true}, {"BBBBBBBBBBBB", true}, {"C", true}}},
        {"a long last line", "BBBBBBBBBBBB", {{"BBBBBBBBBBBB", true}}},
        {"empty lines count too", "\r\n\r\n\r\n\r\n\r\n", {{"\r\n\r\n\r\n\r\n", false}, {"", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunsOf(c.bytes, 8), c.runs);
    }
}

} // namespace
} // namespace kirva
