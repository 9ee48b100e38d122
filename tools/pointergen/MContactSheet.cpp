#include "MContactSheet.h"

#include "MPngFile.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace kirva::pointergen {
namespace {

constexpr int kMargin = 16;
constexpr int kSmallCell = 64;
constexpr int kLargeCellWidth = 136;
constexpr int kLargeCellHeight = 120;
constexpr int kLabelHeight = 18;   // the line of a label, below its pointer
constexpr int kLabelBaseline = 14; // from the top of that line
constexpr int kLabelFontSize = 17;
constexpr int kLabelGap = 10; // below the label, before the next row
constexpr int kLargeColumns = 8;
constexpr int kSizeGap = 24; // between two images of the size row
constexpr int kMagnification = 4;

struct Panel {
    std::string_view background;
    std::string_view label;
};
constexpr std::array<Panel, 2> kPanels{{{"#eef0ee", "#5c625c"}, {"#242624", "#b0b6b0"}}};

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2U) / 3U * 4U);
    for (std::size_t i = 0; i < bytes.size(); i += 3U) {
        const std::size_t left = bytes.size() - i;
        const std::uint32_t group = (static_cast<std::uint32_t>(bytes[i]) << 16U) |
                                    (left > 1U ? static_cast<std::uint32_t>(bytes[i + 1U]) << 8U : 0U) |
                                    (left > 2U ? static_cast<std::uint32_t>(bytes[i + 2U]) : 0U);
        out += kDigits[(group >> 18U) & 63U];
        out += kDigits[(group >> 12U) & 63U];
        out += left > 1U ? kDigits[(group >> 6U) & 63U] : '=';
        out += left > 2U ? kDigits[group & 63U] : '=';
    }
    return out;
}

// A pointer image centred in a cell, at its own size, so that it keeps its
// pixels exactly.
void Place(std::string& out, const CPointerImage& pointer, int cellLeft, int cellTop, int cellWidth, int cellHeight) {
    const int width = pointer.image.width;
    const int height = pointer.image.height;
    out += "<image x=\"" + std::to_string(cellLeft + (cellWidth - width) / 2) + "\" y=\"" +
           std::to_string(cellTop + (cellHeight - height) / 2) + "\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" xlink:href=\"data:image/png;base64," + Base64(pointer.png) +
           "\"/>\n";
}

// The image with each pixel a square of `factor` pixels: no smoothing.
CPointerImage Magnified(const CPointerImage& pointer, int factor) {
    const CImage& small = pointer.image;
    CPointerImage large;
    large.image = CImage(small.width * factor, small.height * factor);
    for (int y = 0; y < large.image.height; ++y) {
        for (int x = 0; x < large.image.width; ++x) {
            std::copy_n(small.Pixel(x / factor, y / factor), 4, large.image.Pixel(x, y));
        }
    }
    large.png = EncodePng(large.image);
    return large;
}

// A label centred on `centre`, its line starting at `top`. The labels are
// role names and numbers, which need no escaping.
void Label(std::string& out, std::string_view text, int centre, int top, std::string_view colour) {
    out += "<text x=\"" + std::to_string(centre) + "\" y=\"" + std::to_string(top + kLabelBaseline) + "\" fill=\"" +
           std::string(colour) + "\">" + std::string(text) + "</text>\n";
}

} // namespace

