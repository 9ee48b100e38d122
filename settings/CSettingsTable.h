#pragma once

// The table of settings entries: keys compared without regard to the letter
// case of A to Z, one value per key, the later spelling of a key kept.
//
// What it holds follows the entries it keeps, not the file they came from:
// their text (CSettingsText), a handle a slot in the index (CSettingsIndex),
// and what replaced entries leave behind only until it outweighs the rest.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
    // lack of memory, and then before anything has changed.
    void Store(std::u16string_view key, std::u16string_view value);

    // Stores key and value, views into text (room for capacity units), as
    // Store does, keeping text as the entry's own rather than copying it: for
    // the entry of a long line, decoded on its own.
    void Store(TextBuffer text, std::size_t capacity, std::u16string_view key, std::u16string_view value);

    // After a load: gives back what the load no longer needs.
    void EndLoad() noexcept;

    // The value stored under key, letter case ignored.
    std::optional<std::u16string_view> Find(std::u16string_view key) const noexcept;

private:
    using Handle = CSettingsText::Handle;

    static std::uint64_t Hash(std::u16string_view key) noexcept;
    static bool SameKey(std::u16string_view a, std::u16string_view b) noexcept;
    template <typename AddEntry>
    void Store(std::u16string_view key, std::u16string_view value, AddEntry&& addEntry);
    void Compact() noexcept;

    CSettingsText mText;
    CSettingsIndex mIndex;
};

} // namespace kirva
