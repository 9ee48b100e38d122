// What a load costs in memory: the table keeps what its entries need, not
// what the file's shape suggests, and the load itself holds no more than a
// piece of the file besides. A table sized from the file's length or from its
// count of lines or "=" signs fails here. And when memory runs out while an
// entry is stored, the entries stored before it stay as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "settings/CINIFile.h"
#include "settings/CSettingsTable.h"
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
    const struct {
        const char* name;
        std::string bytes;
        std::size_t entries;
        std::size_t liveUnits; // of the keys and values kept
        std::size_t longestLine;
    } cases[] = {
        {"lines of = alone", Repeated("=\r", 4'000'000), 0, 0, 1},
        {"one key again and again", Repeated("a=\r\n", 2'000'000), 1, 1, 2},
        {"a long comment line between two entries", "Arrow=a.cur\r\n" + std::string(kLong, 'c') + "\r\nWait=w.ani", 2,
         5 + 5 + 4 + 5, kLong},
        {"a long line that holds one entry", "Arrow = " + std::string(kLong, 'v'), 1, 5 + kLong, kLong + 8},
        {"many distinct keys", distinct, 100000, distinctUnits, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeHost host;
        host.AddFile(kPath, c.bytes);
        const std::size_t before = gInUse;
        gPeak = before;
        auto settings = std::make_unique<CINIFile>(host);

        ASSERT_TRUE(settings->ReadINIFile(std::u16string(kPath)));

        const std::size_t peak = gPeak - before;
        // What the table held is what it gives back when it goes.
        const std::size_t withSettings = gInUse;
        settings.reset();
        const std::size_t kept = withSettings - gInUse;
        // The text in UTF-16, a few dozen bytes an entry, and a block of text
        // and the index's first slots besides.
        EXPECT_LE(kept, 2 * c.liveUnits + 32 * c.entries + 128 * 1024U) << "kept " << kept;
        // The load holds a piece of the file, or the bytes and the text of
        // one long line, on top of what it keeps: never a reservation made
        // from the whole file.
        EXPECT_LE(peak, kept + 4 * kMiB + 3 * c.longestLine) << "peak " << peak;
    }
}

// Memory runs out again and again, at every 97th allocation of the table,
// while the table is small and while its entries wait in batches: each Store
// that fails leaves its own entry out and every one before it findable with
// its value, and storing it once more, and the rest, gives the table as if
// nothing had failed.
TEST(SettingsMemoryTest, StoreThatRunsOutOfMemoryKeepsEveryEntryBefore) {
    constexpr int kEntries = 80000; // the last ones wait in batches
    constexpr long kAllocationsBetweenFailures = 97;
    // Every tenth entry writes an earlier key again, in capitals; values of
    // up to 599 units, so that entries of every length the table tells apart
    // come and go.
    const auto entryOf = [](int i) {
        const int number = i % 10 == 9 ? i / 2 : i;
        std::u16string key = i % 10 == 9 ? u"KEY" : u"key";
        for (const char c : std::to_string(number)) {
            key += static_cast<char16_t>(c);
        }
        return std::pair{key, std::u16string(static_cast<std::size_t>(i % 600), u'v')};
    };
    const auto folded = [](std::u16string key) {
        for (char16_t& c : key) {
            c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
        }
        return key;
    };
    CSettingsTable table;
    std::unordered_map<std::u16string, std::u16string> model; // by the folded key
    int failures = 0;
    gFailingAllocation = gAllocations + kAllocationsBetweenFailures - 1;
    for (int i = 0; i < kEntries; ++i) {
        const auto [key, value] = entryOf(i);
        gCounting = true; // only the table's own allocations count
        try {
            table.Store(key, value);
            gCounting = false;
        } catch (const std::bad_alloc&) {
            gCounting = false;
            ++failures;
            gFailingAllocation = gAllocations + kAllocationsBetweenFailures - 1;
            if (i % 10 != 9) {
                EXPECT_FALSE(table.Find(key).has_value()) << i;
            }
            // The last hundred entries and one in five hundred before them:
            // a look-up passes over the entries waiting.
            for (int j = 0; j < i; ++j) {
                if (j + 100 < i && j % 500 != 0) {
                    continue;
                }
                const std::u16string stored = folded(entryOf(j).first);
                const auto found = table.Find(stored);
                ASSERT_TRUE(found.has_value()) << "failed at " << i;
                ASSERT_EQ(*found, model[stored]) << "failed at " << i;
            }
            --i; // stored again, memory being there now
            continue;
        }
        model[folded(key)] = value;
    }
    gFailingAllocation = -1;
    EXPECT_GT(failures, 100);
    table.EndLoad();
    for (const auto& [key, value] : model) {
        const auto found = table.Find(key);
        ASSERT_TRUE(found.has_value());
        ASSERT_EQ(*found, value);
    }
}

} // namespace
} // namespace kirva
