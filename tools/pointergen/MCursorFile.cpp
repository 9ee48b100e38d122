#include "MCursorFile.h"

#include <stdexcept>

namespace kirva::pointergen {
namespace {

constexpr std::uint32_t kBitmapInfoHeaderSize = 40;
constexpr std::uint32_t kIconDirSize = 6;
constexpr std::uint32_t kIconDirEntrySize = 16;
constexpr std::uint32_t kCursorType = 2;
constexpr std::uint32_t kAniHeaderSize = 36;
constexpr std::uint32_t kAniFlagIcon = 0x1; // frames are icon/cursor data, not raw bitmaps
constexpr int kLargestDibSize = 128;        // larger images are stored as PNG

std::uint32_t U32(std::size_t v) { return static_cast<std::uint32_t>(v); }

std::size_t MaskStride(int width) { return ((static_cast<std::size_t>(width) + 31U) / 32U) * 4U; }

// The DIB of one image: header, colour rows bottom-up, AND mask rows bottom-up.
Bytes EncodeDib(const CImage& image) {
    const std::size_t colourBytes = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4U;
    const std::size_t maskBytes = MaskStride(image.width) * static_cast<std::size_t>(image.height);
    Bytes out;
    PutU32(out, kBitmapInfoHeaderSize);
    PutU32(out, U32(static_cast<std::size_t>(image.width)));
    PutU32(out, U32(static_cast<std::size_t>(image.height) * 2U)); // colour rows and mask rows together
    PutU16(out, 1);                                                // planes
    PutU16(out, 32);                                               // bits per pixel
    PutU32(out, 0);                                                // BI_RGB
    PutU32(out, U32(colourBytes + maskBytes));
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    // Room for the rows is made after the header: reserved before it, g++ 14
    // takes a push_back of the header for a free of a pointer into the block
    // (a false -Wfree-nonheap-object).
    out.reserve(out.size() + colourBytes + maskBytes);
    for (int y = image.height - 1; y >= 0; --y) {
        const std::uint8_t* row = image.Pixel(0, y);
        out.insert(out.end(), row, row + static_cast<std::size_t>(image.width) * 4U);
    }
    // Where alpha is not used, the mask decides: a set bit lets the screen
    // through. Mostly clear pixels count as transparent.
    for (int y = image.height - 1; y >= 0; --y) {
        Bytes row(MaskStride(image.width), 0);
        for (int x = 0; x < image.width; ++x) {
            if (image.Pixel(x, y)[3] < 128) {
                row[static_cast<std::size_t>(x) / 8U] |= static_cast<std::uint8_t>(0x80U >>
                                                                                   (static_cast<unsigned>(x) % 8U));
            }
        }
        PutBytes(out, row);
    }
    return out;
}

void PutChunk(Bytes& out, std::string_view id, const Bytes& data) {
    PutText(out, id);
    PutU32(out, U32(data.size()));
    PutBytes(out, data);
    if (data.size() % 2U != 0) {
        PutU8(out, 0); // chunks start at even offsets
    }
}

Bytes InfoText(std::string_view text) {
    Bytes data;
    PutText(data, text);
    PutU8(data, 0);
    return data;
}

} // namespace

Bytes EncodeCursor(std::span<const CPointerImage> images) {
    Bytes out;
    PutU16(out, 0);
    PutU16(out, kCursorType);
    PutU16(out, U32(images.size()));
    std::vector<Bytes> imageData;
    std::size_t offset = kIconDirSize + kIconDirEntrySize * images.size();
    for (const CPointerImage& entry : images) {
        const CImage& image = entry.image;
        if (image.width < 1 || image.width > 256 || image.height < 1 || image.height > 256 || entry.hotspotX < 0 ||
            entry.hotspotX >= image.width || entry.hotspotY < 0 || entry.hotspotY >= image.height) {
            throw std::invalid_argument("cursor image size or hotspot out of range");
        }
        if (image.width > kLargestDibSize && entry.png.empty()) {
            throw std::invalid_argument("a cursor image larger than 128 pixels needs its PNG file");
        }
        imageData.push_back(image.width > kLargestDibSize ? entry.png : EncodeDib(image));
        PutU8(out, static_cast<std::uint32_t>(image.width) & 0xFFU); // 256 is stored as 0
        PutU8(out, static_cast<std::uint32_t>(image.height) & 0xFFU);
        PutU8(out, 0); // no palette
        PutU8(out, 0);
        PutU16(out, static_cast<std::uint32_t>(entry.hotspotX));
        PutU16(out, static_cast<std::uint32_t>(entry.hotspotY));
        PutU32(out, U32(imageData.back().size()));
        PutU32(out, U32(offset));
        offset += imageData.back().size();
    }
    for (const Bytes& dib : imageData) {
        PutBytes(out, dib);
    }
    return out;
}

Bytes EncodeAnimatedCursor(std::span<const Bytes> frames, int jiffiesPerFrame, std::string_view title,
                           std::string_view artist) {
    if (frames.empty() || jiffiesPerFrame < 1) {
        throw std::invalid_argument("an animated cursor needs frames and a frame time");
    }
    Bytes header;
    PutU32(header, kAniHeaderSize);
    PutU32(header, U32(frames.size())); // frames stored
    PutU32(header, U32(frames.size())); // steps shown: each frame once, in order
    for (int i = 0; i < 4; ++i) {
        PutU32(header, 0); // width, height, bit count, planes: taken from the frames
    }
    PutU32(header, static_cast<std::uint32_t>(jiffiesPerFrame));
    PutU32(header, kAniFlagIcon);

    Bytes info;
    PutText(info, "INFO");
    PutChunk(info, "INAM", InfoText(title));
    PutChunk(info, "IART", InfoText(artist));

    Bytes frameList;
    PutText(frameList, "fram");
    for (const Bytes& frame : frames) {
        // Every frame chunk is of even length, so it needs no pad byte after
        // it: a reader that steps from chunk to chunk without the RIFF pad
        // (Wine's does) must still find the next frame. The byte added to an
        // odd-length frame lies after its last image, where no entry points.
        Bytes evenFrame = frame;
        if (evenFrame.size() % 2U != 0) {
            PutU8(evenFrame, 0);
        }
        PutChunk(frameList, "icon", evenFrame);
    }

    Bytes out;
    PutText(out, "RIFF");
    PutU32(out, 0); // patched below
    PutText(out, "ACON");
    PutChunk(out, "LIST", info);
    PutChunk(out, "anih", header);
    PutChunk(out, "LIST", frameList);
    PatchU32(out, 4, U32(out.size() - 8U));
    return out;
}

} // namespace kirva::pointergen
