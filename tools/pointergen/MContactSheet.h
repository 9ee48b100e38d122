#pragma once

// The contact sheet: the whole pointer set at a small and a large size, on a
// light and on a dark background, with each large pointer labelled by its
// role, and below it one pointer at every size its file holds, labelled with
// the size in pixels, as one image for the documentation.

#include "CImage.h"

#include <span>
#include <string_view>

namespace kirva::pointergen {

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

CImage ComposeContactSheet(std::span<const CSheetEntry> entries, std::span<const CSheetSize> sizes);

} // namespace kirva::pointergen
