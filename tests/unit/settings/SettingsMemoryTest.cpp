// What a load costs in memory: the table keeps what its entries need, not
// what the file's shape suggests, and the load itself holds no more than a
// piece of the file besides. A table sized from the file's length or from its
// count of lines or "=" signs fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "settings/CINIFile.h"
#include "tests/fake/CFakeHost.h"

namespace {

// Every allocation of this test program is counted: the bytes in use and the
// most in use at once since the last reset.
std::atomic<std::size_t> gInUse{0};
std::atomic<std::size_t> gPeak{0};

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

} // namespace
} // namespace kirva
