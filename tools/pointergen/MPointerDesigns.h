#pragma once

// The KIRVA pointer family: one drawing per pointer role, all built from the
// same few elements (a white body, a dark outline that keeps the pointer
// visible on light and dark backgrounds, the tool's green as the accent and a
// soft shadow), together with each pointer's hotspot and file name.

#include "CImage.h"
#include "MShapes.h"

#include <span>
#include <string_view>

namespace kirva::pointergen {

class CCanvas;

struct CPointerDesign {
    std::string_view role;     // the pointer role this file serves
    std::string_view fileName; // name of the file in the data folder
    Vec2 hotspot;              // in design units; lands on a pixel centre
    int frameCount;            // 1 for a still pointer
    int jiffiesPerFrame;       // display time of one frame in 1/60 s
    // Draws the frame at phase 0 <= phase < 1 of the animation loop.
    void (*draw)(CCanvas& canvas, double phase);
};

// The fifteen designs, in the order of the pointer roles.
std::span<const CPointerDesign> PointerDesigns();

// The pixel sizes every pointer file holds.
std::span<const int> PointerSizes();

// Renders one frame of a design at one size.
CPointerImage RenderPointer(const CPointerDesign& design, int size, int frame);

} // namespace kirva::pointergen
