#pragma once

// The contact sheet: the whole pointer set at a small and a large size, on a
// light and on a dark background, with each large pointer labelled by its
// role, below it one pointer at every size its file holds, labelled with the
// size in pixels, and last the small set magnified 4 times without smoothing,
// so that a designer sees its pixels, as one image for the documentation.
//
// The sheet is itself an SVG document for the renderer: the pointers are the
// very PNG images of the set, placed pixel for pixel (the magnified ones are
// magnified here, each pixel a square of 4 x 4), and the labels are text in an
// installed font.

#include "CImage.h"

#include <span>
#include <string>
#include <string_view>

namespace kirva::pointergen {

// The font of the labels: IPAGothic, of the package fonts-ipafont-gothic.
inline constexpr std::string_view kSheetFont = "IPAGothic";

struct CSheetEntry {
    std::string_view label;
    CPointerImage small;
    CPointerImage large;
};

// One image of the size row: the pointer drawn at that many pixels.
struct CSheetSize {
    int pixels;
    CPointerImage pointer;
};

std::string ContactSheetDocument(std::span<const CSheetEntry> entries, std::span<const CSheetSize> sizes);

} // namespace kirva::pointergen
