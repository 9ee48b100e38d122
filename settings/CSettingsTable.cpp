#include "settings/CSettingsTable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace kirva {

namespace {

// The index stays at most two thirds full, so that a search ends after a few
// slots.
constexpr std::size_t kMinSlots = 16;
// Slot numbers come from hash * slot count >> 32, so the count stays below
// 2^32, and entry numbers fit the 32 bits of a slot.
constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint32_t>::max() / 2;

// A value at least this long stays where it was decoded and its key moves up
// to it, so that a huge value is never copied; the few characters between the
// kept text and the key (spaces and "=") are left unused.
constexpr std::size_t kLongValue = 1024;

std::size_t SlotsFor(std::size_t entries) noexcept { return std::max(kMinSlots, entries + entries / 2 + 1); }

// Keys fold the letters A to Z only. Other scripts, full-width letters and the
// two kana kinds stay as they are: the settings file is written by hand with
// ASCII role names, and a wider folding would make keys equal that a reader of
// the file sees as different.
constexpr char16_t FoldLetter(char16_t c) noexcept {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Texts move down, except for the key of a long value, which moves up to it
// and may overlap its old place. Short texts moving down, the usual key and
// value, are copied forward without a call, which is right even where they
// overlap.
void MoveUnits(char16_t* target, std::u16string_view source) noexcept {
    constexpr std::size_t kShort = 32;
    if (source.size() <= kShort && target <= source.data()) {
        for (std::size_t i = 0; i < source.size(); ++i) {
            target[i] = source[i];
        }
    } else if (!source.empty()) {
        std::memmove(target, source.data(), source.size() * sizeof(char16_t));
    }
}

} // namespace

std::uint32_t CSettingsTable::Hash(std::u16string_view key) noexcept {
    // FNV-1a over the folded code units, then mixed so that the high bits,
    // which pick the slot, depend on every unit.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char16_t c : key) {
        hash ^= static_cast<std::uint64_t>(FoldLetter(c));
        hash *= 1099511628211ULL;
    }
    hash ^= hash >> 33U;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33U;
    return static_cast<std::uint32_t>(hash >> 32U);
}

bool CSettingsTable::SameKey(std::u16string_view a, std::u16string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldLetter(a[i]) != FoldLetter(b[i])) {
            return false;
        }
    }
    return true;
}

std::u16string_view CSettingsTable::KeyOf(const Entry& entry) const noexcept {
    return {mText.data() + entry.offset, entry.keyLength};
}

std::size_t CSettingsTable::HomeSlot(std::uint32_t hash) const noexcept {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * mSlotCount) >> 32U);
}

std::size_t CSettingsTable::FindSlot(std::uint32_t hash, std::u16string_view key) const noexcept {
    std::size_t i = HomeSlot(hash);
    for (;;) {
        const Slot& slot = mSlots[i];
        if (slot.entry == 0 || (slot.hash == hash && SameKey(KeyOf(mEntries[slot.entry - 1]), key))) {
            return i;
        }
        if (++i == mSlotCount) {
            i = 0;
        }
    }
}

void CSettingsTable::Rehash(std::size_t slotCount) {
    // The slots hold the hashes, so no key is read again.
    std::unique_ptr<Slot[], FreeSlots> slots(static_cast<Slot*>(std::calloc(slotCount, sizeof(Slot))));
    if (!slots) {
        throw std::bad_alloc();
    }
    for (std::size_t old = 0; old < mSlotCount; ++old) {
        const Slot slot = mSlots[old];
        if (slot.entry == 0) {
            continue;
        }
        std::size_t i = static_cast<std::size_t>((static_cast<std::uint64_t>(slot.hash) * slotCount) >> 32U);
        while (slots[i].entry != 0) {
            if (++i == slotCount) {
                i = 0;
            }
        }
        slots[i] = slot;
    }
    mSlots = std::move(slots);
    mSlotCount = slotCount;
}

void CSettingsTable::Compact(std::size_t extraChars) {
    std::u16string text;
    text.reserve(mLiveChars + extraChars);
    // Appending within the reserved room cannot fail, so the entries move over
    // whole or not at all.
    for (Entry& entry : mEntries) {
        const std::size_t offset = text.size();
        text.append(mText, entry.offset, std::size_t{entry.keyLength} + entry.valueLength);
        entry.offset = offset;
    }
    mText = std::move(text);
    mKept = mText.size();
}

void CSettingsTable::Reserve(std::size_t maxChars, std::size_t maxEntries) {
    mText.resize(mKept);
    if (mText.capacity() - mKept < maxChars) {
        // The text must move anyway; it moves without what replaced entries
        // left behind.
        if (mLiveChars < mKept) {
            Compact(maxChars);
        } else {
            mText.reserve(mKept + maxChars);
        }
    }
    ReserveEntries(maxEntries);
}

