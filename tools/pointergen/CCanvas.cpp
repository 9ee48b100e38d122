/*
 * Turns signed-distance shapes into pixels by evaluating each shape at the pixel centres. The
 * constructor fixes the mapping from design units to pixels, Fill calls then layer colours with
 * later ones on top, and ToImage converts the result without changing the canvas. Layers
 * accumulate as premultiplied doubles, so rounding to bytes happens once, at the end.
 */
#include "CCanvas.h"

#include <algorithm>
#include <cmath>

namespace kirva::pointergen {

Colour Rgb(int r, int g, int b, double alpha) { return {r / 255.0, g / 255.0, b / 255.0, alpha}; }

CCanvas::CCanvas(int size, Vec2 anchor)
    : mSize(size),
      mScale(size / kDesignGrid),
      mAnchorPixelX(static_cast<int>(std::floor(anchor.x * mScale))),
      mAnchorPixelY(static_cast<int>(std::floor(anchor.y * mScale))),
      mPixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size)) {
    // Shifts the grid by at most half a pixel. At size 48 the scale is 1.5: an anchor x of 4 gives
    // pixel 6 and offset 0.5, so the pixel centre 6.5 maps back to (6.5 - 0.5) / 1.5 = 4.
    mOffset = {mAnchorPixelX + 0.5 - anchor.x * mScale, mAnchorPixelY + 0.5 - anchor.y * mScale};
}

void CCanvas::Fill(const Shape& shape, Colour colour, double blur) {
    // Width in pixels over which coverage ramps from 1 to 0 across the edge.
    const double ramp = 1.0 + blur * mScale;
    for (int y = 0; y < mSize; ++y) {
        for (int x = 0; x < mSize; ++x) {
            const Vec2 design{(x + 0.5 - mOffset.x) / mScale, (y + 0.5 - mOffset.y) / mScale};
            const double distance = shape(design) * mScale;
            // Distance is negative inside the shape. Without blur, -0.5 pixels gives full
            // coverage, 0 gives half and 0.5 gives none.
            double coverage = std::clamp(0.5 - distance / ramp, 0.0, 1.0);
            if (blur > 0.0) {
                coverage = coverage * coverage * (3.0 - 2.0 * coverage); // smoothstep: a softer shadow
            }
            if (coverage <= 0.0) {
                continue;
            }
            const double alpha = colour.a * coverage;
            Premultiplied& p =
                mPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(mSize) + static_cast<std::size_t>(x)];
            p.r = colour.r * alpha + p.r * (1.0 - alpha);
            p.g = colour.g * alpha + p.g * (1.0 - alpha);
            p.b = colour.b * alpha + p.b * (1.0 - alpha);
            p.a = alpha + p.a * (1.0 - alpha);
        }
    }
}

CImage CCanvas::ToImage() const {
    CImage image(mSize, mSize);
    const auto toByte = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    for (int y = 0; y < mSize; ++y) {
        for (int x = 0; x < mSize; ++x) {
            const Premultiplied& p =
                mPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(mSize) + static_cast<std::size_t>(x)];
            std::uint8_t* out = image.Pixel(x, y);
            const std::uint8_t alpha = toByte(p.a);
            if (alpha == 0) {
                out[0] = out[1] = out[2] = out[3] = 0; // fully clear pixels carry no colour
                continue;
            }
            // The division undoes the premultiplication; the test above has already turned away a
            // p.a of zero.
            out[0] = toByte(p.b / p.a);
            out[1] = toByte(p.g / p.a);
            out[2] = toByte(p.r / p.a);
            out[3] = alpha;
        }
    }
    return image;
}

} // namespace kirva::pointergen
