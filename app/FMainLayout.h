#pragma once

// The fixed look of the main window: control IDs, positions and sizes in
// twips (15 twips make one pixel at 96 dpi), colours and fonts. Nothing
// changes any of it while the program runs.

#include <cstdint>
#include <string_view>

#include "common/MTexts.h"

namespace kirva::layout {

// Control IDs. Tools that drive the window from outside find the controls by them.
inline constexpr int kCmdSetToMyPointerId = 101;
inline constexpr int kCmdSetToWindowsPointerId = 102;
inline constexpr int kCmdExitId = 103;
inline constexpr int kPicture1Id = 104;
inline constexpr int kLabel3Id = 105;

struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

inline constexpr int kClientWidthTwips = 7500;
inline constexpr int kClientHeightTwips = 3000;

// The title band is 30 twips wider than the client area; the window clips it
// at the right edge, so it always covers the whole width.
inline constexpr TwipsRect kPicture1{0, 0, 7530, 525};
// Inside the band.
inline constexpr TwipsRect kLabel3{60, 90, 7155, 315};
// The right edges of the three buttons line up.
inline constexpr TwipsRect kCmdSetToMyPointer{120, 630, 7260, 945};
inline constexpr TwipsRect kCmdSetToWindowsPointer{120, 1680, 7260, 615};
inline constexpr TwipsRect kCmdExit{5715, 2430, 1665, 435};

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

inline constexpr Rgb kWindowBackground{255, 255, 255};
inline constexpr Rgb kBandBackground{0, 185, 0};
inline constexpr Rgb kBandText{255, 255, 255};

inline constexpr int kWeightRegular = 400;
inline constexpr int kWeightBold = 700;
inline constexpr std::uint8_t kShiftJisCharset = 128;

struct FontLook {
    std::u16string_view face;
    int hundredthsOfPoint;
    int weight;
    std::uint8_t charset;
};

inline constexpr FontLook kLabel3Font{texts::kButtonFontFace, 1425, kWeightBold, kShiftJisCharset};
inline constexpr FontLook kCmdSetToMyPointerFont{texts::kButtonFontFace, 1125, kWeightBold, kShiftJisCharset};
inline constexpr FontLook kCmdSetToWindowsPointerFont{texts::kButtonFontFace, 975, kWeightRegular, kShiftJisCharset};
// cmdExit has no font of its own: it shows the window's default font, which
// is the system's message font (see FMain).

} // namespace kirva::layout
