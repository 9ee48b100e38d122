#include "settings/CSettingsIndex.h"

#include <limits>
#include <stdexcept>

namespace kirva {

namespace {

// A segment grows to twice its slots when it would be more than seven eighths
// full, so that once it holds a few entries it is between seven sixteenths and
// seven eighths full: at six bytes a slot an entry then costs at most 13.7,
// and the sixteen hash bits beside each handle keep the probes short, since
// a probe compares keys only where those bits agree.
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
    return segment.slotCount == 0 ? kFirstSlots : segment.slotCount * 2;
}

CSettingsIndex::Segment CSettingsIndex::NewSegment(std::size_t slotCount) {
    Segment segment;
    segment.fragments = std::make_unique<std::uint16_t[]>(slotCount); // all free
    segment.handles = std::make_unique_for_overwrite<Handle[]>(slotCount);
    segment.slotCount = slotCount;
    return segment;
}

void CSettingsIndex::Place(Segment& segment, std::size_t home, std::uint16_t fragment, Handle handle) noexcept {
    std::size_t i = home;
    while (segment.fragments[i] != 0) {
        if (++i == segment.slotCount) {
            i = 0;
        }
    }
    segment.fragments[i] = fragment;
    segment.handles[i] = handle;
}

void CSettingsIndex::Add(const Probe& probe, std::uint64_t hash, Handle handle) noexcept {
    Segment& segment = mSegments[probe.segment];
    segment.fragments[probe.slot] = FragmentOf(hash);
    segment.handles[probe.slot] = handle;
    ++segment.count;
    ++mCount;
}

} // namespace kirva
