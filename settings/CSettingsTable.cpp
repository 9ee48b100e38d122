#include "settings/CSettingsTable.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace kirva {

namespace {

// The text that replaced entries leave behind is given back once it is more
// than the text in use and this much besides, so that moving the rest down
// over it costs no more than the text stored since the last time.
constexpr std::size_t kUnusedAllowedWhileLoading = std::size_t{512} * 1024U;
// After a load, what is left unused stays below this.
constexpr std::size_t kUnusedAllowedAfterLoad = std::size_t{128} * 1024U;

// While the index holds fewer entries than this, and so fits in the caches,
// each entry goes into it at once, and a key written again takes the place
// of its old entry where it fits there. From then on entries wait in
// batches: a batch pays by its size, the more of its entries land in one
// part of the index, the fewer reads from memory each of them costs.
constexpr std::size_t kBatchesFrom = std::size_t{64} * 1024U;
// A batch is full at an eighth as many entries as the index holds, at most
// kMaxBatchEntries, or at text of a quarter of what the table holds (at
// least kMinBatchUnits, at most kMaxBatchUnits): at 16 bytes a waiting entry
// (its place in the batch and in the sorted batch) it costs two bytes an
// entry of the table and 1 MiB at most, and what its entries may replace and
// leave behind is small against what the table keeps.
constexpr std::size_t kMaxBatchEntries = std::size_t{64} * 1024U;
constexpr std::size_t kMinBatchUnits = std::size_t{64} * 1024U;
constexpr std::size_t kMaxBatchUnits = std::size_t{2} * 1024U * 1024U;
// A batch is sorted by this many top bits of the hashes at most, those that
// choose a segment of the index and then the part of the segment: nearly
// enough that entries next to each other in the batch have slots next to
// each other.
constexpr unsigned kMaxSortBits = 16;

// Keys fold the letters A to Z only. Other scripts, full-width letters and the
// two kana kinds stay as they are: the settings file is written by hand with
// ASCII role names, and a wider folding would make keys equal that a reader of
// the file sees as different.
constexpr char16_t FoldLetter(char16_t c) noexcept {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Puts the words of from into to, by their top bits, with a counting sort:
// words of equal top bits keep their order, so that of the entries of one key
// the later still wins. to has room for as many as from holds.
void SortByTopBits(const std::vector<std::uint64_t>& from, std::vector<std::uint64_t>& to) {
    const unsigned bits = std::min<unsigned>(kMaxSortBits, static_cast<unsigned>(std::bit_width(from.size())));
    const auto bucketOf = [bits](std::uint64_t word) { return static_cast<std::size_t>(word >> (64U - bits)); };
    std::vector<std::uint32_t> starts((std::size_t{1} << bits) + 1);
    for (const std::uint64_t word : from) {
        ++starts[bucketOf(word) + 1];
    }
    for (std::size_t i = 1; i < starts.size(); ++i) {
        starts[i] += starts[i - 1];
    }
    to.resize(from.size()); // within its room: allocates nothing
    for (const std::uint64_t word : from) {
        to[starts[bucketOf(word)]++] = word;
    }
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
    if (mIndex.Count() < kBatchesFrom) {
        StoreNow(hash, key, value, addEntry);
        return;
    }
    const std::size_t units = key.size() + value.size();
    if (BatchIsFull(units)) {
        IndexWaiting();
    }
    MakeRoomToWait();
    const Handle handle = addEntry();
    if (mWaiting.empty()) {
        mFirstWaiting = handle;
    }
    mWaiting.push_back((hash >> kOffsetBits << kOffsetBits) | (handle - mFirstWaiting));
    mWaitingUnits += units;
}

template <typename AddEntry>
void CSettingsTable::StoreNow(std::uint64_t hash, std::u16string_view key, std::u16string_view value,
                              AddEntry& addEntry) {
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

bool CSettingsTable::BatchIsFull(std::size_t units) const noexcept {
    if (mWaiting.empty()) {
        return false;
    }
    const std::size_t maxEntries = std::min(mIndex.Count() / 8, kMaxBatchEntries);
    const std::size_t maxUnits = std::clamp(mText.LiveUnits() / 4, kMinBatchUnits, kMaxBatchUnits);
    return mWaiting.size() >= maxEntries || mWaitingUnits + units > maxUnits;
}

void CSettingsTable::MakeRoomToWait() {
    // A batch's text, the unit in front of each entry and what is left at the
    // ends of its blocks span far fewer units than the offsets can tell.
    static_assert(kMaxBatchUnits + kMaxBatchEntries * 8 < std::size_t{1} << (kOffsetBits - 1));
    if (mWaiting.size() < mWaiting.capacity()) {
        return;
    }
    const std::size_t capacity = std::min(kMaxBatchEntries, std::max<std::size_t>(16, 2 * mWaiting.capacity()));
    // The room to sort into first: should the second fail, the first is only
    // larger than it needs to be.
    mSorted.reserve(capacity);
    mWaiting.reserve(capacity);
}

void CSettingsTable::IndexWaiting() {
    if (mWaiting.empty()) {
        return;
    }
    SortByTopBits(mWaiting, mSorted);
    mWaiting.clear();
    mWaitingUnits = 0;

    std::size_t next = 0;
    try {
        for (; next < mSorted.size(); ++next) {
            Index(mSorted[next]);
        }
    } catch (...) {
        // The index could not grow. What has not reached it waits for the
        // next batch, the entries of one key still in their order, and the
        // next entry stored tries again first.
        mWaiting.assign(mSorted.begin() + static_cast<std::ptrdiff_t>(next), mSorted.end());
        mWaitingUnits = kMaxBatchUnits;
        mSorted.clear();
        throw;
    }
    mSorted.clear();
    if (mText.UnusedUnits() > mText.LiveUnits() + kUnusedAllowedWhileLoading) {
        Compact();
    }
}

CSettingsTable::Handle CSettingsTable::HandleOf(WaitingEntry entry) const noexcept {
    return static_cast<Handle>(mFirstWaiting + (entry & ((std::uint64_t{1} << kOffsetBits) - 1U)));
}

void CSettingsTable::Index(WaitingEntry entry) {
    const std::uint64_t hash = entry; // the bits below those the index reads do not matter to it
    const Handle added = HandleOf(entry);
    mIndex.MakeRoomFor(hash);
    const CSettingsIndex::Probe probe = mIndex.Find(
        hash, [this, added](Handle handle) { return SameKey(mText.At(handle).key, mText.At(added).key); });
    if (!probe.found) {
        mIndex.Add(probe, hash, added);
        return;
    }
    // A key written again replaces the entry, which then bears the spelling
    // of the later line.
    Handle& handle = mIndex.At(probe);
    mText.Remove(handle);
    handle = added;
}

void CSettingsTable::Store(std::u16string_view key, std::u16string_view value) {
    Store(key, value, [&] { return mText.Add(key, value); });
}

void CSettingsTable::Store(TextBuffer text, std::size_t capacity, std::u16string_view key, std::u16string_view value) {
    Store(key, value, [&] { return mText.Adopt(std::move(text), capacity, key, value); });
}

void CSettingsTable::EndLoad() noexcept {
    try {
        IndexWaiting();
    } catch (...) { // NOLINT(bugprone-empty-catch)
        // Without the memory for the index to grow, the entries that did not
        // reach it keep waiting, where Find sees them all the same.
    }
    if (mWaiting.empty()) {
        // Assigning a new vector gives the room back; clear() would keep it.
        mWaiting = std::vector<WaitingEntry>();
        mSorted = std::vector<WaitingEntry>();
        // Moving entries down needs each of them in the index.
        if (mText.UnusedUnits() > kUnusedAllowedAfterLoad) {
            Compact();
        }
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
    const std::uint64_t hash = Hash(key);
    // Waiting entries were stored after those in the index, and the last of
    // them stored last.
    for (std::size_t i = mWaiting.size(); i-- > 0;) {
        const WaitingEntry waiting = mWaiting[i];
        if ((waiting ^ hash) >> kOffsetBits == 0) {
            const CSettingsText::Entry entry = mText.At(HandleOf(waiting));
            if (SameKey(entry.key, key)) {
                return entry.value;
            }
        }
    }
    const CSettingsIndex::Probe probe = mIndex.Find(
        hash, [this, key](Handle handle) { return SameKey(mText.At(handle).key, key); });
    if (!probe.found) {
        return std::nullopt;
    }
    return mText.At(mIndex.At(probe)).value;
}

} // namespace kirva
