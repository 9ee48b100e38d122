#pragma once

// Checks shared by the tests of still and animated pointers: what every image
// of a KIRVA pointer must be, and where its hotspot must sit in the drawing.

#include "MPointerFileReader.h"

#include <string_view>
#include <vector>

namespace kirva::testing {

// Where a user expects the click point of a pointer.
enum class HotspotPlace {
    ArrowTip,  // the top-left tip of an arrow
    TopCentre, // the tip of an arrow pointing up
    Fingertip, // the tip of the raised finger
    PenTip,    // the bottom-left tip of a pen
    Centre,    // the centre of a symmetric pointer
};

struct HotspotRule {
    HotspotPlace place;
    bool drawnAtHotspot; // false where the hotspot is the centre of a hole
};

HotspotRule HotspotRuleOf(std::u16string_view role);

// The sizes of a file, sorted.
std::vector<int> SizesOf(const std::vector<CursorImage>& images);
inline const std::vector<int> kPromisedSizes{32, 48, 64, 96, 128, 256};
// Images larger than this are stored as PNG, smaller ones as DIBs.
inline constexpr int kLargestDibSize = 128;

// Non-fatal expectations on one image: 32-bit, hotspot inside, alpha used
// with soft edges, AND mask agreeing with alpha; PNG for the largest size
// only, DIB for the others.
void ExpectWellFormedImage(const CursorImage& image);

// Non-fatal expectation that the hotspot sits where the rule says, judged
// from the drawing itself (its mostly opaque pixels; the shadow is fainter).
void ExpectHotspotAt(const CursorImage& image, HotspotRule rule);

} // namespace kirva::testing
