#include "MPngFile.h"

#include <zlib.h>
#include <stdexcept>

namespace kirva::pointergen {
namespace {

void PutPngChunk(Bytes& out, std::string_view type, const Bytes& data) {
    PutU32BigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeStart = out.size();
    PutText(out, type);
    PutBytes(out, data);
    // The CRC covers the chunk type and its data.
    const auto* crcStart = out.data() + typeStart;
    const uLong crc = crc32(0L, crcStart, static_cast<uInt>(out.size() - typeStart));
    PutU32BigEndian(out, static_cast<std::uint32_t>(crc));
}

} // namespace

Bytes EncodePng(const CImage& image) {
    Bytes header;
    PutU32BigEndian(header, static_cast<std::uint32_t>(image.width));
    PutU32BigEndian(header, static_cast<std::uint32_t>(image.height));
    PutU8(header, 8); // bits per channel
    PutU8(header, 6); // colour type: RGBA
    PutU8(header, 0); // deflate
    PutU8(header, 0); // adaptive filtering
    PutU8(header, 0); // not interlaced

    // Each row: filter type 0 (none), then RGBA.
    Bytes raw;
    raw.reserve(static_cast<std::size_t>(image.height) * (static_cast<std::size_t>(image.width) * 4U + 1U));
    for (int y = 0; y < image.height; ++y) {
        PutU8(raw, 0);
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            raw.insert(raw.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("deflating the PNG image data failed");
    }
    packed.resize(packedSize);

    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutPngChunk(out, "IHDR", header);
    PutPngChunk(out, "IDAT", packed);
    PutPngChunk(out, "IEND", {});
    return out;
}

} // namespace kirva::pointergen
