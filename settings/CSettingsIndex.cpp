#include "settings/CSettingsIndex.h"

#include <limits>
#include <stdexcept>

namespace kirva {

namespace {

// A segment grows to twice its slots when it would be more than four fifths
// full, so that once it holds a few entries it is between two fifths and four
// fifths full: a probe then ends after a few slots, and at five bytes a slot
// an entry costs at most twelve and a half.
constexpr std::size_t kFirstSlots = 8;
constexpr std::size_t kMaxFillNumerator = 4;
constexpr std::size_t kMaxFillDenominator = 5;

} // namespace

bool CSettingsIndex::IsFull(const Segment& segment) noexcept {
    return (segment.count + 1) * kMaxFillDenominator > segment.slotCount * kMaxFillNumerator;
}

std::size_t CSettingsIndex::NextSlotCount(const Segment& segment) const {
    // Handles are 32 bits, and so is the count of entries they can tell apart.
    if (mCount >= std::numeric_limits<Handle>::max()) {
        throw std::length_error("too many settings entries");
    }
    return segment.slotCount == 0 ? kFirstSlots : segment.slotCount * 2;
}

CSettingsIndex::Segment CSettingsIndex::NewSegment(std::size_t slotCount) {
    Segment segment;
    segment.tags = std::make_unique<std::uint8_t[]>(slotCount); // all free
    segment.handles = std::make_unique_for_overwrite<Handle[]>(slotCount);
    segment.slotCount = slotCount;
    return segment;
}

void CSettingsIndex::Place(Segment& segment, std::uint64_t hash, Handle handle) noexcept {
    std::size_t i = HomeSlot(segment, hash);
    while (segment.tags[i] != 0) {
        if (++i == segment.slotCount) {
            i = 0;
        }
    }
    segment.tags[i] = TagOf(hash);
    segment.handles[i] = handle;
}

void CSettingsIndex::Add(const Probe& probe, std::uint64_t hash, Handle handle) noexcept {
    Segment& segment = mSegments[probe.segment];
    segment.tags[probe.slot] = TagOf(hash);
    segment.handles[probe.slot] = handle;
    ++segment.count;
    ++mCount;
}

} // namespace kirva
