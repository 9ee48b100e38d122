#pragma once

// The settings entries: keys compared without regard to the letter case of A
// to Z, the later spelling kept. Each entry's text (key, then value) is a block
// of its own, exactly as long, so a replaced entry leaves nothing behind; the
// entries lie in a deque, found by an index of (hash, entry number) slots.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kirva {

class CSettingsTable {
public:
    // Stores value under key (not empty), replacing an entry of the same key
    // along with its spelling. Throws only for a lack of memory, and then
    // with every entry as it was.
    void Store(std::u16string_view key, std::u16string_view value);

    // The same for an entry whose text is already laid out: keyLength units
    // of key, then valueLength of value. The table keeps text as it is.
    void Store(std::unique_ptr<char16_t[]> text, std::size_t keyLength, std::size_t valueLength);

    // After a load: the index down to the size that its entries need.
    void Fit() noexcept;

    // The value stored under key, letter case ignored.
    std::optional<std::u16string_view> Find(std::u16string_view key) const noexcept;

private:
    struct Entry {
        std::unique_ptr<char16_t[]> text;
        std::uint32_t keyLength = 0;
        std::uint32_t valueLength = 0;
        std::u16string_view Key() const noexcept { return {text.get(), keyLength}; }
    };

    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0; // the entry's number + 1; 0 marks a free slot
    };

    static std::uint32_t Hash(std::u16string_view key) noexcept;
    // The slot of key's entry, or the free slot where it belongs; needs slots.
    std::size_t Probe(std::uint32_t hash, std::u16string_view key) const noexcept;
    // Puts an entry's text into the slot a probe for its key ended at.
    void Put(std::unique_ptr<char16_t[]> text, std::size_t keyLength, std::size_t valueLength, std::uint32_t hash,
             std::size_t slot);
    void Rehash(std::size_t slotCount);

    std::deque<Entry> mEntries;
    std::vector<Slot> mSlots;
};

} // namespace kirva
