#pragma once

// The contact sheet: the whole pointer set at a small and a large size, on a
// light and on a dark background, as one image for the documentation.

#include "CImage.h"

#include <span>

namespace kirva::pointergen {

// pointersSmall and pointersLarge hold the first frame of every pointer, in
// role order, at the two sizes shown.
CImage ComposeContactSheet(std::span<const CPointerImage> pointersSmall, std::span<const CPointerImage> pointersLarge);

} // namespace kirva::pointergen
