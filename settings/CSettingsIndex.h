#pragma once

// The index of the settings table: from the hash of a key to the handle of its
// entry. It holds nothing but 32-bit handles and a byte of hash bits a slot,
// split by the top bits of the hash into segments that grow one at a time.
// So a growing index never holds an old and a new copy of itself at once
// beyond one segment, and its size follows the number of entries stored, not
// the length of the file they came from.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kirva {

class CSettingsIndex {
public:
    using Handle = std::uint32_t;

    // Where a probe for a key ended: at the slot of its entry, or at the free
    // slot where an entry of that key belongs.
    struct Probe {
        std::size_t segment = 0;
        std::size_t slot = 0;
        bool found = false;
    };

    CSettingsIndex() = default;
    CSettingsIndex(const CSettingsIndex&) = delete;
    CSettingsIndex& operator=(const CSettingsIndex&) = delete;

    // Makes sure that one more entry of this hash can be added without the
    // index growing, so that the probe that follows stays valid. A segment
    // that grows places its entries again by hashOf(handle), the hash of the
    // entry's key: the index keeps only a few bits of each. Throws only for a
    // lack of memory, and then before anything has changed.
    template <typename HashOf>
    void MakeRoomFor(std::uint64_t hash, HashOf&& hashOf) {
        Segment& segment = mSegments[SegmentOf(hash)];
        if (!IsFull(segment)) {
            return;
        }
        Segment grown = NewSegment(NextSlotCount(segment));
        for (std::size_t i = 0; i < segment.slotCount; ++i) {
            if (segment.tags[i] != 0) {
                const Handle handle = segment.handles[i];
                Place(grown, hashOf(handle), handle);
            }
        }
        grown.count = segment.count;
        segment = std::move(grown);
    }

    // Looks for the entry of a key: isKey(handle) tells whether the entry of
    // handle holds it. Changes nothing.
    template <typename IsKey>
    Probe Find(std::uint64_t hash, IsKey&& isKey) const noexcept {
        Probe probe{SegmentOf(hash), 0, false};
        const Segment& segment = mSegments[probe.segment];
        if (segment.slotCount == 0) {
            return probe;
        }
        const std::uint8_t tag = TagOf(hash);
        std::size_t i = HomeSlot(segment, hash);
        for (;;) {
            const std::uint8_t slotTag = segment.tags[i];
            if (slotTag == 0) {
                probe.slot = i;
                return probe;
            }
            if (slotTag == tag && isKey(segment.handles[i])) {
                probe.slot = i;
                probe.found = true;
                return probe;
            }
            if (++i == segment.slotCount) {
                i = 0;
            }
        }
    }

    // The handle at a found slot, to replace it with another.
    Handle& At(const Probe& probe) noexcept { return mSegments[probe.segment].handles[probe.slot]; }
    Handle At(const Probe& probe) const noexcept { return mSegments[probe.segment].handles[probe.slot]; }

    // Fills the free slot a probe ended at. Needs MakeRoomFor(hash) before the probe.
    void Add(const Probe& probe, std::uint64_t hash, Handle handle) noexcept;

private:
    static constexpr unsigned kSegmentBits = 6;
    static constexpr std::size_t kSegments = std::size_t{1} << kSegmentBits;

    struct Segment {
        std::unique_ptr<std::uint8_t[]> tags; // 0: a free slot
        std::unique_ptr<Handle[]> handles;
        std::size_t slotCount = 0;
        std::size_t count = 0;
    };

    static std::size_t SegmentOf(std::uint64_t hash) noexcept {
        return static_cast<std::size_t>(hash >> (64U - kSegmentBits));
    }
    // Seven bits of the hash that neither pick the segment nor the home slot,
    // with the top bit set so that no used slot reads as free.
    static std::uint8_t TagOf(std::uint64_t hash) noexcept { return static_cast<std::uint8_t>(0x80U | (hash & 0x7FU)); }
    static std::size_t HomeSlot(const Segment& segment, std::uint64_t hash) noexcept {
        const auto bits = static_cast<std::uint32_t>(hash >> (32U - kSegmentBits));
        return static_cast<std::size_t>((static_cast<std::uint64_t>(bits) * segment.slotCount) >> 32U);
    }
    static bool IsFull(const Segment& segment) noexcept;
    std::size_t NextSlotCount(const Segment& segment) const;
    static Segment NewSegment(std::size_t slotCount);
    // Puts handle into the first free slot from its home slot on.
    static void Place(Segment& segment, std::uint64_t hash, Handle handle) noexcept;

    Segment mSegments[kSegments];
    std::size_t mCount = 0;
};

} // namespace kirva
