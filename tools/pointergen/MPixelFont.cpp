/*
 * Draws short labels straight into an image from a built-in bitmap font, without any font library.
 * Each character is looked up in a table of 5 x 9 patterns, and each marked cell becomes a square
 * of scale x scale pixels. TextWidth and TextHeight use the same cell measures as DrawText, so a
 * caller can work out a position before drawing. The table holds only some letters, with no digits
 * and no space, so a label with a new character needs a new glyph first.
 */
#include "MPixelFont.h"

#include <array>
#include <stdexcept>
#include <string>

namespace kirva::pointergen {
namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 9; // seven rows above the baseline, two below
constexpr int kSpacing = 1;

// Rows run from top to bottom, and '#' marks a painted cell. Each row must have exactly
// kGlyphWidth characters, because DrawText indexes them without checking the length.
struct Glyph {
    char character;
    std::array<std::string_view, kGlyphHeight> rows;
};

// clang-format off
constexpr std::array<Glyph, 27> kGlyphs{{
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", ".....", "....."}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####.", ".....", "....."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###.", ".....", "....."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####", ".....", "....."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", ".....", "....."}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", ".....", "....."}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#", ".....", "....."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#....", ".....", "....."}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####.", ".....", "....."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", ".....", "....."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#", ".....", "....."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####", ".....", "....."}},
    {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####", ".....", "....."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", ".....", "....."}},
    {'g', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
    {'h', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#", ".....", "....."}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###.", ".....", "....."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", ".....", "....."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#", ".....", "....."}},
    {'n', {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#", ".....", "....."}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", ".....", "....."}},
    {'p', {".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#....", ".....", "....."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####.", ".....", "....."}},
    {'t', {".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##.", ".....", "....."}},
    {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#.", ".....", "....."}},
    {'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####", ".....", "....."}},
}};
// clang-format on

const Glyph& GlyphOf(char c) {
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.character == c) {
            return glyph;
        }
    }
    // Only drawing finds a missing glyph; TextWidth measures such a text without complaint. The
    // text is looked up byte by byte, so a character of several bytes in UTF-8 ends here too.
    throw std::invalid_argument(std::string("the label font has no glyph for '") + c + "'");
}

} // namespace

int TextWidth(std::string_view text, int scale) {
    // Without this case the formula below would give -scale, as it takes off a spacing that was
    // never added.
    if (text.empty()) {
        return 0;
    }
    // Spacing stands between characters but not after the last: four characters at scale 2 take (4
    // * 6 - 1) * 2 = 46 pixels.
    return (static_cast<int>(text.size()) * (kGlyphWidth + kSpacing) - kSpacing) * scale;
}

// The height is the same for every text, since it includes the two rows below the baseline even
// when no letter reaches them.
int TextHeight(int scale) { return kGlyphHeight * scale; }

void DrawText(CImage& image, int left, int top, std::string_view text, int scale, Rgb8 colour) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The lookup happens as each character is reached, so when it throws, the characters
        // before it are already in the image.
        const Glyph& glyph = GlyphOf(text[i]);
        // Every character advances by the same width, narrow ones too: at scale 2 the third one
        // starts 2 * 6 * 2 = 24 pixels from left.
        const int glyphLeft = left + static_cast<int>(i) * (kGlyphWidth + kSpacing) * scale;
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int column = 0; column < kGlyphWidth; ++column) {
                if (glyph.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] != '#') {
                    continue;
                }
                // At scale 3, the cell in row 1, column 2 covers x from glyphLeft + 6 to + 8 and y
                // from top + 3 to + 5. A scale of 0 or less paints nothing.
                for (int dy = 0; dy < scale; ++dy) {
                    for (int dx = 0; dx < scale; ++dx) {
                        const int x = glyphLeft + column * scale + dx;
                        const int y = top + row * scale + dy;
                        // Pixel does no range check, so this test is what keeps writes inside the
                        // buffer. Text that runs over an edge is cut off there without an error.
                        if (x >= 0 && x < image.width && y >= 0 && y < image.height) {
                            std::uint8_t* p = image.Pixel(x, y);
                            p[0] = colour.b;
                            p[1] = colour.g;
                            p[2] = colour.r;
                            // Painted pixels become opaque and replace what was there without
                            // blending; unmarked cells leave the background as it is.
                            p[3] = 255;
                        }
                    }
                }
            }
        }
    }
}

} // namespace kirva::pointergen
