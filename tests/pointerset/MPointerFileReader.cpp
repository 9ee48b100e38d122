/*
 * Turns the raw bytes of .cur, .ani and PNG files into pixel and header structs, and throws at the
 * first structural fault. ReadFileBytes supplies the bytes. ReadCursor walks the icon directory
 * and hands each image to the PNG or the DIB reader according to its first bytes.
 * ReadAnimatedCursor only splits the RIFF container, so each frame it returns is still a whole
 * cursor file that has to go through ReadCursor. No state is kept between calls, and the results
 * own copies of their data, so the input may be freed afterwards.
 */
#include "MPointerFileReader.h"

#include <zlib.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace kirva::testing {
namespace {

// Because this never returns, a check that fails needs no error value, and the code after it can
// rely on the checked condition.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// Returns 32 bits rather than a byte so that U32BigEndian can shift it by 24 without reaching the
// sign bit of an int.
std::uint32_t U8(std::span<const std::uint8_t> b, std::size_t at) {
    if (at >= b.size()) {
        Fail("read past the end at offset " + std::to_string(at));
    }
    return b[at];
}

std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 2 > b.size()) {
        Fail("read past the end at offset " + std::to_string(at));
    }
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8U);
}

// The pointer formats store the low byte first: 28 00 00 00 in hex reads as 40. PNG uses the
// opposite order and needs U32BigEndian.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) { return U16(b, at) | (U16(b, at + 2) << 16U); }

std::string FourCC(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 4 > b.size()) {
        Fail("chunk id past the end at offset " + std::to_string(at));
    }
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

std::uint32_t U32BigEndian(std::span<const std::uint8_t> b, std::size_t at) {
    return (U8(b, at) << 24U) | (U8(b, at + 1) << 16U) | (U8(b, at + 2) << 8U) | U8(b, at + 3);
}

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(std::span<const std::uint8_t> data) {
    return data.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin());
}

