#include "settings/CSettingsTable.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace kirva {

namespace {

// The index grows by half when it would be more than 7/8 full, so that it is
// 7/12 to 7/8 full: 9.1 to 13.7 bytes an entry, and probes end after a few slots.
constexpr std::size_t kFirstSlots = 16;
constexpr std::size_t kMaxFillNumerator = 7;
constexpr std::size_t kMaxFillDenominator = 8;

// Keys fold the letters A to Z only. Other scripts, full-width letters and the
// two kana kinds stay as they are: the settings file is written by hand with
// ASCII role names, and a wider folding would make keys equal that a reader of
// the file sees as different.
constexpr char16_t FoldLetter(char16_t c) noexcept {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool SameKey(std::u16string_view a, std::u16string_view b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return FoldLetter(x) == FoldLetter(y); });
}

std::size_t HomeSlot(std::uint32_t hash, std::size_t slotCount) noexcept {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * slotCount) >> 32U);
}

} // namespace

std::uint32_t CSettingsTable::Hash(std::u16string_view key) noexcept {
    // FNV-1a over the folded units, mixed so that the high bits (the home slot) depend on all.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char16_t c : key) {
        hash = (hash ^ FoldLetter(c)) * 1099511628211ULL;
    }
    hash = (hash ^ (hash >> 33U)) * 0xFF51AFD7ED558CCDULL;
    return static_cast<std::uint32_t>((hash ^ (hash >> 33U)) >> 32U);
}

std::size_t CSettingsTable::Probe(std::uint32_t hash, std::u16string_view key) const noexcept {
    for (std::size_t slot = HomeSlot(hash, mSlots.size());; slot = slot + 1 == mSlots.size() ? 0 : slot + 1) {
        const Slot& at = mSlots[slot];
        if (at.entry == 0 || (at.hash == hash && SameKey(mEntries[at.entry - 1].Key(), key))) {
            return slot;
        }
    }
}

void CSettingsTable::Store(std::u16string_view key, std::u16string_view value) {
    const std::uint32_t hash = Hash(key);
    const std::size_t slot = mSlots.empty() ? 0 : Probe(hash, key);
    const std::size_t units = key.size() + value.size();
    Entry* const found = mSlots.empty() || mSlots[slot].entry == 0 ? nullptr : &mEntries[mSlots[slot].entry - 1];
    std::unique_ptr<char16_t[]> text;
    if (found == nullptr || found->keyLength + std::size_t{found->valueLength} != units) {
        text = std::make_unique_for_overwrite<char16_t[]>(units);
    }
    // As long as before (a key written again with a value of the same
    // length), the text is written over in place.
    char16_t* const to = text ? text.get() : found->text.get();
    std::char_traits<char16_t>::copy(to, key.data(), key.size());
    std::char_traits<char16_t>::copy(to + key.size(), value.data(), value.size());
    Put(text ? std::move(text) : std::move(found->text), key.size(), value.size(), hash, slot);
}

void CSettingsTable::Store(std::unique_ptr<char16_t[]> text, std::size_t keyLength, std::size_t valueLength) {
    const std::uint32_t hash = Hash({text.get(), keyLength});
    const std::size_t slot = mSlots.empty() ? 0 : Probe(hash, {text.get(), keyLength});
    Put(std::move(text), keyLength, valueLength, hash, slot);
}

void CSettingsTable::Put(std::unique_ptr<char16_t[]> text, std::size_t keyLength, std::size_t valueLength,
                         std::uint32_t hash, std::size_t slot) {
    // A file's length fits in 31 bits, and so does every line of it.
    constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max() - 1;
    if (keyLength > kMax || valueLength > kMax) {
        throw std::length_error("too much settings text");
    }
    Entry entry{std::move(text), static_cast<std::uint32_t>(keyLength), static_cast<std::uint32_t>(valueLength)};
    if (!mSlots.empty() && mSlots[slot].entry != 0) {
        mEntries[mSlots[slot].entry - 1] = std::move(entry);
        return;
    }
    if (mEntries.size() >= kMax) {
        throw std::length_error("too many settings entries");
    }
    if ((mEntries.size() + 1) * kMaxFillDenominator > mSlots.size() * kMaxFillNumerator) {
        Rehash(mSlots.empty() ? kFirstSlots : mSlots.size() + mSlots.size() / 2);
        slot = Probe(hash, entry.Key());
    }
    // Taken in before its slot is filled: should the deque fail to grow, the
    // index still holds only the entries there are.
    mEntries.push_back(std::move(entry));
    mSlots[slot] = {hash, static_cast<std::uint32_t>(mEntries.size())};
}

void CSettingsTable::Fit() noexcept {
    const std::size_t fitting = std::max(kFirstSlots, mEntries.size() * kMaxFillDenominator / kMaxFillNumerator + 1);
    try {
        if (fitting < mSlots.size()) {
            Rehash(fitting);
        }
    } catch (...) { // NOLINT(bugprone-empty-catch): without the memory, the index stays as large as it is
    }
}

void CSettingsTable::Rehash(std::size_t slotCount) {
    std::vector<Slot> grown(slotCount);
    // The hash kept in each slot places it anew without a key being read.
    for (const Slot& slot : mSlots) {
        std::size_t to = HomeSlot(slot.hash, grown.size());
        while (slot.entry != 0 && grown[to].entry != 0) {
            to = to + 1 == grown.size() ? 0 : to + 1;
        }
        if (slot.entry != 0) {
            grown[to] = slot;
        }
    }
    mSlots = std::move(grown);
}

std::optional<std::u16string_view> CSettingsTable::Find(std::u16string_view key) const noexcept {
    const std::size_t slot = mSlots.empty() ? 0 : Probe(Hash(key), key);
    if (mSlots.empty() || mSlots[slot].entry == 0) {
        return std::nullopt;
    }
    const Entry& entry = mEntries[mSlots[slot].entry - 1];
    return std::u16string_view(entry.text.get() + entry.keyLength, entry.valueLength);
}

} // namespace kirva
