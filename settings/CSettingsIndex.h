#pragma once

// The index of the settings table: from the hash of a key to the handle of its
// entry. A slot holds a 32-bit handle and 32 bits of the key's hash, and the
// slots are split by the top bits of the hash into segments that grow one at
// a time, by half their size. So a growing index never holds an old and a new
// copy of itself at once beyond one segment, and its size follows the number
// of entries stored, not the length of the file they came from.
//
// The hash bits place an entry in its segment, so a segment grows without
// reading a key, and they let a probe pass over the other keys' slots
// without comparing keys.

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

    // Of a hash, the index reads only this many top bits: 8 that choose a
    // segment and the 32 that a slot keeps.
    static constexpr unsigned kHashBitsRead = 40;

    CSettingsIndex() = default;
    CSettingsIndex(const CSettingsIndex&) = delete;
    CSettingsIndex& operator=(const CSettingsIndex&) = delete;

    // Makes sure that one more entry of this hash can be added without the
    // index growing, so that the probe that follows stays valid. Throws only
    // for a lack of memory, and then before anything has changed.
    void MakeRoomFor(std::uint64_t hash);

    // Looks for the entry of a key: isKey(handle) tells whether the entry of
    // handle holds it. Changes nothing.
    template <typename IsKey>
    Probe Find(std::uint64_t hash, IsKey&& isKey) const noexcept {
        Probe probe{SegmentOf(hash), 0, false};
        const Segment& segment = mSegments[probe.segment];
        if (segment.slotCount == 0) {
            return probe;
        }
        const std::uint32_t bits = BitsOf(hash);
        std::size_t i = HomeSlot(segment, bits);
        for (;;) {
            const Slot& slot = segment.slots[i];
            if (slot.bits == 0) {
                probe.slot = i;
                return probe;
            }
            if (slot.bits == bits && isKey(slot.handle)) {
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
    Handle& At(const Probe& probe) noexcept { return mSegments[probe.segment].slots[probe.slot].handle; }
    Handle At(const Probe& probe) const noexcept { return mSegments[probe.segment].slots[probe.slot].handle; }

    // Fills the free slot a probe ended at. Needs MakeRoomFor(hash) before the probe.
    void Add(const Probe& probe, std::uint64_t hash, Handle handle) noexcept;

    // The number of entries added.
    std::size_t Count() const noexcept { return mCount; }

private:
    static constexpr unsigned kSegmentBits = 8;
    static_assert(kSegmentBits + 32 == kHashBitsRead);
    static constexpr std::size_t kSegments = std::size_t{1} << kSegmentBits;

    struct Slot {
        std::uint32_t bits; // 0: a free slot
        Handle handle;
    };

    struct Segment {
        std::unique_ptr<Slot[]> slots;
        std::size_t slotCount = 0;
        std::size_t count = 0;
    };

    static std::size_t SegmentOf(std::uint64_t hash) noexcept {
        return static_cast<std::size_t>(hash >> (64U - kSegmentBits));
    }
    // The 32 hash bits below those that pick the segment, never 0, which
    // marks a free slot.
    static std::uint32_t BitsOf(std::uint64_t hash) noexcept {
        const auto bits = static_cast<std::uint32_t>(hash >> (32U - kSegmentBits));
        return bits == 0 ? 1 : bits;
    }
    static std::size_t HomeSlot(const Segment& segment, std::uint32_t bits) noexcept {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(bits) * segment.slotCount) >> 32U);
    }
    static bool IsFull(const Segment& segment) noexcept;
    std::size_t NextSlotCount(const Segment& segment) const;

    Segment mSegments[kSegments];
    std::size_t mCount = 0;
};

} // namespace kirva