// Picks the neighbour closest to left + up - upLeft. With left 10, up 20 and upLeft 15 the
// estimate is 15, so the distances are 5, 5 and 0 and upLeft wins. Ties go to left, then up;
// another order would decode wrong pixels.
int PaethPredictor(int left, int up, int upLeft) {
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

// Works in three passes: gather the chunks, inflate the joined data, then undo the row filters.
// The hotspot stays 0, as a PNG has none; ReadCursor fills it in.
CursorImage ReadPng(std::span<const std::uint8_t> png) {
    if (!IsPng(png)) {
        Fail("no PNG signature");
    }
    CursorImage image;
    FileBytes packed;
    bool ended = false;
    std::size_t channels = 4;
    for (std::size_t at = kPngSignature.size(); at < png.size() && !ended;) {
        const std::size_t length = U32BigEndian(png, at);
        // The 12 bytes are the length, type and CRC fields, 4 each. This check comes first because
        // the CRC call below reads through a raw pointer.
        if (at + 12U + length > png.size()) {
            Fail("PNG chunk runs past the end of the image data");
        }
        const std::string type = FourCC(png, at + 4);
        const auto body = png.subspan(at + 8, length);
        // The CRC covers the type and the body but not the length field, hence the start at offset
        // 4 and the 4 extra bytes.
        if (crc32(crc32(0L, nullptr, 0), png.data() + at + 4, static_cast<uInt>(length + 4U)) !=
            U32BigEndian(png, at + 8 + length)) {
            Fail("PNG chunk " + type + " has a wrong CRC");
        }
        if (type == "IHDR") {
            image.width = static_cast<int>(U32BigEndian(body, 0));
            image.height = static_cast<int>(U32BigEndian(body, 4));
            if (U8(body, 8) != 8 || (U8(body, 9) != 6 && U8(body, 9) != 2) || U8(body, 12) != 0) {
                Fail("PNG image is not 8-bit RGBA or RGB without interlacing");
            }
            channels = U8(body, 9) == 6 ? 4U : 3U;
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks at any byte, so the pieces are
            // joined before inflating.
            packed.insert(packed.end(), body.begin(), body.end());
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12U + length;
    }
    // Sizes start at 0, so a missing IHDR is caught here too, as is a size too large for an int,
    // which turns negative.
    if (!ended || image.width < 1 || image.height < 1) {
        Fail("PNG image lacks its header or its end");
    }
    const auto w = static_cast<std::size_t>(image.width);
    const auto h = static_cast<std::size_t>(image.height);
    const std::size_t stride = w * channels;
    // Each row is preceded by one filter byte: an RGB image 3 pixels wide has a stride of 9 and
    // takes 10 bytes per row.
    FileBytes raw((stride + 1U) * h + 1U); // one spare byte shows data beyond the image
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != (stride + 1U) * h) {
        Fail("PNG image data does not inflate to exactly its rows");
    }
    image.bitCount = static_cast<int>(channels * 8U);
    image.isPng = true;
    image.bgra.resize(w * h * 4U);
    // The filters treat the row above the first one as all zeros.
    FileBytes previous(stride, 0);
    for (std::size_t row = 0; row < h; ++row) {
        const std::uint8_t filter = raw[row * (stride + 1U)];
        FileBytes current(stride);
        for (std::size_t i = 0; i < stride; ++i) {
            const int value = raw[row * (stride + 1U) + 1U + i];
            // Filters work on bytes, not pixels: left is the same channel one pixel back, already
            // decoded, and 0 for the first pixel of a row.
            const int left = i >= channels ? current[i - channels] : 0;
            const int up = previous[i];
            const int upLeft = i >= channels ? previous[i - channels] : 0;
            int prediction = 0;
            switch (filter) {
            case 0: break;
            case 1: prediction = left; break;
            case 2: prediction = up; break;
            // The sum is an int and must not wrap at 256: 200 and 100 average to 150.
            case 3: prediction = (left + up) / 2; break;
            case 4: prediction = PaethPredictor(left, up, upLeft); break;
            default: Fail("PNG row " + std::to_string(row) + " has unknown filter " + std::to_string(filter));
            }
            // The cast keeps the sum modulo 256, as the filters require: 250 + 10 gives 4.
            current[i] = static_cast<std::uint8_t>(value + prediction);
        }
        for (std::size_t x = 0; x < w; ++x) { // RGBA or RGB to BGRA
            const std::uint8_t* p = &current[x * channels];
            std::uint8_t* out = &image.bgra[(row * w + x) * 4U];
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = channels == 4U ? p[3] : 255;
        }
        previous = std::move(current);
    }
    return image;
}

namespace {

// The directory and the PNG header both state the size, and they have to agree.
CursorImage ReadPngEntry(std::span<const std::uint8_t> png, int width, int height) {
    CursorImage image = ReadPng(png);
    if (image.width != width || image.height != height) {
        Fail("PNG image is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
             "; the directory entry says " + std::to_string(width) + "x" + std::to_string(height));
    }
    return image;
}

// Reads a 40-byte header, then the colour rows, then the 1-bit mask rows. Width and height come
// from the directory entry, so they lie between 1 and 256.
CursorImage ReadDib(std::span<const std::uint8_t> dib, int width, int height) {
    if (U32(dib, 0) != 40) {
        Fail("image header is not a 40-byte BITMAPINFOHEADER");
    }
    CursorImage image;
    image.width = static_cast<int>(U32(dib, 4));
    const auto doubledHeight = static_cast<int>(U32(dib, 8));
    image.height = doubledHeight / 2;
    image.bitCount = static_cast<int>(U16(dib, 14));
    // Compares the doubled height itself, since halving would hide an odd value: 65 / 2 is also
    // 32.
    if (image.width != width || doubledHeight != 2 * height) {
        Fail("image header " + std::to_string(image.width) + "x" + std::to_string(doubledHeight) +
             " does not match the directory entry " + std::to_string(width) + "x" + std::to_string(height) +
             " (the height must be doubled)");
    }
    if (U16(dib, 12) != 1 || U32(dib, 16) != 0) {
        Fail("image must have one plane and no compression");
    }
    if (image.bitCount != 32) {
        Fail("image has " + std::to_string(image.bitCount) + " bits per pixel, not 32");
    }
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    // Mask rows are padded to whole 4-byte units: 32 pixels take 4 bytes, 48 pixels take 8.
    const std::size_t maskStride = (w + 31U) / 32U * 4U;
    const std::size_t expected = 40U + w * h * 4U + maskStride * h;
    // A 32x32 image needs 40 + 4096 + 128 = 4264 bytes. The copy loops below index without checks
    // and depend on this exact match.
    if (dib.size() != expected) {
        Fail("image data is " + std::to_string(dib.size()) + " bytes, expected " + std::to_string(expected));
    }
    image.bgra.resize(w * h * 4U);
    image.maskSet.resize(w * h);
    for (std::size_t row = 0; row < h; ++row) {
        const std::size_t fileRow = h - 1U - row; // both bitmaps are stored bottom-up
        // The file already holds BGRA, so only the row order changes.
        std::copy_n(dib.begin() + static_cast<std::ptrdiff_t>(40U + fileRow * w * 4U), w * 4U,
                    image.bgra.begin() + static_cast<std::ptrdiff_t>(row * w * 4U));
        const std::size_t maskRow = 40U + w * h * 4U + fileRow * maskStride;
        for (std::size_t x = 0; x < w; ++x) {
            // The leftmost pixel is the highest bit: x = 10 is read from byte 1, shifted right by
            // 5.
            image.maskSet[row * w + x] = ((static_cast<unsigned>(dib[maskRow + x / 8U]) >> (7U - x % 8U)) & 1U) != 0;
        }
    }
    return image;
}

} // namespace

FileBytes ReadFileBytes(const std::filesystem::path& path) {
    // Binary mode matters on Windows, where text mode would alter CR LF pairs in the data.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail("cannot open " + path.string());
    }
    return FileBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<CursorImage> ReadCursor(std::span<const std::uint8_t> bytes) {
    if (U16(bytes, 0) != 0 || U16(bytes, 2) != 2) {
        Fail("not a cursor file: the directory type must be 2");
    }
    const std::size_t count = U16(bytes, 4);
    if (count == 0) {
        Fail("cursor file holds no image");
    }
    std::vector<CursorImage> images;
    // The first image may start only after the directory, at byte 38 for two entries. Later images
    // must follow in directory order; gaps are allowed.
    std::size_t previousEnd = 6U + 16U * count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6U + 16U * i;
        // A stored 0 means 256.
        const int width = U8(bytes, entry) == 0 ? 256 : static_cast<int>(U8(bytes, entry));
        const int height = U8(bytes, entry + 1) == 0 ? 256 : static_cast<int>(U8(bytes, entry + 1));
        const std::size_t size = U32(bytes, entry + 8);
        const std::size_t offset = U32(bytes, entry + 12);
        if (offset < previousEnd || offset + size > bytes.size()) {
            Fail("image " + std::to_string(i) + " lies outside the file or overlaps another");
        }
        previousEnd = offset + size;
        const auto data = bytes.subspan(offset, size);
        // The directory does not say how an image is stored, so the PNG signature decides.
        CursorImage image = IsPng(data) ? ReadPngEntry(data, width, height) : ReadDib(data, width, height);
        // In a cursor directory these two fields hold the hotspot, so it is set here for both
        // image kinds.
        image.hotspotX = static_cast<int>(U16(bytes, entry + 4));
        image.hotspotY = static_cast<int>(U16(bytes, entry + 6));
        images.push_back(std::move(image));
    }
    return images;
}

