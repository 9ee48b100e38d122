#pragma once

// One pointer drawing as the designer keeps it: a plain SVG document on the
// 32 x 32 design grid (viewBox "0 0 32 32"), with its click point marked by a
// circle with the id "hotspot" and, in an animated pointer, a group with the
// id "spinner" turned by transform="rotate(angle cx cy)". A drawing of its
// own for one size, such as 48 px, where the design grid scaled by 1.5 would
// blur the straight edges, lies on the grid of that size instead.
//
// The document is read by libxml2, which fetches nothing; only what the build
// needs is read from it, and everything else reaches the renderer as the
// designer drew it. The drawing is fitted to the pixels of 32 px, one unit a
// pixel, and is drawn as it stands at every size: no size moves it by a
// fraction of a pixel, which would blur every straight edge.

#include <string>
#include <string_view>

namespace kirva::pointergen {

inline constexpr double kDesignGrid = 32.0;

struct CDesignPoint {
    double x = 0.0;
    double y = 0.0;
};

struct CPixel {
    int x = 0;
    int y = 0;
};

class CSvgDrawing {
public:
    // Reads a drawing. Throws std::runtime_error, naming `name`, for a
    // document that is not one: no design grid, no hotspot in the middle of
    // a pixel, a spinner turned otherwise, or a reference to anything outside
    // the document.
    // `grid` is the size of its grid: the design grid, or the one size the
    // drawing is for.
    CSvgDrawing(std::string text, std::string name, int grid = static_cast<int>(kDesignGrid));

    const std::string& Name() const { return mName; }
    CDesignPoint Hotspot() const { return mHotspot; }
    bool HasSpinner() const { return mHasSpinner; }

    // The pixel that holds the hotspot at a size: the one its point falls in.
    // The point lies in the middle of a pixel of the drawing's grid, such as
    // 16.5, so at that size it names the pixel beyond doubt.
    CPixel HotspotPixel(int size) const;

    // The document the renderer draws for one image: `size` pixels square,
    // `style` (CSS) added, and the spinner turned on by `turn` of a full turn.
    std::string RenderDocument(int size, double turn, std::string_view style) const;

private:
    std::string mText;
    std::string mName;
    double mGrid = kDesignGrid;
    CDesignPoint mHotspot;
    bool mHasSpinner = false;
    double mSpinnerAngle = 0.0; // as drawn: the first frame's
    CDesignPoint mSpinnerCentre;
};

} // namespace kirva::pointergen
