#pragma once

// The table of settings entries: keys compared without regard to the letter
// case of A to Z, one value per key, the later spelling of a key kept.
//
// What it holds follows the entries it keeps, not the file they came from:
// their text (CSettingsText), a handle a slot in the index (CSettingsIndex),
// and what replaced entries leave behind only until it outweighs the rest.
//
// Once the index has outgrown the processor's caches, nearly every slot read
// on its own is a wait for memory. From then on entries reach the index in
// batches, in the order of their places there, so that a batch passes over
// the index from one end to the other instead of reading a slot here and one
// there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/CSettingsIndex.h"
#include "settings/CSettingsText.h"

namespace kirva {

class CSettingsTable {
public:
    CSettingsTable() = default;
    CSettingsTable(const CSettingsTable&) = delete;
    CSettingsTable& operator=(const CSettingsTable&) = delete;

    // Stores value under key, replacing an entry of the same key (letter case
    // ignored) along with its spelling. key is not empty. Throws only for a
    // lack of memory (or for more entries than handles tell apart), and then
    // before the entry is taken in; every entry stored before stays as it was.
    void Store(std::u16string_view key, std::u16string_view value);

    // Stores key and value, views into text (room for capacity units), as
    // Store does, keeping text as the entry's own rather than copying it: for
    // the entry of a long line, decoded on its own.
    void Store(TextBuffer text, std::size_t capacity, std::u16string_view key, std::u16string_view value);

    // After a load: puts the entries still waiting into the index and gives
    // back what the load no longer needs.
    void EndLoad() noexcept;

    // The value stored under key, letter case ignored, whether its entry has
    // reached the index yet or not.
    std::optional<std::u16string_view> Find(std::u16string_view key) const noexcept;

private:
    using Handle = CSettingsText::Handle;

    // An entry whose text is in but that has not reached the index yet: the
    // top bits of its hash that the index reads, and below them how far its
    // handle is from that of the first entry waiting. The entries waiting
    // are the last ones stored, so their text lies together at the end.
    using WaitingEntry = std::uint64_t;
    static constexpr unsigned kOffsetBits = 64U - CSettingsIndex::kHashBitsRead;

    static std::uint64_t Hash(std::u16string_view key) noexcept;
    static bool SameKey(std::u16string_view a, std::u16string_view b) noexcept;
    template <typename AddEntry>
    void Store(std::u16string_view key, std::u16string_view value, AddEntry&& addEntry);
    template <typename AddEntry>
    void StoreNow(std::uint64_t hash, std::u16string_view key, std::u16string_view value, AddEntry& addEntry);
    bool BatchIsFull(std::size_t units) const noexcept;
    void MakeRoomToWait();
    void IndexWaiting();
    Handle HandleOf(WaitingEntry entry) const noexcept;
    void Index(WaitingEntry entry);
    void Compact() noexcept;

    CSettingsText mText;
    CSettingsIndex mIndex;
    std::vector<WaitingEntry> mWaiting; // those of one key in the order they were stored
    Handle mFirstWaiting = 0;
    std::size_t mWaitingUnits = 0;     // of their keys and values
    std::vector<WaitingEntry> mSorted; // room to sort mWaiting into, as large
};

} // namespace kirva
