// The contact sheet is a PNG that image viewers can open, and the picture in
// the README.

#include "MGeneratedSet.h"
#include "MPointerFileReader.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace kirva::testing {
namespace {

std::uint32_t BigEndian32(const FileBytes& b, std::size_t at) {
    return (static_cast<std::uint32_t>(b.at(at)) << 24U) | (static_cast<std::uint32_t>(b.at(at + 1)) << 16U) |
           (static_cast<std::uint32_t>(b.at(at + 2)) << 8U) | static_cast<std::uint32_t>(b.at(at + 3));
}

TEST(ContactSheet, IsAValidPngWithIntactImageChunksAlone) {
    const FileBytes png = ReadFileBytes(GeneratedPointerSet().sheet);
    const FileBytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(png.size(), signature.size());
    ASSERT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 0;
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
            // The renderer leaves out the alpha of an opaque image.
            EXPECT_TRUE(png[at + 17] == 6 || png[at + 17] == 2) << "colour type RGBA or RGB";
            channels = png[at + 17] == 6 ? 4U : 3U;
        } else if (type == "IDAT") {
            packed.insert(packed.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        } else {
            // Nothing of the renderer's own, such as a time, may reach the file.
            EXPECT_EQ(type, "IEND") << "a chunk beside the image";
        }
        lastChunk = type;
        at += 12U + length;
    }
    EXPECT_EQ(lastChunk, "IEND");
    ASSERT_GT(width, 0U);
    ASSERT_GT(height, 0U);

    const std::size_t rowBytes = 1U + channels * width;
    FileBytes raw(rowBytes * height + 1U); // one spare byte shows data beyond the image
    uLongf rawSize = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
    EXPECT_EQ(rawSize, rowBytes * height);
    for (std::size_t row = 0; row < height; ++row) {
        EXPECT_LE(raw[row * rowBytes], 4) << "unknown filter type in row " << row;
    }
}

// The picture in the README is the committed docs/pointers.png: it must be
// the sheet that the generator renders from the set as it is now. Pixels are
// compared, not bytes, and with a tolerance: another librsvg, pango or
// FreeType (Debian 12 and 13 ship different ones) smooths the edges of the
// pointers and places the strokes of the labels a little otherwise, which is
// no change of the sheet. So the two pictures are compared in blocks of 4 x 4
// pixels, where a label moved by half a pixel or drawn a little larger
// changes no block's mean by more than 24; a changed drawing, label or layout
// changes hundreds of blocks by far more.
TEST(ContactSheet, CommittedPictureIsTheOneTheGeneratorDraws) {
    constexpr int kBlock = 4;
    constexpr int kNoticeable = 24;                  // mean change of a channel in a block, out of 255
    constexpr double kMostNoticeableBlocks = 0.0005; // of all blocks: 0.05 %, some 48
    CursorImage committed;
    CursorImage drawn;
    ASSERT_NO_THROW(committed = ReadPng(ReadFileBytes(KIRVA_COMMITTED_SHEET)));
    ASSERT_NO_THROW(drawn = ReadPng(ReadFileBytes(GeneratedPointerSet().sheet)));
    ASSERT_EQ(committed.width, drawn.width) << "the sheet's layout changed";
    ASSERT_EQ(committed.height, drawn.height) << "the sheet's layout changed";
    std::size_t blocks = 0;
    std::size_t noticeable = 0;
    for (int top = 0; top + kBlock <= drawn.height; top += kBlock) {
        for (int left = 0; left + kBlock <= drawn.width; left += kBlock) {
            std::array<int, 4> change{};
            for (int y = top; y < top + kBlock; ++y) {
                for (int x = left; x < left + kBlock; ++x) {
                    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(drawn.width) +
                                            static_cast<std::size_t>(x)) *
                                           4U;
                    for (std::size_t c = 0; c < 4; ++c) {
                        change[c] += committed.bgra[at + c] - drawn.bgra[at + c];
                    }
                }
            }
            ++blocks;
            noticeable += std::any_of(change.begin(), change.end(),
                                      [](int sum) { return std::abs(sum) > kNoticeable * kBlock * kBlock; })
                              ? 1U
                              : 0U;
        }
    }
    EXPECT_LE(static_cast<double>(noticeable), kMostNoticeableBlocks * static_cast<double>(blocks))
        << noticeable << " of " << blocks << " blocks differ noticeably: docs/pointers.png is out of date. "
        << "After a deliberate change, bash scripts/update-pointer-reference.sh renders it anew";
}

} // namespace
} // namespace kirva::testing
