#pragma once

// The fixed look of the main window: control IDs, positions and sizes in
// twips (15 twips make one pixel at 96 dpi) and fonts. Nothing changes any
// of it while the program runs.

#include <array>
#include <cstdint>
#include <string_view>

#include "common/MTexts.h"
#include "host/win32/MWinAPI.h"

namespace kirva::layout {

// Control IDs. Tools that drive the window from outside find the controls by them.
inline constexpr int kCmdSetToMyPointerId = 101;
inline constexpr int kCmdSetToWindowsPointerId = 102;
inline constexpr int kCmdExitId = 103;
inline constexpr int kPicture1Id = 104;
inline constexpr int kLabel3Id = 105;

// The twips in an inch: at 96 dpi, 15 twips make one pixel.
inline constexpr int kTwipsPerInch = 1440;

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

// The colours are in MWindowColours.h: kFixedColours.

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
// Stands for the window's default font, which cmdExit shows: the system's
// message font, fitted into the control (see FMain::CreateVisuals).
inline constexpr FontLook kWindowDefaultFont{};

// The window class of FMain, by which a second copy of the tool finds the
// window of the first.
inline constexpr wchar_t kMainClassName[] = L"KIRVA_pointer.FMain";
// The class of the title band: a plain panel that paints itself green.
inline constexpr wchar_t kPanelClassName[] = L"KIRVA_pointer.Panel";

// One control of the window. FMain creates, places, dresses and dispatches
// the controls by walking kControls, so a new button is one row here and one
// case in FMain::OnCommand.
struct ControlRow {
    int id;
    int parentId; // 0: the window itself
    const wchar_t* className;
    std::u16string_view caption;
    TwipsRect rect;
    // Null: the control keeps the font it is created with.
    const FontLook* font;
    DWORD style; // on top of WS_CHILD | WS_VISIBLE
};

inline constexpr DWORD kButtonStyle = WS_TABSTOP | BS_PUSHBUTTON;

// In creation order, which is the tab order: the buttons first, then the band
// and its label, which never take the focus. A parent comes before its child.
inline constexpr auto kControls = std::to_array<ControlRow>({
    {kCmdSetToMyPointerId, 0, L"BUTTON", texts::kSetToMyPointerCaption, kCmdSetToMyPointer, &kCmdSetToMyPointerFont,
     kButtonStyle},
    {kCmdSetToWindowsPointerId, 0, L"BUTTON", texts::kSetToWindowsPointerCaption, kCmdSetToWindowsPointer,
     &kCmdSetToWindowsPointerFont, kButtonStyle},
    {kCmdExitId, 0, L"BUTTON", texts::kExitCaption, kCmdExit, &kWindowDefaultFont, kButtonStyle},
    {kPicture1Id, 0, kPanelClassName, {}, kPicture1, nullptr, WS_CLIPCHILDREN},
    {kLabel3Id, kPicture1Id, L"STATIC", texts::kWindowTitle, kLabel3, &kLabel3Font, SS_LEFT | SS_NOPREFIX},
});

// The row of a control id; kControls.size() for an id that is none of them.
constexpr std::size_t ControlIndex(int id) {
    for (std::size_t index = 0; index < kControls.size(); ++index) {
        if (kControls[index].id == id) {
            return index;
        }
    }
    return kControls.size();
}

// Each id names one row, and a parent is created before its children.
constexpr bool RowsAreWellFormed() {
    for (std::size_t index = 0; index < kControls.size(); ++index) {
        const ControlRow& row = kControls[index];
        if (ControlIndex(row.id) != index) {
            return false;
        }
        if (row.parentId != 0 && ControlIndex(row.parentId) >= index) {
            return false;
        }
    }
    return true;
}
static_assert(RowsAreWellFormed(), "control ids must be unique, and a parent's row must come before its children's");

} // namespace kirva::layout
