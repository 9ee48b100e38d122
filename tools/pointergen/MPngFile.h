#pragma once

// PNG output for the contact sheet: 8-bit RGBA, deflated with zlib.

#include "CImage.h"
#include "MBytes.h"

namespace kirva::pointergen {

Bytes EncodePng(const CImage& image);

} // namespace kirva::pointergen
