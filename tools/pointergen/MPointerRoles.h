#pragma once

// The pointer roles of the KIRVA set: for each, the drawing it is rendered
// from, the file it is written to, and how it is animated.

#include <span>
#include <string_view>

namespace kirva::pointergen {

struct CPointerRole {
    std::string_view role;     // the pointer role this file serves
    std::string_view fileName; // name of the file in the data folder
    int frameCount;            // 1 for a still pointer
    int jiffiesPerFrame;       // display time of one frame in 1/60 s
};

// The fifteen roles, in the order of the pointer roles. The drawing of each is
// "<role>.svg" in the folder of the sources.
std::span<const CPointerRole> PointerRoles();

// The pixel sizes every pointer file holds.
std::span<const int> PointerSizes();

} // namespace kirva::pointergen
