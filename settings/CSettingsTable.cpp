#include "settings/CSettingsTable.h"

#include <utility>

namespace kirva {

namespace {

// The text that replaced entries leave behind is given back once it is more
// than the text in use and this much besides, so that moving the rest down
// over it costs no more than the text stored since the last time.
constexpr std::size_t kUnusedAllowedWhileLoading = std::size_t{512} * 1024U;
// After a load, what is left unused stays below this.
constexpr std::size_t kUnusedAllowedAfterLoad = std::size_t{128} * 1024U;

// Keys fold the letters A to Z only. Other scripts, full-width letters and the
// two kana kinds stay as they are: the settings file is written by hand with
// ASCII role names, and a wider folding would make keys equal that a reader of
// the file sees as different.
constexpr char16_t FoldLetter(char16_t c) noexcept {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

} // namespace

std::uint64_t CSettingsTable::Hash(std::u16string_view key) noexcept {
    // FNV-1a over the folded code units, then mixed so that every bit, the
    // high ones that pick the index segment among them, depends on every unit.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char16_t c : key) {
        hash ^= static_cast<std::uint64_t>(FoldLetter(c));
        hash *= 1099511628211ULL;
    }
    hash ^= hash >> 33U;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33U;
    hash *= 0xC4CEB9FE1A85EC53ULL;
    hash ^= hash >> 33U;
    return hash;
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

template <typename AddEntry>
void CSettingsTable::Store(std::u16string_view key, std::u16string_view value, AddEntry&& addEntry) {
    const std::uint64_t hash = Hash(key);
    mIndex.MakeRoomFor(hash);
    const CSettingsIndex::Probe probe = mIndex.Find(
        hash, [this, key](Handle handle) { return SameKey(mText.At(handle).key, key); });
    if (!probe.found) {
        mIndex.Add(probe, hash, addEntry());
    } else {
        // A key written again replaces the entry, which then bears the
        // spelling of the later line.
        Handle& handle = mIndex.At(probe);
        if (!mText.ReplaceInPlace(handle, key, value)) {
            const Handle added = addEntry();
            mText.Remove(handle);
            handle = added;
        }
    }
    if (mText.UnusedUnits() > mText.LiveUnits() + kUnusedAllowedWhileLoading) {
        Compact();
    }
}

void CSettingsTable::Store(std::u16string_view key, std::u16string_view value) {
    Store(key, value, [&] { return mText.Add(key, value); });
}

void CSettingsTable::Store(TextBuffer text, std::size_t capacity, std::u16string_view key, std::u16string_view value) {
    Store(key, value, [&] { return mText.Adopt(std::move(text), capacity, key, value); });
}

void CSettingsTable::EndLoad() noexcept {
    if (mText.UnusedUnits() > kUnusedAllowedAfterLoad) {
        Compact();
    }
    mText.TrimAdopted();
}

void CSettingsTable::Compact() noexcept {
    mText.Compact([this](Handle from, Handle to, std::u16string_view key) {
        const CSettingsIndex::Probe probe = mIndex.Find(Hash(key), [from](Handle handle) { return handle == from; });
        mIndex.At(probe) = to;
    });
}

std::optional<std::u16string_view> CSettingsTable::Find(std::u16string_view key) const noexcept {
    const CSettingsIndex::Probe probe = mIndex.Find(
        Hash(key), [this, key](Handle handle) { return SameKey(mText.At(handle).key, key); });
    if (!probe.found) {
        return std::nullopt;
    }
    return mText.At(mIndex.At(probe)).value;
}

} // namespace kirva