std::string ContactSheetDocument(std::span<const CSheetEntry> entries, std::span<const CSheetSize> sizes) {
    const int count = static_cast<int>(entries.size());
    const int largeRows = (count + kLargeColumns - 1) / kLargeColumns;
    const int rowHeight = kLargeCellHeight + kLabelHeight + kLabelGap;
    int sizesWidth = 0;
    int sizesHeight = 0;
    for (const CSheetSize& size : sizes) {
        sizesWidth += (sizesWidth > 0 ? kSizeGap : 0) + size.pointer.image.width;
        sizesHeight = std::max(sizesHeight, size.pointer.image.height);
    }
    const int sizesRowHeight = sizes.empty() ? 0 : kMargin + sizesHeight + kLabelHeight + kLabelGap;
    std::vector<CPointerImage> magnified;
    int magnifiedSize = 0;
    for (const CSheetEntry& entry : entries) {
        magnified.push_back(Magnified(entry.small, kMagnification));
        magnifiedSize = std::max({magnifiedSize, magnified.back().image.width, magnified.back().image.height});
    }
    const int magnifiedCell = magnifiedSize + kMargin / 2;
    const int magnifiedRowHeight = magnifiedSize + kLabelHeight + kLabelGap;
    const int magnifiedHeight = entries.empty() ? 0 : kMargin + largeRows * magnifiedRowHeight;
    const int width = 2 * kMargin + std::max({count * kSmallCell, kLargeColumns * kLargeCellWidth, sizesWidth,
                                              kLargeColumns * magnifiedCell});
    const int panelHeight = 2 * kMargin + kSmallCell + largeRows * rowHeight + sizesRowHeight + magnifiedHeight;
    const int height = panelHeight * static_cast<int>(kPanels.size());

    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
        std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
        ' ' + std::to_string(height) + "\">\n";
    out += "<g font-family=\"" + std::string(kSheetFont) + "\" font-size=\"" + std::to_string(kLabelFontSize) +
           "\" text-anchor=\"middle\">\n";
    for (std::size_t panel = 0; panel < kPanels.size(); ++panel) {
        const int top = static_cast<int>(panel) * panelHeight;
        out += "<rect x=\"0\" y=\"" + std::to_string(top) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
               std::to_string(panelHeight) + "\" fill=\"" + std::string(kPanels[panel].background) + "\"/>\n";
        const int smallLeft = (width - count * kSmallCell) / 2;
        const int largeLeft = (width - kLargeColumns * kLargeCellWidth) / 2;
        for (int i = 0; i < count; ++i) {
            const CSheetEntry& entry = entries[static_cast<std::size_t>(i)];
            Place(out, entry.small, smallLeft + i * kSmallCell, top + kMargin, kSmallCell, kSmallCell);
            const int cellLeft = largeLeft + (i % kLargeColumns) * kLargeCellWidth;
            const int cellTop = top + kMargin + kSmallCell + (i / kLargeColumns) * rowHeight;
            Place(out, entry.large, cellLeft, cellTop, kLargeCellWidth, kLargeCellHeight);
            Label(out, entry.label, cellLeft + kLargeCellWidth / 2, cellTop + kLargeCellHeight, kPanels[panel].label);
        }
        // The size row: each image at its own size, bottoms aligned, so that
        // the step from one size to the next shows as it is.
        const int sizesTop = top + kMargin + kSmallCell + largeRows * rowHeight + kMargin;
        int left = (width - sizesWidth) / 2;
        for (const CSheetSize& size : sizes) {
            const CImage& image = size.pointer.image;
            Place(out, size.pointer, left, sizesTop + sizesHeight - image.height, image.width, image.height);
            Label(out, std::to_string(size.pixels), left + image.width / 2, sizesTop + sizesHeight,
                  kPanels[panel].label);
            left += image.width + kSizeGap;
        }
        // The small set magnified, in the columns of the large one.
        const int magnifiedTop = top + kMargin + kSmallCell + largeRows * rowHeight + sizesRowHeight + kMargin;
        const int magnifiedLeft = (width - kLargeColumns * magnifiedCell) / 2;
        for (int i = 0; i < count; ++i) {
            const int cellLeft = magnifiedLeft + (i % kLargeColumns) * magnifiedCell;
            const int cellTop = magnifiedTop + (i / kLargeColumns) * magnifiedRowHeight;
            Place(out, magnified[static_cast<std::size_t>(i)], cellLeft, cellTop, magnifiedCell, magnifiedSize);
            Label(out, entries[static_cast<std::size_t>(i)].label, cellLeft + magnifiedCell / 2,
                  cellTop + magnifiedSize, kPanels[panel].label);
        }
    }
    out += "</g>\n</svg>\n";
    return out;
}

} // namespace kirva::pointergen
