#pragma once

// The colours the main window paints its background, its title band and the
// title with. The look is fixed; only a High Contrast theme, which is the
// system changing its colours, puts the theme's own colours in their place.
// Buttons always keep the system's own drawing.

#include <cstdint>

namespace kirva {

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;

    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

struct WindowColours {
    Rgb background; // the client area, and the corners around the buttons
    Rgb band;       // the title band Picture1, and the title label's ground
    Rgb bandText;   // the title label's text

    friend constexpr bool operator==(const WindowColours&, const WindowColours&) = default;
};

// The window's own look: white, with white text on a green band.
inline constexpr WindowColours kFixedColours{{255, 255, 255}, {0, 185, 0}, {255, 255, 255}};

// The pairs of system colours a High Contrast theme sets for text on a ground.
struct SystemColours {
    Rgb window;        // COLOR_WINDOW
    Rgb windowText;    // COLOR_WINDOWTEXT
    Rgb highlight;     // COLOR_HIGHLIGHT
    Rgb highlightText; // COLOR_HIGHLIGHTTEXT
};

// The least contrast at which the band takes the theme's highlight pair: the
// minimum for body text, so that the title reads on it whatever its size.
inline constexpr double kBandMinimumContrast = 4.5;

// The fixed look without High Contrast, whatever the system colours are. With
// it, the background is the theme's window colour, and the band keeps standing
// out as the theme's highlight pair; where a theme's highlight pair reads worse
// than kBandMinimumContrast, the band takes the window pair instead.
WindowColours ChooseWindowColours(bool highContrast, const SystemColours& system);

// The contrast ratio of two colours, from 1 (the same) to 21 (black and white),
// by their relative luminance in sRGB.
double ContrastRatio(Rgb first, Rgb second);

} // namespace kirva
