#pragma once

// Dots-per-inch services of Windows 10 (version 1607 on), looked up at run
// time. Where a function is missing (an older Windows, Wine) each falls back
// to the older system-wide equivalent.

#include "host/win32/MWinAPI.h"

namespace kirva {

// The dpi that the window is shown at.
UINT DpiForWindow(HWND window);

// The window rectangle for a client rectangle, with the frame measured at dpi.
bool AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);

// A system metric (icon sizes and the like) at dpi.
int SystemMetricForDpi(int index, UINT dpi);

// The system's message font (the one message boxes use), with its height for
// dpi. Where the system cannot say, the default GUI font, likewise scaled.
LOGFONTW MessageFontForDpi(UINT dpi);

// Pixels for a length in twips at dpi.
int TwipsToPixels(int twips, UINT dpi);

// The LOGFONT height (negative: character height) for a size in hundredths
// of a point at dpi.
LONG FontHeightForDpi(int hundredthsOfPoint, UINT dpi);

} // namespace kirva
