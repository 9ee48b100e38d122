#pragma once

// The table of settings entries: keys compared without regard to the letter
// case of A to Z, one value per key, the later spelling of a key kept.
//
// Entries allocate nothing of their own. Their key and value text lies,
// key then value, in one text buffer that the table owns, and an index of
// (hash, entry) slots finds them. Settings text is decoded straight into the
// end of that buffer; storing an entry moves its key and value down to the
// end of the text kept so far, so the buffer holds the entries' text and not
// the whole decoded file. The text that replaced entries leave behind is
// reused where the new text fits and dropped when the buffer is rebuilt.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/MSettingsLines.h"

namespace kirva {

class CSettingsTable {
public:
    CSettingsTable() = default;
    CSettingsTable(const CSettingsTable&) = delete;
    CSettingsTable& operator=(const CSettingsTable&) = delete;

    // Makes room, before a load, for maxEntries more entries and for the text
    // of maxChars decoded characters, so that the load itself neither moves
    // the text nor grows the index. A lack of memory throws here, before
    // anything has changed.
    void Reserve(std::size_t maxChars, std::size_t maxEntries);

    // The buffer to append the text of the next run to. Any text after the
    // kept text, left by a run that failed, is dropped first.
    std::u16string& BeginRun() noexcept;

    // Stores value under key, replacing an entry of the same key (letter case
    // ignored) along with its spelling. key and value are views into the text
    // appended since BeginRun, key before value, and each entry stored from a
    // run lies after the one stored before it. Throws only for a lack of memory,
    // and then before anything has changed.
    void Store(std::u16string_view key, std::u16string_view value);

    // Stores the entries of a run in order, as Store does each. The index
    // slots of the next few keys are fetched while one is stored, since with
    // many keys nearly every key's slot is a cache miss.
    void StoreAll(std::span<const SettingsEntry> entries);

    // Drops the rest of the run's text.
    void EndRun() noexcept;

    // The value stored under key, letter case ignored.
    std::optional<std::u16string_view> Find(std::u16string_view key) const noexcept;

    // How much text the entries take up, with what replaced entries left
    // behind: the table's storage beside its index.
    std::size_t TextLength() const noexcept { return mKept; }

private:
    struct Entry {
        std::size_t offset;      // of the key in mText; the value follows it
        std::uint32_t keyLength; // at least 1
        std::uint32_t valueLength;
    };
    struct Slot {
        std::uint32_t hash;
        std::uint32_t entry; // index + 1; 0 marks a free slot
    };
    struct FreeSlots {
        void operator()(Slot* slots) const noexcept { std::free(slots); }
    };

    static std::uint32_t Hash(std::u16string_view key) noexcept;
    void Store(std::u16string_view key, std::u16string_view value, std::uint32_t hash);
    static bool SameKey(std::u16string_view a, std::u16string_view b) noexcept;
    std::u16string_view KeyOf(const Entry& entry) const noexcept;
    std::size_t HomeSlot(std::uint32_t hash) const noexcept;
    // The slot that holds key, or the free slot where it belongs.
    std::size_t FindSlot(std::uint32_t hash, std::u16string_view key) const noexcept;
    void ReserveEntries(std::size_t maxEntries);
    void Rehash(std::size_t slotCount);
    // Rebuilds the text with the live entries only, with room for extraChars.
    void Compact(std::size_t extraChars);
    // Places key and value, views into the run text, at the end of the kept text.
    std::size_t Append(std::u16string_view key, std::u16string_view value) noexcept;

    std::u16string mText;
    std::size_t mKept = 0;      // length of the text that entries may use
    std::size_t mLiveChars = 0; // the text that entries do use
    std::vector<Entry> mEntries;
    std::unique_ptr<Slot[], FreeSlots> mSlots;
    std::size_t mSlotCount = 0;
};

} // namespace kirva
