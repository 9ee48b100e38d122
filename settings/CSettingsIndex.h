#pragma once

// The index of the settings table: from the hash of a key to the handle of its
// entry. A slot holds a 32-bit handle and sixteen bits of the key's hash, and
// the slots are split by the top bits of the hash into segments that grow
// one at a time. So a growing index never holds an old and a new copy of
// itself at once beyond one segment, and its size follows the number of
// entries stored, not the length of the file they came from.
//
// The sixteen bits also place an entry in a segment of up to 65,536 slots,
// so such a segment grows without reading a key; only a larger one, in a
// table of millions of keys, asks for the hashes of its keys again.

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
    // index growing, so that the probe that follows stays valid. A large
    // segment that grows places its entries again by hashOf(handle), the hash
    // of the entry's key. Throws only for a lack of memory, and then before
    // anything has changed.
    template <typename HashOf>
    void MakeRoomFor(std::uint64_t hash, HashOf&& hashOf) {
        Segment& segment = mSegments[SegmentOf(hash)];
        if (!IsFull(segment)) {
            return;
        }
        Segment grown = NewSegment(NextSlotCount(segment));
        const bool fromFragments = grown.slotCount <= kFragmentSlots;
        for (std::size_t i = 0; i < segment.slotCount; ++i) {
            const std::uint16_t fragment = segment.fragments[i];
            if (fragment != 0) {
                const Handle handle = segment.handles[i];
                const std::size_t home = fromFragments ? HomeOfFragment(grown, fragment)
                                                       : HomeSlot(grown, hashOf(handle));
                Place(grown, home, fragment, handle);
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
        const std::uint16_t fragment = FragmentOf(hash);
        std::size_t i = HomeSlot(segment, hash);
        for (;;) {
            const std::uint16_t slotFragment = segment.fragments[i];
            if (slotFragment == 0) {
                probe.slot = i;
                return probe;
            }
            if (slotFragment == fragment && isKey(segment.handles[i])) {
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
    static constexpr unsigned kSegmentBits = 8;
    static constexpr std::size_t kSegments = std::size_t{1} << kSegmentBits;
    static constexpr unsigned kFragmentBits = 16;
    static constexpr std::size_t kFragmentSlots = std::size_t{1} << kFragmentBits;

    struct Segment {
        std::unique_ptr<std::uint16_t[]> fragments; // 0: a free slot
        std::unique_ptr<Handle[]> handles;
        std::size_t slotCount = 0;
        std::size_t count = 0;
    };

    static std::size_t SegmentOf(std::uint64_t hash) noexcept {
        return static_cast<std::size_t>(hash >> (64U - kSegmentBits));
    }
    // The 32 hash bits below those that pick the segment.
    static std::uint32_t PlaceBits(std::uint64_t hash) noexcept {
        return static_cast<std::uint32_t>(hash >> (32U - kSegmentBits));
    }
    // The top sixteen of them, never 0, which marks a free slot.
    static std::uint16_t FragmentOf(std::uint64_t hash) noexcept {
        const auto fragment = static_cast<std::uint16_t>(PlaceBits(hash) >> kFragmentBits);
        return fragment == 0 ? 1 : fragment;
    }
    static std::size_t HomeOfFragment(const Segment& segment, std::uint16_t fragment) noexcept {
        return (std::size_t{fragment} * segment.slotCount) >> kFragmentBits;
    }
    static std::size_t HomeSlot(const Segment& segment, std::uint64_t hash) noexcept {
        if (segment.slotCount <= kFragmentSlots) {
            return HomeOfFragment(segment, FragmentOf(hash));
        }
        return static_cast<std::size_t>((static_cast<std::uint64_t>(PlaceBits(hash)) * segment.slotCount) >> 32U);
    }
    static bool IsFull(const Segment& segment) noexcept;
    std::size_t NextSlotCount(const Segment& segment) const;
    static Segment NewSegment(std::size_t slotCount);
    // Puts handle into the first free slot from home on.
    static void Place(Segment& segment, std::size_t home, std::uint16_t fragment, Handle handle) noexcept;

    Segment mSegments[kSegments];
    std::size_t mCount = 0;
};

} // namespace kirva