// Collects the chunks in whatever order they come and skips unknown ones. Counts in the header are
// not compared with the frames found; that is left to the caller.
AnimatedCursor ReadAnimatedCursor(std::span<const std::uint8_t> bytes) {
    if (FourCC(bytes, 0) != "RIFF" || FourCC(bytes, 8) != "ACON") {
        Fail("not a RIFF ACON file");
    }
    // The stored size leaves out the RIFF id and the size field itself: a file of 1000 bytes
    // stores 992.
    if (U32(bytes, 4) + 8U != bytes.size()) {
        Fail("RIFF size " + std::to_string(U32(bytes, 4)) + " does not match the file size " +
             std::to_string(bytes.size()));
    }
    AnimatedCursor ani;
    bool sawHeader = false;
    bool sawFrames = false;
    const auto readList = [&](std::span<const std::uint8_t> body) {
        std::vector<std::uint32_t> values;
        if (body.size() % 4U != 0) {
            Fail("rate or seq chunk size is not a multiple of 4");
        }
        for (std::size_t at = 0; at < body.size(); at += 4) {
            values.push_back(U32(body, at));
        }
        return values;
    };
    for (std::size_t at = 12; at < bytes.size();) {
        const std::string id = FourCC(bytes, at);
        const std::size_t size = U32(bytes, at + 4);
        if (at + 8U + size > bytes.size()) {
            Fail("chunk " + id + " runs past the end of the file");
        }
        const auto body = bytes.subspan(at + 8U, size);
        if (id == "anih") {
            if (size != 36) {
                Fail("anih chunk is " + std::to_string(size) + " bytes, not 36");
            }
            ani.headerSize = U32(body, 0);
            ani.frameCount = U32(body, 4);
            ani.stepCount = U32(body, 8);
            ani.displayRate = U32(body, 28);
            ani.flags = U32(body, 32);
            sawHeader = true;
        } else if (id == "rate") {
            // An empty chunk still gives a present but empty list, which differs from having no
            // chunk.
            ani.rates = readList(body);
        } else if (id == "seq ") {
            // The id has a trailing space, as chunk ids are four characters long.
            ani.sequence = readList(body);
        } else if (id == "LIST" && FourCC(body, 0) == "fram") {
            // Starts after the 4-byte list type. Lists of another type are passed over.
            for (std::size_t sub = 4; sub < body.size();) {
                const std::size_t frameSize = U32(body, sub + 4);
                if (FourCC(body, sub) != "icon" || sub + 8U + frameSize > body.size()) {
                    Fail("LIST fram holds a chunk that is not a complete icon chunk");
                }
                const auto frame = body.subspan(sub + 8U, frameSize);
                ani.frames.emplace_back(frame.begin(), frame.end());
                sub += 8U + frameSize + (frameSize % 2U);
            }
            sawFrames = true;
        }
        // Chunks start at even offsets, so a body of 5 bytes advances by 14. The size field does
        // not count the pad byte.
        at += 8U + size + (size % 2U);
    }
    if (!sawHeader || !sawFrames) {
        Fail("animated cursor lacks its anih chunk or its LIST fram");
    }
    return ani;
}

} // namespace kirva::testing
