#pragma once

// What the program under test must look like and do, as the driver checks it:
// its window class, control ids, layout in twips, colours, pointer roles and
// box styles. The texts come from the program's own text table, so both sides
// use the very same characters.

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "Text.h"
#include "common/MTexts.h"

namespace kirva::wine {

inline constexpr wchar_t kMainWindowClass[] = L"KIRVA_pointer.FMain";

inline constexpr int kIdSetToMyPointer = 101;
inline constexpr int kIdSetToWindowsPointer = 102;
inline constexpr int kIdExit = 103;
inline constexpr int kIdPicture1 = 104;
inline constexpr int kIdLabel3 = 105;

struct CTwipsRect {
    int left;
    int top;
    int width;
    int height;
};

inline constexpr CTwipsRect kClientTwips{0, 0, 7500, 3000};

struct CControlLayout {
    int id;
    int parentId; // 0: the main window
    CTwipsRect twips;
    std::u16string_view text;
};

inline constexpr std::array<CControlLayout, 5> kControls{{
    {kIdPicture1, 0, {0, 0, 7530, 525}, u""},
    {kIdLabel3, kIdPicture1, {60, 90, 7155, 315}, texts::kWindowTitle},
    {kIdSetToMyPointer, 0, {120, 630, 7260, 945}, texts::kSetToMyPointerCaption},
    {kIdSetToWindowsPointer, 0, {120, 1680, 7260, 615}, texts::kSetToWindowsPointerCaption},
    {kIdExit, 0, {5715, 2430, 1665, 435}, texts::kExitCaption},
}};

// The fonts the program sets, in hundredths of a point; the exit button has
// none of its own.
struct CExpectedFont {
    int id;
    int centiPoints;
    int weight;
};
inline constexpr std::array<CExpectedFont, 3> kFonts{{
    {kIdLabel3, 1425, FW_BOLD},
    {kIdSetToMyPointer, 1125, FW_BOLD},
    {kIdSetToWindowsPointer, 975, FW_NORMAL},
}};
inline constexpr BYTE kShiftJisCharset = 128;

inline constexpr std::uint32_t kBandColour = 0x00B900; // RGB(0, 185, 0)
inline constexpr std::uint32_t kWhite = 0xFFFFFF;

// 1440 twips and 72 points per inch.
inline int TwipsToPixels(int twips, int dpi) { return (twips * dpi + 720) / 1440; }
inline int CentiPointsToPixels(int centiPoints, int dpi) { return (centiPoints * dpi + 3600) / 7200; }

inline constexpr wchar_t kCursorsKey[] = L"Control Panel\\Cursors";
inline constexpr wchar_t kSchemeSource[] = L"Scheme Source";

// The pointer roles in the order the switches walk them.
inline constexpr std::array<const wchar_t*, 15> kRoles{
    L"AppStarting", L"Arrow",    L"Crosshair", L"Hand",     L"Help",   L"IBeam",   L"No",  L"NWPen",
    L"SizeAll",     L"SizeNESW", L"SizeNS",    L"SizeNWSE", L"SizeWE", L"UpArrow", L"Wait"};

// What the boxes say.
inline std::wstring ConfirmMyPointerText() {
    return Wide(texts::kConfirmMyPointer) + L"\r\n" + Wide(texts::kConfirmQuestion);
}
inline std::wstring ConfirmWindowsPointerText() {
    return Wide(texts::kConfirmWindowsPointer) + L"\r\n" + Wide(texts::kConfirmQuestion);
}
inline std::wstring ErrorBoxText(const std::wstring& description, const wchar_t* numberLine) {
    return description + L"\r\n" + numberLine;
}

} // namespace kirva::wine
