// The contact sheet is a PNG that image viewers can open.

#include "MGeneratedSet.h"
#include "MPointerFileReader.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <cstdlib>
#include <string>

namespace kirva::testing {
namespace {

std::uint32_t BigEndian32(const FileBytes& b, std::size_t at) {
    return (static_cast<std::uint32_t>(b.at(at)) << 24U) | (static_cast<std::uint32_t>(b.at(at + 1)) << 16U) |
           (static_cast<std::uint32_t>(b.at(at + 2)) << 8U) | static_cast<std::uint32_t>(b.at(at + 3));
}

TEST(ContactSheet, IsAValidRgbaPngWithIntactChunksAndImageData) {
    const FileBytes png = ReadFileBytes(GeneratedPointerSet().sheet);
    const FileBytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(png.size(), signature.size());
    ASSERT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    FileBytes packed;
    std::string lastChunk;
    for (std::size_t at = signature.size(); at < png.size();) {
        const std::uint32_t length = BigEndian32(png, at);
        ASSERT_LE(at + 12U + length, png.size()) << "chunk runs past the end";
        const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        SCOPED_TRACE(type);
        const uLong crc = crc32(0L, &png[at + 4], static_cast<uInt>(length + 4U));
        EXPECT_EQ(crc, BigEndian32(png, at + 8U + length)) << "CRC mismatch";
        if (type == "IHDR") {
            width = BigEndian32(png, at + 8);
            height = BigEndian32(png, at + 12);
            EXPECT_EQ(png[at + 16], 8) << "bit depth";
            EXPECT_EQ(png[at + 17], 6) << "colour type RGBA";
        } else if (type == "IDAT") {
            packed.insert(packed.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        }
        lastChunk = type;
        at += 12U + length;
    }
    EXPECT_EQ(lastChunk, "IEND");
    ASSERT_GT(width, 0U);
    ASSERT_GT(height, 0U);

    const std::size_t rowBytes = 1U + 4U * width;
    FileBytes raw(rowBytes * height + 1U); // one spare byte shows data beyond the image
    uLongf rawSize = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
    EXPECT_EQ(rawSize, rowBytes * height);
    for (std::size_t row = 0; row < height; ++row) {
        EXPECT_LE(raw[row * rowBytes], 4) << "unknown filter type in row " << row;
    }
}

// The picture in the README is the committed docs/pointers.png: it must be
// the sheet that the generator draws from the set as it is now. Pixels are
// compared, not bytes, so another zlib that packs the same image otherwise
// does not count as a change.
TEST(ContactSheet, CommittedPictureIsTheOneTheGeneratorDraws) {
    CursorImage committed;
    CursorImage drawn;
    ASSERT_NO_THROW(committed = ReadPng(ReadFileBytes(KIRVA_COMMITTED_SHEET)));
    ASSERT_NO_THROW(drawn = ReadPng(ReadFileBytes(GeneratedPointerSet().sheet)));
    ASSERT_EQ(committed.width, drawn.width) << "the sheet's layout changed";
    ASSERT_EQ(committed.height, drawn.height) << "the sheet's layout changed";
    std::size_t differing = 0;
    for (std::size_t i = 0; i < drawn.bgra.size(); ++i) {
        differing += std::abs(committed.bgra[i] - drawn.bgra[i]) > 1 ? 1U : 0U;
    }
    EXPECT_EQ(differing, 0U) << "docs/pointers.png is out of date: copy the sheet the build draws "
                                "(build/<preset>/pointerset/pointers.png) over it";
}

} // namespace
} // namespace kirva::testing
