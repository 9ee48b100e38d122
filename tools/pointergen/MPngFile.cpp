#include "MPngFile.h"

#include <zlib.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace kirva::pointergen {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t BigEndian32(const Bytes& bytes, std::size_t at) {
    return (static_cast<std::uint32_t>(bytes[at]) << 24U) | (static_cast<std::uint32_t>(bytes[at + 1]) << 16U) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 8U) | static_cast<std::uint32_t>(bytes[at + 3]);
}

struct Chunk {
    std::string type;
    std::size_t begin = 0; // offset of its length field
    std::size_t length = 0;
};

// The chunks of a PNG up to its IEND, each checked to lie within the file.
std::vector<Chunk> ChunksOf(const Bytes& png) {
    if (png.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), png.begin())) {
        throw std::runtime_error("the renderer's output is not a PNG file");
    }
    std::vector<Chunk> chunks;
    for (std::size_t at = kSignature.size(); at + 12U <= png.size();) {
        const std::size_t length = BigEndian32(png, at);
        if (length > png.size() - at - 12U) {
            throw std::runtime_error("a PNG chunk runs past the end of the file");
        }
        chunks.push_back({std::string(reinterpret_cast<const char*>(&png[at + 4]), 4), at, length});
        if (chunks.back().type == "IEND") {
            return chunks;
        }
        at += 12U + length;
    }
    throw std::runtime_error("the PNG file has no end");
}

int Paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return left;
    }
    return toUp <= toUpLeft ? up : upLeft;
}

} // namespace

CImage DecodePng(const Bytes& png) {
    int width = 0;
    int height = 0;
    Bytes packed;
    for (const Chunk& chunk : ChunksOf(png)) {
        const std::size_t data = chunk.begin + 8U;
        if (chunk.type == "IHDR") {
            if (chunk.length != 13U) {
                throw std::runtime_error("the PNG header is malformed");
            }
            width = static_cast<int>(BigEndian32(png, data));
            height = static_cast<int>(BigEndian32(png, data + 4));
            if (png[data + 8] != 8 || png[data + 9] != 6 || png[data + 12] != 0 || width < 1 || height < 1 ||
                width > 4096 || height > 4096) {
                throw std::runtime_error("the renderer wrote a PNG image that is not 8-bit RGBA, or of no size");
            }
        } else if (chunk.type == "IDAT") {
            packed.insert(packed.end(), png.begin() + static_cast<std::ptrdiff_t>(data),
                          png.begin() + static_cast<std::ptrdiff_t>(data + chunk.length));
        }
    }
    if (width == 0) {
        throw std::runtime_error("the PNG file has no header");
    }
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const std::size_t stride = w * 4U;
    Bytes raw((stride + 1U) * h + 1U); // one spare byte shows data beyond the image
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != (stride + 1U) * h) {
        throw std::runtime_error("the PNG image data does not inflate to its rows");
    }

    CImage image(width, height);
    Bytes previous(stride, 0);
    Bytes current(stride, 0);
    for (std::size_t row = 0; row < h; ++row) {
        const std::uint8_t filter = raw[row * (stride + 1U)];
        const std::uint8_t* in = &raw[row * (stride + 1U) + 1U];
        for (std::size_t i = 0; i < stride; ++i) {
            const int left = i >= 4U ? current[i - 4U] : 0;
            const int up = previous[i];
            const int upLeft = i >= 4U ? previous[i - 4U] : 0;
            int prediction = 0;
            switch (filter) {
            case 0: break;
            case 1: prediction = left; break;
            case 2: prediction = up; break;
            case 3: prediction = (left + up) / 2; break;
            case 4: prediction = Paeth(left, up, upLeft); break;
            default: throw std::runtime_error("a PNG row has an unknown filter");
            }
            current[i] = static_cast<std::uint8_t>((in[i] + prediction) & 0xFF);
        }
        // RGBA in the file, BGRA in the image.
        for (std::size_t x = 0; x < w; ++x) {
            std::uint8_t* out = image.Pixel(static_cast<int>(x), static_cast<int>(row));
            out[0] = current[x * 4U + 2U];
            out[1] = current[x * 4U + 1U];
            out[2] = current[x * 4U];
            out[3] = current[x * 4U + 3U];
        }
        std::swap(previous, current);
    }
    return image;
}

Bytes ImageChunksOf(const Bytes& png) {
    Bytes out(kSignature.begin(), kSignature.end());
    for (const Chunk& chunk : ChunksOf(png)) {
        // A chunk is critical when the first letter of its type is upper case.
        if (chunk.type[0] >= 'A' && chunk.type[0] <= 'Z') {
            out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(chunk.begin),
                       png.begin() + static_cast<std::ptrdiff_t>(chunk.begin + 12U + chunk.length));
        }
    }
    return out;
}

} // namespace kirva::pointergen
