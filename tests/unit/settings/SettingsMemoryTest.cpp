// What a load costs in memory: the table keeps what its entries need, not
// what the file's shape suggests, and the load itself holds no more than a
// piece of the file besides. A table sized from the file's length or from its
// count of lines or "=" signs fails here. And when memory runs out during a
// load, the entries it leaves are whole, and loading the file again gives
// every entry as if nothing had failed.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "settings/CINIFile.h"
#include "tests/fake/CFakeHost.h"

namespace {

// Every allocation of this test program is counted: the bytes in use and the
// most in use at once since the last reset.
std::atomic<std::size_t> gInUse{0};
std::atomic<std::size_t> gPeak{0};
// While gCounting is set, every throwing allocation counts, and the one
// numbered gFailingAllocation fails (none while it is negative).
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
std::atomic<long> gFailingAllocation{-1};

constexpr std::size_t kHeader = alignof(std::max_align_t);

void* AllocateOrNull(std::size_t size) noexcept {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) {
        return nullptr;
    }
    *static_cast<std::size_t*>(block) = size;
    const std::size_t inUse = gInUse += size;
    std::size_t peak = gPeak.load();
    while (inUse > peak && !gPeak.compare_exchange_weak(peak, inUse)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void* Allocate(std::size_t size) {
    if (gCounting && gAllocations++ == gFailingAllocation) {
        throw std::bad_alloc();
    }
    void* pointer = AllocateOrNull(size);
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    return pointer;
}

void Release(void* pointer) noexcept {
    if (pointer == nullptr) {
        return;
    }
    void* block = static_cast<char*>(pointer) - kHeader;
    gInUse -= *static_cast<std::size_t*>(block);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t /*size*/) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t /*size*/) noexcept { Release(pointer); }
// The nothrow forms too (GoogleTest uses them): whatever form a block came
// from, the deletes above read its size in front of it.
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept { return AllocateOrNull(size); }
void operator delete(void* pointer, const std::nothrow_t& /*tag*/) noexcept { Release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t& /*tag*/) noexcept { Release(pointer); }

namespace kirva {
namespace {

using testing::CFakeHost;

constexpr std::u16string_view kPath = u"C:\\Tool\\data\\KIRVA_pointer.ini";

std::string Repeated(std::string_view line, std::size_t times) {
    std::string text;
    text.reserve(line.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

TEST(SettingsMemoryTest, KeepsWhatItsEntriesNeedWhateverTheFileHolds) {
    constexpr std::size_t kMiB = std::size_t{1024} * 1024U;
    constexpr std::size_t kLong = 8 * kMiB;
    std::string distinct;
    std::size_t distinctUnits = 0;
    for (int i = 0; i < 100000; ++i) {
        const std::string key = "k" + std::to_string(i);
        distinct += key + "=v\r\n";
        distinctUnits += key.size() + 1;
    }
    std::string shortLines; // as a hand-written file has them
    std::size_t shortUnits = 0;
    for (int i = 0; i < 100000; ++i) {
        const std::string key = "Key" + std::to_string(1000000 + i);
        const std::string value = "pointer_" + std::to_string(i) + ".cur";
        shortLines += key + " = " + value + "\r\n";
        shortUnits += key.size() + value.size();
    }
    const struct {
        const char* name;
        std::string bytes;
        std::size_t entries;
        std::size_t liveUnits; // of the keys and values kept
        std::size_t longestLine;
        bool shortLines = false; // kept in at most 3 × the file
    } cases[] = {
        {"lines of = alone", Repeated("=\r", 4'000'000), 0, 0, 1},
        {"one key again and again", Repeated("a=\r\n", 2'000'000), 1, 1, 2},
        {"a long comment line between two entries", "Arrow=a.cur\r\n" + std::string(kLong, 'c') + "\r\nWait=w.ani", 2,
         5 + 5 + 4 + 5, kLong},
        {"a long line that holds one entry", "Arrow = " + std::string(kLong, 'v'), 1, 5 + kLong, kLong + 8},
        {"a long line of double-byte characters", "Arrow = " + Repeated("\x88\xDA", kLong / 2), 1, 5 + kLong / 2,
         kLong + 8},
        {"many distinct keys", distinct, 100000, distinctUnits, 10},
        {"short lines", shortLines, 100000, shortUnits, 32, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeHost host;
        host.AddFile(kPath, c.bytes);
        host.RecordCalls(false); // the log is the host's memory, not the reader's
        const std::size_t before = gInUse;
        gPeak = before;
        auto settings = std::make_unique<CINIFile>(host);

        ASSERT_TRUE(settings->ReadINIFile(std::u16string(kPath)));

        const std::size_t peak = gPeak - before;
        // What the table held is what it gives back when it goes.
        const std::size_t withSettings = gInUse;
        settings.reset();
        const std::size_t kept = withSettings - gInUse;
        // The text in UTF-16, a few dozen bytes an entry (its place in the
        // table and in the index), and a little besides.
        EXPECT_LE(kept, 2 * c.liveUnits + 32 * c.entries + 128 * 1024U) << "kept " << kept;
        EXPECT_LE(kept, 2 * c.liveUnits + 64 * c.entries + kMiB) << "kept " << kept;
        if (c.shortLines) {
            EXPECT_LE(kept, 3 * c.bytes.size()) << "kept " << kept;
        }
        // The load holds a piece of the file, or the bytes and the text of
        // one long line, on top of what it keeps: never a reservation made
        // from the whole file.
        EXPECT_LE(peak, kept + 4 * kMiB + 3 * c.longestLine) << "peak " << peak;
        EXPECT_LE(peak, 4 * c.bytes.size() + 16 * kMiB) << "peak " << peak;
    }
}

// Memory runs out at each allocation of a small load in turn, wherever it
// falls: in the reader, in its table, or in the host while the file is open,
// read or closed. No failure may end the program: each failed load yields
// false and leaves the file closed, and the next load, memory being there,
// gives every entry.
TEST(SettingsMemoryTest, EveryAllocationOfALoadMayFail) {
    const std::string hand(300, 'h');
    CFakeHost host;
    host.RecordCalls(false);
    host.AddFile(kPath, "[KIRVA]\r\nArrow = arrow.cur\r\nwait=busy.ani\r\nHand=" + hand + "\r\n");
    const std::u16string path(kPath);
    int failures = 0;
    for (long failAt = 0;; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt));
        CINIFile settings{host};
        gFailingAllocation = gAllocations + failAt;
        gCounting = true;
        const bool loaded = settings.ReadINIFile(path);
        gCounting = false;
        gFailingAllocation = -1;
        EXPECT_EQ(host.OpenFileCount(), 0);
        if (loaded) {
            break; // the load needs fewer allocations than this
        }
        ++failures;
        ASSERT_TRUE(settings.ReadINIFile(path));
        EXPECT_EQ(settings.Value(u"arrow"), u"arrow.cur");
        EXPECT_EQ(settings.Value(u"Wait"), u"busy.ani");
        EXPECT_EQ(testing::Utf8(settings.Value(u"HAND")), hand);
    }
    // The open file, the path and the line it holds, the buffer, an entry.
    EXPECT_GE(failures, 5);
}

// Memory runs out again and again, at every 9th allocation of a load: each
// failed load yields false and leaves only whole entries, each key with its
// value from the first file or from a line of the second; and loading the
// second file once more, memory being there now, gives every entry as if
// nothing had failed. The expected values come from the keys and values the
// test writes.
TEST(SettingsMemoryTest, LoadThatRunsOutOfMemoryLeavesWholeEntries) {
    constexpr int kLines = 1200;
    constexpr long kAllocationsBetweenFailures = 9;
    const std::u16string firstPath = u"C:\\Tool\\data\\first.ini";
    std::string first;
    std::map<std::string, std::vector<std::string>> values; // every value a key may have, by the key in capitals
    for (int i = 0; i < 300; ++i) {
        const std::string value = "first" + std::to_string(i);
        first += "key" + std::to_string(i) + "=" + value + "\r\n";
        values["KEY" + std::to_string(i)].push_back(value);
    }
    std::map<std::string, std::string> model; // after both loads
    for (const auto& [key, written] : values) {
        model[key] = written.back();
    }
    // Every third line writes an earlier key again, in capitals; values of up
    // to 599 characters, so that entries come and go in every length.
    std::string second;
    for (int i = 0; i < kLines; ++i) {
        const int number = i % 3 == 2 ? i / 4 : i;
        const std::string key = "KEY" + std::to_string(number);
        const std::string value(static_cast<std::size_t>(i % 600), static_cast<char>('a' + i % 26));
        second += (i % 3 == 2 ? key : "key" + std::to_string(number)) + " = " + value + "\r\n";
        std::vector<std::string>& written = values[key];
        if (written.empty()) {
            written.emplace_back(); // not found before its first line is stored
        }
        written.push_back(value);
        model[key] = value;
    }
    CFakeHost host;
    host.RecordCalls(false);
    host.AddFile(firstPath, first);
    host.AddFile(kPath, second);
    int failures = 0;
    for (long failAt = 0;; failAt += kAllocationsBetweenFailures) {
        SCOPED_TRACE("allocation " + std::to_string(failAt));
        CINIFile settings{host};
        ASSERT_TRUE(settings.ReadINIFile(firstPath));
        const std::u16string path(kPath);
        gFailingAllocation = gAllocations + failAt;
        gCounting = true;
        const bool loaded = settings.ReadINIFile(path);
        gCounting = false;
        gFailingAllocation = -1;
        if (loaded) {
            break; // the load needs fewer allocations than this
        }
        ++failures;
        for (const auto& [key, written] : values) {
            const std::string found = testing::Utf8(settings.Value(testing::Utf16(key)));
            ASSERT_NE(std::find(written.begin(), written.end(), found), written.end()) << key << ": " << found;
        }
        ASSERT_TRUE(settings.ReadINIFile(path));
        for (const auto& [key, value] : model) {
            ASSERT_EQ(testing::Utf8(settings.Value(testing::Utf16(key))), value) << key;
        }
    }
    EXPECT_GT(failures, 100);
}

} // namespace
} // namespace kirva
