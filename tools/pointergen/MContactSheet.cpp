#include "MContactSheet.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kirva::pointergen {
namespace {

constexpr int kMargin = 16;
constexpr int kSmallCell = 64;
constexpr int kLargeCell = 120;
constexpr int kLargeColumns = 8;

struct Background {
    std::uint8_t r, g, b;
};
constexpr std::array<Background, 2> kBackgrounds{{{238, 240, 238}, {36, 38, 36}}};

void FillRect(CImage& sheet, int left, int top, int width, int height, Background colour) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            std::uint8_t* p = sheet.Pixel(x, y);
            p[0] = colour.b;
            p[1] = colour.g;
            p[2] = colour.r;
            p[3] = 255;
        }
    }
}

// Blends a pointer image over the opaque sheet, centred in a cell.
void Place(CImage& sheet, const CImage& image, int cellLeft, int cellTop, int cell) {
    const int left = cellLeft + (cell - image.width) / 2;
    const int top = cellTop + (cell - image.height) / 2;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* src = image.Pixel(x, y);
            std::uint8_t* dst = sheet.Pixel(left + x, top + y);
            const int alpha = src[3];
            for (std::size_t c = 0; c < 3; ++c) {
                dst[c] = static_cast<std::uint8_t>((src[c] * alpha + dst[c] * (255 - alpha) + 127) / 255);
            }
        }
    }
}

} // namespace

CImage ComposeContactSheet(std::span<const CPointerImage> pointersSmall, std::span<const CPointerImage> pointersLarge) {
    const int count = static_cast<int>(std::max(pointersSmall.size(), pointersLarge.size()));
    const int largeRows = (count + kLargeColumns - 1) / kLargeColumns;
    const int width = 2 * kMargin + std::max(count * kSmallCell, kLargeColumns * kLargeCell);
    const int panelHeight = 2 * kMargin + kSmallCell + largeRows * kLargeCell;
    CImage sheet(width, panelHeight * static_cast<int>(kBackgrounds.size()));
    for (std::size_t panel = 0; panel < kBackgrounds.size(); ++panel) {
        const int top = static_cast<int>(panel) * panelHeight;
        FillRect(sheet, 0, top, width, panelHeight, kBackgrounds[panel]);
        const int smallLeft = (width - static_cast<int>(pointersSmall.size()) * kSmallCell) / 2;
        for (std::size_t i = 0; i < pointersSmall.size(); ++i) {
            Place(sheet, pointersSmall[i].image, smallLeft + static_cast<int>(i) * kSmallCell, top + kMargin, kSmallCell);
        }
        const int largeLeft = (width - kLargeColumns * kLargeCell) / 2;
        for (std::size_t i = 0; i < pointersLarge.size(); ++i) {
            const int column = static_cast<int>(i) % kLargeColumns;
            const int row = static_cast<int>(i) / kLargeColumns;
            Place(sheet, pointersLarge[i].image, largeLeft + column * kLargeCell,
                  top + kMargin + kSmallCell + row * kLargeCell, kLargeCell);
        }
    }
    return sheet;
}

} // namespace kirva::pointergen
