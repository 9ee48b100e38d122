/*
 * Key and value are copied into the last block, or, when too long for one, kept in a text of their
 * own that the block points to. Add and Adopt reserve units with MakeRoom, whose handle the other
 * methods turn back into a place. The first unit there tells how to read what follows and how far
 * the next place is, so every unit behind a block's start must belong to an entry or to a marked
 * gap. The live and unused counts move together with those marks.
 */
#include "settings/CSettingsText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

namespace kirva {

namespace {

// An adopted text keeps up to this many units in front of its key (the spaces
// and "=" of its line, or the key's old place) rather than move a huge value
// down over them.
constexpr std::size_t kMaxLead = 16;

// A long entry's pointer as the units of a block hold it.
using PointerUnits = std::array<char16_t, sizeof(void*) / sizeof(char16_t)>;

// Room for one more item, so that the push_back after the changes it follows
// cannot fail. The room grows by half at a time, as push_back's own does:
// growing it by one would copy all the items every time.
template <typename Item>
void MakeRoomForOneMore(std::vector<Item>& items) {
    if (items.size() == items.capacity()) {
        // The 8 lets an empty vector grow at all, since half of nothing is nothing: capacities
        // asked for run 8, 20, 38.
        items.reserve(items.size() + items.size() / 2 + 8);
    }
}

} // namespace

TextBuffer NewText(std::size_t units) {
    // Without this test the byte count could wrap around and malloc would return a block far too
    // small.
    if (units > SIZE_MAX / sizeof(char16_t)) {
        throw std::bad_alloc();
    }
    TextBuffer text(static_cast<char16_t*>(std::malloc(units * sizeof(char16_t))));
    if (!text) {
        throw std::bad_alloc();
    }
    return text;
}

// A key of 4 and a value of 10 give the head 0x840A, so 1 + 4 + 10 = 15 units. With a value of 300
// the head is 0x4004 and the next unit 300, so 2 + 4 + 300 = 306. The head of an unused place is
// its own length.
std::size_t CSettingsText::UnitsAt(const char16_t* place) noexcept {
    const char16_t head = *place;
    if (IsShortHead(head)) {
        return 1 + ((head >> 8U) & kMaxShortKey) + (head & kMaxShortValue);
    }
    if (IsMediumHead(head)) {
        return 2 + static_cast<std::size_t>(head & kMediumKeyBits) + place[1];
    }
    return head == kLongEntryMark ? kLongEntryUnits : head;
}

CSettingsText::LongEntry* CSettingsText::LongEntryAt(const char16_t* place) noexcept {
    PointerUnits units{};
    // The pointer starts at any unit of a block, perhaps not aligned for a pointer, so it is
    // copied out rather than read in place.
    std::copy_n(place + 1, kPointerUnits, units.begin());
    return std::bit_cast<LongEntry*>(units);
}

void CSettingsText::WriteInBlock(char16_t* place, std::u16string_view key, std::u16string_view value) noexcept {
    if (IsShort(key, value)) {
        *place++ = static_cast<char16_t>(kShortEntryFlag | key.size() << 8U | value.size());
    } else {
        *place++ = static_cast<char16_t>(kMediumEntryMark | key.size());
        *place++ = static_cast<char16_t>(value.size());
    }
    std::char_traits<char16_t>::copy(place, key.data(), key.size());
    std::char_traits<char16_t>::copy(place + key.size(), value.data(), value.size());
}

void CSettingsText::MarkUnused(char16_t* place, std::size_t units) noexcept {
    // With no units left, place may lie just past the block or on the next entry's head, so
    // nothing may be written.
    if (units > 0) {
        place[0] = static_cast<char16_t>(units);
    }
}

CSettingsText::Handle CSettingsText::MakeRoom(std::size_t units) {
    if (mBlocks.empty() || kBlockUnits - mLastBlockUsed < units) {
        if (mBlocks.size() == kMaxBlocks) {
            throw std::length_error("too much settings text");
        }
        // Both allocations come before the old block's end is marked and counted; if either
        // throws, the counts and blocks still agree.
        MakeRoomForOneMore(mBlocks);
        auto block = std::make_unique_for_overwrite<char16_t[]>(kBlockUnits);
        if (!mBlocks.empty()) {
            MarkUnused(mBlocks.back().get() + mLastBlockUsed, kBlockUnits - mLastBlockUsed);
            mUnusedUnits += kBlockUnits - mLastBlockUsed;
        }
        mBlocks.push_back(std::move(block));
        mLastBlockUsed = 0;
    }
    // Block 2 with 100 units used gives 2 * 32768 + 100 = 65636.
    const auto handle = static_cast<Handle>((mBlocks.size() - 1) << kOffsetBits | mLastBlockUsed);
    mLastBlockUsed += units;
    mLiveUnits += units;
    return handle;
}

CSettingsText::Handle CSettingsText::Add(std::u16string_view key, std::u16string_view value) {
    if (InBlock(key, value)) {
        const Handle handle = MakeRoom(BlockUnits(key, value));
        WriteInBlock(PlaceOf(handle), key, value);
        return handle;
    }
    auto entry = std::make_unique<LongEntry>();
    entry->capacity = key.size() + value.size();
    entry->text = NewText(entry->capacity);
    std::char_traits<char16_t>::copy(entry->text.get(), key.data(), key.size());
    std::char_traits<char16_t>::copy(entry->text.get() + key.size(), value.data(), value.size());
    entry->keyLength = key.size();
    entry->valueLength = value.size();
    return AddLong(std::move(entry));
}

CSettingsText::Handle CSettingsText::Adopt(TextBuffer text, std::size_t capacity, std::u16string_view key,
                                           std::u16string_view value) {
    // The views still point into text, which lives until Add has copied them.
    if (InBlock(key, value)) {
        return Add(key, value);
    }
    // Key and value are put side by side by moving the shorter of the two.
    char16_t* const units = text.get();
    const auto keyAt = static_cast<std::size_t>(key.data() - units);
    const auto valueAt = static_cast<std::size_t>(value.data() - units);
    std::size_t start = keyAt;
    if (value.size() >= key.size()) {
        // For "ab=" and a long value, the key moves from 0 to 1, over the "=", and the value stays
        // at 3. The ranges can overlap, hence move and not copy.
        start = valueAt - key.size();
        std::char_traits<char16_t>::move(units + start, units + keyAt, key.size());
    } else {
        std::char_traits<char16_t>::move(units + keyAt + key.size(), units + valueAt, value.size());
    }
    if (start > kMaxLead) {
        std::char_traits<char16_t>::move(units, units + start, key.size() + value.size());
        start = 0;
    }
    auto entry = std::make_unique<LongEntry>();
    entry->text = std::move(text);
    entry->capacity = capacity;
    entry->start = start;
    entry->keyLength = key.size();
    entry->valueLength = value.size();
    entry->untrimmed = true;
    // Reserved before AddLong, because a failure after it would leave a stored entry that
    // TrimAdopted never sees.
    MakeRoomForOneMore(mUntrimmed);
    LongEntry* const adopted = entry.get();
    const Handle handle = AddLong(std::move(entry));
    mUntrimmed.push_back(adopted);
    return handle;
}

// Both rooms are secured before the pointer is written, so a throw leaves no place pointing to a
// freed entry.
CSettingsText::Handle CSettingsText::AddLong(std::unique_ptr<LongEntry> entry) {
    MakeRoomForOneMore(mLongEntries);
    const Handle handle = MakeRoom(kLongEntryUnits);
    char16_t* const place = PlaceOf(handle);
    place[0] = kLongEntryMark;
    const auto units = std::bit_cast<PointerUnits>(entry.get());
    std::copy_n(units.begin(), kPointerUnits, place + 1);
    entry->index = mLongEntries.size();
    mLongEntries.push_back(std::move(entry));
    return handle;
}

void CSettingsText::RemoveLong(LongEntry* entry) noexcept {
    if (entry->untrimmed) {
        mUntrimmed.erase(std::find(mUntrimmed.begin(), mUntrimmed.end(), entry));
    }
    // The last long entry takes the place of the one removed.
    const std::size_t index = entry->index;
    // Only the owning pointers swap; the LongEntry objects stay put, so the addresses held in
    // blocks and in mUntrimmed remain valid. The moved entry needs its new index for its own
    // removal later.
    std::swap(mLongEntries[index], mLongEntries.back());
    mLongEntries[index]->index = index;
    mLongEntries.pop_back();
}

bool CSettingsText::ReplaceInPlace(Handle handle, std::u16string_view key, std::u16string_view value) noexcept {
    char16_t* const place = PlaceOf(handle);
    // A long entry is refused even for a short new text, as its place holds a pointer to an owned
    // text that must be released through Remove.
    if (*place == kLongEntryMark || !InBlock(key, value)) {
        return false;
    }
    const std::size_t oldUnits = UnitsAt(place);
    const std::size_t newUnits = BlockUnits(key, value);
    if (newUnits > oldUnits) {
        return false;
    }
    WriteInBlock(place, key, value);
    // Going from 15 units to 11 leaves a gap of 4. The entry's place is then 11 units, so writing
    // the longer text again returns false.
    MarkUnused(place + newUnits, oldUnits - newUnits);
    mLiveUnits -= oldUnits - newUnits;
    mUnusedUnits += oldUnits - newUnits;
    return true;
}

void CSettingsText::Remove(Handle handle) noexcept {
    char16_t* const place = PlaceOf(handle);
    const std::size_t units = UnitsAt(place);
    if (*place == kLongEntryMark) {
        // The pointer has to be read while the head still marks a long entry, before the place
        // becomes a gap.
        RemoveLong(LongEntryAt(place));
    }
    MarkUnused(place, units);
    mLiveUnits -= units;
    mUnusedUnits += units;
}

// The handle must belong to a live entry: a gap's head would be taken for a long entry. The views
// point into the stored text and end with it, but adding entries leaves them valid, since blocks
// themselves do not move when mBlocks grows.
CSettingsText::Entry CSettingsText::At(Handle handle) const noexcept {
    const char16_t* const place = PlaceOf(handle);
    if (IsShortHead(*place)) {
        const std::size_t keyLength = (*place >> 8U) & kMaxShortKey;
        return {{place + 1, keyLength}, {place + 1 + keyLength, static_cast<std::size_t>(*place & kMaxShortValue)}};
    }
    if (IsMediumHead(*place)) {
        const auto keyLength = static_cast<std::size_t>(*place & kMediumKeyBits);
        return {{place + 2, keyLength}, {place + 2 + keyLength, std::size_t{place[1]}}};
    }
    const LongEntry* const entry = LongEntryAt(place);
    const char16_t* const key = entry->text.get() + entry->start;
    return {{key, entry->keyLength}, {key + entry->keyLength, entry->valueLength}};
}

void CSettingsText::TrimAdopted() noexcept {
    while (!mUntrimmed.empty()) {
        LongEntry* const entry = mUntrimmed.back();
        // The units in front of the key count as used, because realloc can only cut the end.
        const std::size_t used = entry->start + entry->keyLength + entry->valueLength;
        if (used < entry->capacity) {
            // A smaller block stays where it is; should realloc fail, the
            // text keeps its room.
            void* const shrunk = std::realloc(entry->text.get(), used * sizeof(char16_t));
            if (shrunk != nullptr) {
                // realloc has already disposed of the old block, so ownership is dropped first;
                // reset alone would free it a second time.
                static_cast<void>(entry->text.release());
                entry->text.reset(static_cast<char16_t*>(shrunk));
                entry->capacity = used;
            }
        }
        // Cleared together with leaving the list, as RemoveLong searches mUntrimmed for each entry
        // that has the flag set.
        entry->untrimmed = false;
        mUntrimmed.pop_back();
    }
}

} // namespace kirva
