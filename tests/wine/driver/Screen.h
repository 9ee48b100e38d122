#pragma once

// What is on the screen: pixels copied from the screen's device context
// (other windows' pixels included), and the stock icons drawn the same way
// for comparison with the icon a message box shows.

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "WindowProbe.h"

namespace kirva::wine {

// 0x00RRGGBB, as RGB(0, 185, 0) reads 0x00B900.
using Pixel = std::uint32_t;

class CImage {
public:
    CImage(int width, int height) : mWidth(width), mHeight(height), mPixels(static_cast<std::size_t>(width * height)) {}
    [[nodiscard]] int Width() const { return mWidth; }
    [[nodiscard]] int Height() const { return mHeight; }
    [[nodiscard]] Pixel At(int x, int y) const { return mPixels[Index(x, y)]; }
    Pixel& At(int x, int y) { return mPixels[Index(x, y)]; }
    [[nodiscard]] const std::vector<Pixel>& Pixels() const { return mPixels; }

private:
    [[nodiscard]] std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * mWidth + x); }
    int mWidth;
    int mHeight;
    std::vector<Pixel> mPixels;
};

CImage CaptureScreen(const CPixelRect& rect);

// Draws icon onto a background of one colour, as a message box's icon static
// draws it, at the given size.
CImage RenderIcon(HICON icon, int width, int height, Pixel background);

// The stock icon a message box's icon static shows, by exact comparison with
// each of the four message box icons: L"stop", L"question", L"exclamation",
// L"information", or a description of the mismatch.
std::wstring IdentifyBoxIcon(HWND iconStatic);

// Draws text in font, black on white, from the top left corner of an image
// of the given size.
CImage RenderText(const LOGFONTW& font, std::wstring_view text, int width, int height);

std::wstring HexColour(Pixel pixel);

// Writes a 24-bit BMP (the screenshot of the README is converted from it).
bool SaveBmp(const CImage& image, const std::wstring& path);

} // namespace kirva::wine
