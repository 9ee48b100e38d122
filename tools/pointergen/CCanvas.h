#pragma once

// A square drawing surface that paints shapes given in design units (a
// 32 x 32 grid) at any pixel size. Coverage comes from each shape's signed
// distance, so every edge is anti-aliased at every size without supersampling.

#include "CImage.h"
#include "MShapes.h"

#include <vector>

namespace kirva::pointergen {

inline constexpr double kDesignGrid = 32.0;

struct Colour {
    double r = 0.0; // 0..1, not premultiplied
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;
};

Colour Rgb(int r, int g, int b, double alpha = 1.0);

class CCanvas {
public:
    // anchor is the design point that must land on the centre of a pixel, so
    // that the hotspot and the strokes through it stay crisp at every size.
    CCanvas(int size, Vec2 anchor);

    int Size() const { return mSize; }
    // The pixel that holds the anchor.
    int AnchorPixelX() const { return mAnchorPixelX; }
    int AnchorPixelY() const { return mAnchorPixelY; }

    // Paints colour over what is there, where the shape covers. blur widens
    // the soft edge by that many design units (for shadows).
    void Fill(const Shape& shape, Colour colour, double blur = 0.0);

    CImage ToImage() const;

private:
    struct Premultiplied {
        double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
    };

    int mSize;
    double mScale; // pixels per design unit
    Vec2 mOffset;  // pixel position of the design origin
    int mAnchorPixelX;
    int mAnchorPixelY;
    std::vector<Premultiplied> mPixels;
};

} // namespace kirva::pointergen
