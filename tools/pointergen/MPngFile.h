#pragma once

// The PNG files that the renderer writes: read back into pixels for the DIB
// images and the tests, and cut down to their image chunks where they are
// kept whole (the 256-pixel images, the contact sheet).

#include "CImage.h"
#include "MBytes.h"

namespace kirva::pointergen {

// The pixels of a PNG image of at most 4096 pixels a side, whatever its
// colour type. Throws std::runtime_error for a file that is not one.
CImage DecodePng(const Bytes& png);

// A PNG file of an image, with its critical chunks alone.
Bytes EncodePng(const CImage& image);

// The PNG with its critical chunks alone (header, image data, end): what the
// renderer adds of its own, such as a background colour, a time or its
// name, cannot then change a build's files. The pixels stay as they are.
Bytes ImageChunksOf(const Bytes& png);

} // namespace kirva::pointergen
