#pragma once

// Where the settings table keeps the text of its entries: key then value, in
// blocks of a fixed size, so that the text grows a block at a time and is
// never copied to grow. An entry is found by a 32-bit handle, its block and
// its place there.
//
// A short entry (a key of up to 127 and a value of up to 255 code units) lies
// whole in a block behind one unit that holds both lengths, a medium one (up
// to 510 units of key and value) behind two. A longer one has a text of its
// own, exactly as long as it is, and the block holds only a pointer to it.
// The place an entry leaves when it is replaced or removed stays unused until
// Compact moves the entries behind it down over it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kirva {

// Text room from the C heap, so that what a long entry does not use can be
// given back with realloc, in place, rather than by a copy.
struct FreeText {
    void operator()(char16_t* text) const noexcept { std::free(text); }
};
using TextBuffer = std::unique_ptr<char16_t[], FreeText>;

// Room for units code units. Throws std::bad_alloc when there is none.
TextBuffer NewText(std::size_t units);

class CSettingsText {
public:
    using Handle = std::uint32_t;

    struct Entry {
        std::u16string_view key;
        std::u16string_view value;
    };

    CSettingsText() = default;
    CSettingsText(const CSettingsText&) = delete;
    CSettingsText& operator=(const CSettingsText&) = delete;

    // Copies an entry in. key is not empty. Throws only for a lack of memory
    // (or for more text than handles can reach), and then before anything
    // has changed.
    Handle Add(std::u16string_view key, std::u16string_view value);

    // Takes over text, room for capacity units that holds key and value
    // (views into it, key first), as the text of an entry, so that a huge
    // value stays where it was decoded. The room it does not use is given
    // back by TrimAdopted.
    Handle Adopt(TextBuffer text, std::size_t capacity, std::u16string_view key, std::u16string_view value);

    // Writes key and value over the entry of handle when they fit in its
    // place; false, and nothing changed, when they do not.
    bool ReplaceInPlace(Handle handle, std::u16string_view key, std::u16string_view value) noexcept;

    // Gives up the entry of handle; its place becomes unused.
    void Remove(Handle handle) noexcept;

    Entry At(Handle handle) const noexcept;

    // Gives the adopted texts back the room at their ends that they do not
    // use, as far as memory allows.
    void TrimAdopted() noexcept;

    // Moves every entry down over the unused places and frees the blocks that
    // become empty. moved(oldHandle, newHandle, key) is called for each entry
    // that moves, in the order of the blocks. Allocates nothing.
    template <typename OnMoved>
    void Compact(OnMoved&& moved) noexcept;

    // Code units in the blocks that entries use, and that nothing uses any
    // more (replaced entries and the unused ends of blocks).
    std::size_t LiveUnits() const noexcept { return mLiveUnits; }
    std::size_t UnusedUnits() const noexcept { return mUnusedUnits; }

private:
    static constexpr unsigned kOffsetBits = 15;
    static constexpr std::size_t kBlockUnits = std::size_t{1} << kOffsetBits;
    static constexpr std::size_t kMaxBlocks = std::size_t{1} << (32U - kOffsetBits);

    struct LongEntry {
        TextBuffer text;
        std::size_t capacity = 0;
        std::size_t start = 0; // of the key in text; the value follows it
        std::size_t keyLength = 0;
        std::size_t valueLength = 0;
        std::size_t index = 0; // in mLongEntries
        bool untrimmed = false;
    };

    // The unit in front of an entry. Its top bit set: a short entry, the key
    // length in the next seven bits and the value length in the low eight.
    // Its top two bits 01: a medium entry, the key length in the low fourteen
    // bits and the value length in the next unit. Zero: a long entry, whose
    // pointer follows in the next units. Anything else: that many units that
    // nothing uses, fewer than 0x4000, as no entry in a block is that long.
    static constexpr char16_t kShortEntryFlag = 0x8000;
    static constexpr char16_t kTopTwoBits = 0xC000;
    static constexpr char16_t kMediumEntryMark = 0x4000;
    static constexpr char16_t kMediumKeyBits = 0x3FFF;
    static constexpr char16_t kLongEntryMark = 0x0000;
    static constexpr std::size_t kMaxShortKey = 0x7F;
    static constexpr std::size_t kMaxShortValue = 0xFF;
    // The most units a medium entry takes, its two units of lengths
    // included: so what a block leaves unused at its end, less than one
    // entry, comes to at most 16 bytes for each of the entries in the block.
    static constexpr std::size_t kMaxMediumUnits = 512;
    static constexpr std::size_t kPointerUnits = sizeof(void*) / sizeof(char16_t);
    static constexpr std::size_t kLongEntryUnits = 1 + kPointerUnits;
    static_assert(kMaxMediumUnits < kMediumEntryMark && kLongEntryUnits < kMediumEntryMark);

