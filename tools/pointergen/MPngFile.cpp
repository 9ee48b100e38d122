#include "MPngFile.h"

#include <png.h>
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kirva::pointergen {

CImage DecodePng(const Bytes& png) {
    png_image header{};
    header.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&header, png.data(), png.size()) == 0) {
        throw std::runtime_error(std::string("the renderer's output is not a PNG image: ") + header.message);
    }
    // The renderer draws pointers and one contact sheet; a larger picture
    // would only be a damaged file asking for gigabytes.
    constexpr png_uint_32 kLargest = 4096;
    if (header.width > kLargest || header.height > kLargest) {
        png_image_free(&header);
        throw std::runtime_error("the renderer wrote a PNG image larger than 4096 pixels");
    }
    header.format = PNG_FORMAT_BGRA;
    CImage image(static_cast<int>(header.width), static_cast<int>(header.height));
    if (png_image_finish_read(&header, nullptr, image.bgra.data(), 0, nullptr) == 0) {
        throw std::runtime_error(std::string("the renderer's PNG image cannot be read: ") + header.message);
    }
    return image;
}

Bytes EncodePng(const CImage& image) {
    png_image header{};
    header.version = PNG_IMAGE_VERSION;
    header.width = static_cast<png_uint_32>(image.width);
    header.height = static_cast<png_uint_32>(image.height);
    header.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&header, nullptr, &size, 0, image.bgra.data(), 0, nullptr) == 0) {
        throw std::runtime_error(std::string("cannot write a PNG image: ") + header.message);
    }
    Bytes png(size);
    if (png_image_write_to_memory(&header, png.data(), &size, 0, image.bgra.data(), 0, nullptr) == 0) {
        throw std::runtime_error(std::string("cannot write a PNG image: ") + header.message);
    }
    png.resize(size);
    return ImageChunksOf(png);
}

Bytes ImageChunksOf(const Bytes& png) {
    constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), png.begin())) {
        throw std::runtime_error("the renderer's output is not a PNG file");
    }
    Bytes out(kSignature.begin(), kSignature.end());
    for (std::size_t at = kSignature.size(); at + 12U <= png.size();) {
        const std::size_t length = (std::size_t{png[at]} << 24U) | (std::size_t{png[at + 1]} << 16U) |
                                   (std::size_t{png[at + 2]} << 8U) | std::size_t{png[at + 3]};
        if (length > png.size() - at - 12U) {
            throw std::runtime_error("a PNG chunk runs past the end of the file");
        }
        // A chunk is critical when the first letter of its type is upper case.
        const std::uint8_t first = png[at + 4];
        if (first >= 'A' && first <= 'Z') {
            out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at),
                       png.begin() + static_cast<std::ptrdiff_t>(at + 12U + length));
        }
        if (std::string_view(reinterpret_cast<const char*>(&png[at + 4]), 4) == "IEND") {
            return out;
        }
        at += 12U + length;
    }
    throw std::runtime_error("the PNG file has no end");
}

} // namespace kirva::pointergen
