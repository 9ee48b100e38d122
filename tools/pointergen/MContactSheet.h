#pragma once

// The contact sheet: the whole pointer set at a small and a large size, on a
// light and on a dark background, with each large pointer labelled by its
// role, as one image for the documentation.

#include "CImage.h"

#include <span>
#include <string_view>

namespace kirva::pointergen {

struct CSheetEntry {
    std::string_view label;
    CPointerImage small;
    CPointerImage large;
};

CImage ComposeContactSheet(std::span<const CSheetEntry> entries);

} // namespace kirva::pointergen
