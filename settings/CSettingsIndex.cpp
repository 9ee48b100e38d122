#include "settings/CSettingsIndex.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace kirva {

namespace {

// A segment grows by half its slots when it would be more than seven eighths
// full, so that once it holds a few entries it is between seven twelfths and
// seven eighths full: at eight bytes a slot an entry costs at most 13.7, and
// a probe ends after a few slots. Growing by half rather than doubling keeps
// that cost low; since no key is read to grow, growing more often costs
// little.
constexpr std::size_t kFirstSlots = 8;
constexpr std::size_t kMaxFillNumerator = 7;
constexpr std::size_t kMaxFillDenominator = 8;

} // namespace

bool CSettingsIndex::IsFull(const Segment& segment) noexcept {
    return (segment.count + 1) * kMaxFillDenominator > segment.slotCount * kMaxFillNumerator;
}

std::size_t CSettingsIndex::NextSlotCount(const Segment& segment) const {
    // Handles are 32 bits, and so is the count of entries they can tell apart.
    if (mCount >= std::numeric_limits<Handle>::max()) {
        throw std::length_error("too many settings entries");
    }
    return segment.slotCount == 0 ? kFirstSlots : segment.slotCount + segment.slotCount / 2;
}

void CSettingsIndex::MakeRoomFor(std::uint64_t hash) {
    Segment& segment = mSegments[SegmentOf(hash)];
    if (!IsFull(segment)) {
        return;
    }
    Segment grown;
    grown.slotCount = NextSlotCount(segment);
    grown.slots = std::make_unique<Slot[]>(grown.slotCount); // all free
    grown.count = segment.count;
    for (std::size_t i = 0; i < segment.slotCount; ++i) {
        const Slot slot = segment.slots[i];
        if (slot.bits == 0) {
            continue;
        }
        std::size_t to = HomeSlot(grown, slot.bits);
        while (grown.slots[to].bits != 0) {
            if (++to == grown.slotCount) {
                to = 0;
            }
        }
        grown.slots[to] = slot;
    }
    segment = std::move(grown);
}

void CSettingsIndex::Add(const Probe& probe, std::uint64_t hash, Handle handle) noexcept {
    Segment& segment = mSegments[probe.segment];
    segment.slots[probe.slot] = {BitsOf(hash), handle};
    ++segment.count;
    ++mCount;
}

} // namespace kirva
