#include "MContactSheet.h"

#include "MPixelFont.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace kirva::pointergen {
namespace {

constexpr int kMargin = 16;
constexpr int kSmallCell = 64;
constexpr int kLargeCellWidth = 136;
constexpr int kLargeCellHeight = 120;
constexpr int kLabelScale = 2;
constexpr int kLabelGap = 10; // below the label, before the next row
constexpr int kLargeColumns = 8;
constexpr int kSizeGap = 24; // between two images of the size row

struct Panel {
    Rgb8 background;
    Rgb8 label;
};
constexpr std::array<Panel, 2> kPanels{{{{238, 240, 238}, {92, 98, 92}}, {{36, 38, 36}, {176, 182, 176}}}};

void FillRect(CImage& sheet, int left, int top, int width, int height, Rgb8 colour) {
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
void Place(CImage& sheet, const CImage& image, int cellLeft, int cellTop, int cellWidth, int cellHeight) {
    const int left = cellLeft + (cellWidth - image.width) / 2;
    const int top = cellTop + (cellHeight - image.height) / 2;
    for (int y = std::max(0, -top); y < image.height && top + y < sheet.height; ++y) {
        for (int x = std::max(0, -left); x < image.width && left + x < sheet.width; ++x) {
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

CImage ComposeContactSheet(std::span<const CSheetEntry> entries, std::span<const CSheetSize> sizes) {
    const int count = static_cast<int>(entries.size());
    const int largeRows = (count + kLargeColumns - 1) / kLargeColumns;
    const int rowHeight = kLargeCellHeight + TextHeight(kLabelScale) + kLabelGap;
    int sizesWidth = 0;
    int sizesHeight = 0;
    for (const CSheetSize& size : sizes) {
        sizesWidth += (sizesWidth > 0 ? kSizeGap : 0) + size.pointer.image.width;
        sizesHeight = std::max(sizesHeight, size.pointer.image.height);
    }
    const int sizesRowHeight = sizes.empty() ? 0 : kMargin + sizesHeight + TextHeight(kLabelScale) + kLabelGap;
    const int width = 2 * kMargin + std::max({count * kSmallCell, kLargeColumns * kLargeCellWidth, sizesWidth});
    const int panelHeight = 2 * kMargin + kSmallCell + largeRows * rowHeight + sizesRowHeight;
    CImage sheet(width, panelHeight * static_cast<int>(kPanels.size()));
    for (std::size_t panel = 0; panel < kPanels.size(); ++panel) {
        const int top = static_cast<int>(panel) * panelHeight;
        FillRect(sheet, 0, top, width, panelHeight, kPanels[panel].background);
        const int smallLeft = (width - count * kSmallCell) / 2;
        const int largeLeft = (width - kLargeColumns * kLargeCellWidth) / 2;
        for (int i = 0; i < count; ++i) {
            const CSheetEntry& entry = entries[static_cast<std::size_t>(i)];
            Place(sheet, entry.small.image, smallLeft + i * kSmallCell, top + kMargin, kSmallCell, kSmallCell);
            const int cellLeft = largeLeft + (i % kLargeColumns) * kLargeCellWidth;
            const int cellTop = top + kMargin + kSmallCell + (i / kLargeColumns) * rowHeight;
            Place(sheet, entry.large.image, cellLeft, cellTop, kLargeCellWidth, kLargeCellHeight);
            DrawText(sheet, cellLeft + (kLargeCellWidth - TextWidth(entry.label, kLabelScale)) / 2,
                     cellTop + kLargeCellHeight, entry.label, kLabelScale, kPanels[panel].label);
        }
        // The size row: each image at its own size, bottoms aligned, so that
        // the step from one size to the next shows as it is.
        const int sizesTop = top + kMargin + kSmallCell + largeRows * rowHeight + kMargin;
        int left = (width - sizesWidth) / 2;
        for (const CSheetSize& size : sizes) {
            const CImage& image = size.pointer.image;
            Place(sheet, image, left, sizesTop + sizesHeight - image.height, image.width, image.height);
            const std::string label = std::to_string(size.pixels);
            DrawText(sheet, left + (image.width - TextWidth(label, kLabelScale)) / 2, sizesTop + sizesHeight, label,
                     kLabelScale, kPanels[panel].label);
            left += image.width + kSizeGap;
        }
    }
    return sheet;
}

} // namespace kirva::pointergen
