#pragma once

// What the program under test must look like and do, as the driver checks it:
// its window class, control ids, layout in twips, colours, pointer roles and
// box styles. The texts are spelled out here as the program must show them,
// character for character, and not taken from the program's own text table:
// a slip there must fail the cases, not pass them.

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "Text.h"

namespace kirva::wine {

inline constexpr wchar_t kMainWindowClass[] = L"KIRVA_pointer.FMain";

// The window's title, which the title label shows too, and the captions.
inline constexpr wchar_t kWindowTitle[] = L"ハルセナ KIRVA マウスポインタ 切り替えツール";
inline constexpr wchar_t kSetToMyPointerCaption[] = L"KIRVAデザインのマウスポインタに切り替えます";
inline constexpr wchar_t kSetToWindowsPointerCaption[] = L"Windows標準のマウスポインタに切り替えます";
inline constexpr wchar_t kExitCaption[] = L"終了";
inline constexpr wchar_t kButtonFontFace[] = L"ＭＳ Ｐゴシック";

// Every box bears the application title; what the boxes say.
inline constexpr wchar_t kAppTitle[] = L"KIRVA マウスポインタ切り替えツール";
inline constexpr wchar_t kSwitchFinished[] = L"マウスポインタの切り替えが終了しました。";
inline constexpr wchar_t kAppInitFailed[] = L"アプリケーションの初期化に失敗しました。";
inline constexpr wchar_t kPointerSetFailed[] = L"マウスポインタの設定に失敗しました。";
inline constexpr wchar_t kPointerFileMissing[] = L"マウスポインタファイルがありません。";
// The overflow error of a path join, in the platform's wording.
inline constexpr wchar_t kOverflow[] = L"オーバーフローしました。";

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
    std::wstring_view text;
};

inline constexpr std::array<CControlLayout, 5> kControls{{
    {kIdPicture1, 0, {0, 0, 7530, 525}, L""},
    {kIdLabel3, kIdPicture1, {60, 90, 7155, 315}, kWindowTitle},
    {kIdSetToMyPointer, 0, {120, 630, 7260, 945}, kSetToMyPointerCaption},
    {kIdSetToWindowsPointer, 0, {120, 1680, 7260, 615}, kSetToWindowsPointerCaption},
    {kIdExit, 0, {5715, 2430, 1665, 435}, kExitCaption},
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
    return L"マウスポインタをKIRVAデザインに切り替えます。\r\nよろしいですか？";
}
inline std::wstring ConfirmWindowsPointerText() {
    return L"マウスポインタをWindows標準のデザインに切り替えます。\r\nよろしいですか？";
}
inline std::wstring ErrorBoxText(const std::wstring& description, const wchar_t* numberLine) {
    return description + L"\r\n" + numberLine;
}

} // namespace kirva::wine
