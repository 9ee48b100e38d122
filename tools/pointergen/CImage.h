#pragma once

// A 32-bit image as the pointer files store it: rows from the top, four bytes
// per pixel in the order blue, green, red, alpha, colour not premultiplied.

#include <cstdint>
#include <vector>

namespace kirva::pointergen {

struct CImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;

    CImage() = default;
    CImage(int w, int h) : width(w), height(h), bgra(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4U) {}

    std::uint8_t* Pixel(int x, int y) {
        return bgra.data() +
               (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4U;
    }
    const std::uint8_t* Pixel(int x, int y) const {
        return bgra.data() +
               (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4U;
    }
};

// One image of a pointer with its hotspot in pixels from the top left, and
// the PNG file it was rendered to, which the largest images are stored as.
struct CPointerImage {
    CImage image;
    int hotspotX = 0;
    int hotspotY = 0;
    std::vector<std::uint8_t> png;
};

} // namespace kirva::pointergen
