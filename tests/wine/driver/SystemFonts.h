#pragma once

// Whether the system's fonts show Japanese text. Wine draws the title bar,
// the message boxes and the exit button in them; in a prefix that has no face
// for Japanese text they show the same empty box for every Japanese
// character, and the cases and the screenshot would look at boxes.

#include <string>

namespace kirva::wine {

// The empty text when the caption and message fonts draw the window's and
// the boxes' Japanese characters each as a glyph of its own; else which font
// draws which characters alike.
std::wstring JapaneseMissingFromSystemFonts();

} // namespace kirva::wine