    static bool IsShort(std::u16string_view key, std::u16string_view value) noexcept {
        return key.size() <= kMaxShortKey && value.size() <= kMaxShortValue;
    }
    // Whether the entry lies whole in a block, short or medium.
    static bool InBlock(std::u16string_view key, std::u16string_view value) noexcept {
        return IsShort(key, value) || key.size() + value.size() <= kMaxMediumUnits - 2;
    }
    // The units an entry takes in a block, the lengths in front included.
    static std::size_t BlockUnits(std::u16string_view key, std::u16string_view value) noexcept {
        return (IsShort(key, value) ? 1 : 2) + key.size() + value.size();
    }
    static bool IsShortHead(char16_t head) noexcept { return (head & kShortEntryFlag) != 0; }
    static bool IsMediumHead(char16_t head) noexcept { return (head & kTopTwoBits) == kMediumEntryMark; }
    static bool IsUnusedHead(char16_t head) noexcept {
        return !IsShortHead(head) && !IsMediumHead(head) && head != kLongEntryMark;
    }
    static std::size_t UnitsAt(const char16_t* place) noexcept;
    static LongEntry* LongEntryAt(const char16_t* place) noexcept;
    char16_t* PlaceOf(Handle handle) const noexcept {
        return mBlocks[handle >> kOffsetBits].get() + (handle & (kBlockUnits - 1));
    }
    // Room for units more at the end of the last block, a new block if need be.
    Handle MakeRoom(std::size_t units);
    Handle AddLong(std::unique_ptr<LongEntry> entry);
    void RemoveLong(LongEntry* entry) noexcept;
    // Writes an entry that lies whole in a block, its lengths in front.
    static void WriteInBlock(char16_t* place, std::u16string_view key, std::u16string_view value) noexcept;
    static void MarkUnused(char16_t* place, std::size_t units) noexcept;

    std::vector<std::unique_ptr<char16_t[]>> mBlocks;
    std::size_t mLastBlockUsed = 0; // units of the last block in use or marked unused
    std::size_t mLiveUnits = 0;
    std::size_t mUnusedUnits = 0;
    std::vector<std::unique_ptr<LongEntry>> mLongEntries;
    std::vector<LongEntry*> mUntrimmed; // adopted entries not yet trimmed
};

template <typename OnMoved>
void CSettingsText::Compact(OnMoved&& moved) noexcept {
    std::size_t toBlock = 0;
    std::size_t toUnit = 0;
    mUnusedUnits = 0;
    for (std::size_t block = 0; block < mBlocks.size(); ++block) {
        const std::size_t end = block + 1 == mBlocks.size() ? mLastBlockUsed : kBlockUnits;
        std::size_t unit = 0;
        while (unit < end) {
            const char16_t* const from = mBlocks[block].get() + unit;
            const std::size_t units = UnitsAt(from);
            const bool used = !IsUnusedHead(*from);
            if (used) {
                if (kBlockUnits - toUnit < units) {
                    // What is left of this block is too small: it stays unused.
                    MarkUnused(mBlocks[toBlock].get() + toUnit, kBlockUnits - toUnit);
                    mUnusedUnits += kBlockUnits - toUnit;
                    ++toBlock;
                    toUnit = 0;
                }
                const auto oldHandle = static_cast<Handle>(block << kOffsetBits | unit);
                const auto newHandle = static_cast<Handle>(toBlock << kOffsetBits | toUnit);
                if (newHandle != oldHandle) {
                    char16_t* const to = mBlocks[toBlock].get() + toUnit;
                    std::char_traits<char16_t>::move(to, from, units);
                    moved(oldHandle, newHandle, At(newHandle).key);
                }
                toUnit += units;
            }
            unit += units;
        }
    }
    // The blocks after the last one written to are empty now.
    mBlocks.resize(toBlock == 0 && toUnit == 0 ? 0 : toBlock + 1);
    mLastBlockUsed = toUnit;
}

} // namespace kirva
