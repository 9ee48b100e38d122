#pragma once

// The Windows pointer file formats.
//
// A .cur file is an icon directory of type 2 whose entries carry the hotspot
// in place of the colour planes and bit count. Each image up to 128 pixels is
// a 32-bit DIB (BITMAPINFOHEADER with the height doubled, the colour rows
// bottom-up, then a 1-bit AND mask): the one image form that every Windows
// version reads. A 256-pixel image is stored as a PNG (8-bit RGBA), as the
// format allows since Windows Vista: as a DIB it alone would weigh 264 KB.
// That PNG is the one the image was rendered to, as the image carries it.
//
// A .ani file is a RIFF "ACON" form: an "anih" header, then a LIST "fram"
// whose "icon" chunks each hold a complete .cur file, one per frame.

#include "CImage.h"
#include "MBytes.h"

#include <span>
#include <string_view>

namespace kirva::pointergen {

// One .cur file holding every image given, in the order given.
Bytes EncodeCursor(std::span<const CPointerImage> images);

// One .ani file showing the frames (each a complete .cur) in order, in a loop,
// each for jiffiesPerFrame sixtieths of a second.
Bytes EncodeAnimatedCursor(std::span<const Bytes> frames, int jiffiesPerFrame, std::string_view title,
                           std::string_view artist);

} // namespace kirva::pointergen