void CSettingsTable::ReserveEntries(std::size_t maxEntries) {
    if (maxEntries > kMaxEntries - mEntries.size()) {
        throw std::length_error("too many settings entries");
    }
    const std::size_t entries = mEntries.size() + maxEntries;
    if (mEntries.capacity() < entries) {
        mEntries.reserve(entries);
    }
    if (SlotsFor(entries) > mSlotCount) {
        Rehash(SlotsFor(entries));
    }
}

std::u16string& CSettingsTable::BeginRun() noexcept {
    mText.resize(mKept);
    return mText;
}

void CSettingsTable::EndRun() noexcept { mText.resize(mKept); }

std::size_t CSettingsTable::Append(std::u16string_view key, std::u16string_view value) noexcept {
    // Entries come in the order of the run, so both texts lie at or after the
    // end of the kept text.
    if (value.size() >= kLongValue && value.size() > key.size()) {
        const auto valuePos = static_cast<std::size_t>(value.data() - mText.data());
        const std::size_t offset = valuePos - key.size();
        MoveUnits(mText.data() + offset, key);
        mKept = valuePos + value.size();
        return offset;
    }
    const std::size_t offset = mKept;
    MoveUnits(mText.data() + offset, key);
    MoveUnits(mText.data() + offset + key.size(), value);
    mKept = offset + key.size() + value.size();
    return offset;
}

void CSettingsTable::Store(std::u16string_view key, std::u16string_view value) { Store(key, value, Hash(key)); }

void CSettingsTable::StoreAll(std::span<const SettingsEntry> entries) {
    constexpr std::size_t kAhead = 8;
    std::uint32_t hashes[kAhead];
    const auto fetch = [&](std::size_t i) {
        hashes[i % kAhead] = Hash(entries[i].key);
        if (mSlotCount != 0) {
            __builtin_prefetch(&mSlots[HomeSlot(hashes[i % kAhead])]);
        }
    };
    for (std::size_t i = 0; i < std::min(kAhead, entries.size()); ++i) {
        fetch(i);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint32_t hash = hashes[i % kAhead];
        if (i + kAhead < entries.size()) {
            fetch(i + kAhead);
        }
        Store(entries[i].key, entries[i].value, hash);
    }
}

void CSettingsTable::Store(std::u16string_view key, std::u16string_view value, std::uint32_t hash) {
    if (key.size() > std::numeric_limits<std::uint32_t>::max() ||
        value.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("settings entry too long");
    }
    if (mSlotCount != 0) {
        const std::size_t found = FindSlot(hash, key);
        if (mSlots[found].entry != 0) {
            // A key written again replaces the entry, which then bears the
            // spelling of the later line. Its old place is reused when the new
            // text fits there, or when it is the last text kept.
            Entry& entry = mEntries[mSlots[found].entry - 1];
            const std::size_t oldLength = std::size_t{entry.keyLength} + entry.valueLength;
            const std::size_t newLength = key.size() + value.size();
            if (newLength <= oldLength) {
                MoveUnits(mText.data() + entry.offset, key);
                MoveUnits(mText.data() + entry.offset + key.size(), value);
            } else {
                if (entry.offset + oldLength == mKept) {
                    mKept = entry.offset;
                }
                entry.offset = Append(key, value);
            }
            entry.keyLength = static_cast<std::uint32_t>(key.size());
            entry.valueLength = static_cast<std::uint32_t>(value.size());
            mLiveChars = mLiveChars - oldLength + newLength;
            return;
        }
    }
    // A new entry. The room is normally reserved for the whole load; when it
    // is not, it grows here, before anything changes.
    if (mEntries.size() == mEntries.capacity() || SlotsFor(mEntries.size() + 1) > mSlotCount) {
        // Only the index grows: the text holds the run being stored.
        ReserveEntries(std::max<std::size_t>(mEntries.size(), kMinSlots));
    }
    const std::size_t slot = FindSlot(hash, key);
    const std::size_t offset = Append(key, value);
    mEntries.push_back({offset, static_cast<std::uint32_t>(key.size()), static_cast<std::uint32_t>(value.size())});
    mSlots[slot] = {hash, static_cast<std::uint32_t>(mEntries.size())};
    mLiveChars += key.size() + value.size();
}

std::optional<std::u16string_view> CSettingsTable::Find(std::u16string_view key) const noexcept {
    if (mSlotCount == 0) {
        return std::nullopt;
    }
    const Slot& slot = mSlots[FindSlot(Hash(key), key)];
    if (slot.entry == 0) {
        return std::nullopt;
    }
    const Entry& entry = mEntries[slot.entry - 1];
    return std::u16string_view(mText.data() + entry.offset + entry.keyLength, entry.valueLength);
}

} // namespace kirva
