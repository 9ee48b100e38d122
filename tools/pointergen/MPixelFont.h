#pragma once

// A small pixel font for the labels of the contact sheet: the letters of the
// pointer role names and the digits of the pixel sizes, drawn as text art in
// the source.

#include "CImage.h"

#include <cstdint>
#include <string_view>

namespace kirva::pointergen {

struct Rgb8 {
    std::uint8_t r, g, b;
};

// Width in pixels of text drawn at the given scale.
int TextWidth(std::string_view text, int scale);
// Height of a line, descenders included.
int TextHeight(int scale);
// Draws opaque text with its top left at (left, top). Throws
// std::invalid_argument for a character the font lacks.
void DrawText(CImage& image, int left, int top, std::string_view text, int scale, Rgb8 colour);

} // namespace kirva::pointergen
