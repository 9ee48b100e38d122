#pragma once

// An independent reader of the Windows pointer formats for the tests. It
// shares no code with the generator's writers, so a fault in a writer cannot
// hide behind the same fault in the reader. Every structural fault throws a
// std::runtime_error that says what is wrong.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kirva::testing {

using FileBytes = std::vector<std::uint8_t>;

FileBytes ReadFileBytes(const std::filesystem::path& path);

struct CursorImage {
    int width = 0;
    int height = 0;
    int hotspotX = 0;
    int hotspotY = 0;
    int bitCount = 0;
    std::vector<std::uint8_t> bgra; // rows from the top, straight alpha
    std::vector<bool> maskSet;      // AND mask bits, rows from the top; empty for a PNG image
    bool isPng = false;             // stored as a PNG, which carries no AND mask

    std::uint8_t Alpha(int x, int y) const {
        return bgra[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4U +
                    3U];
    }
    bool MaskSet(int x, int y) const {
        return maskSet[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// A .cur file: icon directory of type 2 with uncompressed 32-bit DIB images
// and PNG images.
std::vector<CursorImage> ReadCursor(std::span<const std::uint8_t> bytes);

// An 8-bit RGBA or RGB PNG, not interlaced, with any of the five row filters:
// the large images of a pointer file and the contact sheet, which is opaque
// and so written without alpha. It has no AND mask; bitCount is 32 or 24.
CursorImage ReadPng(std::span<const std::uint8_t> png);

struct AnimatedCursor {
    std::uint32_t headerSize = 0;
    std::uint32_t frameCount = 0;
    std::uint32_t stepCount = 0;
    std::uint32_t displayRate = 0;
    std::uint32_t flags = 0;
    std::vector<FileBytes> frames;                      // the "icon" chunks in order
    std::optional<std::vector<std::uint32_t>> rates;    // the "rate" chunk, if any
    std::optional<std::vector<std::uint32_t>> sequence; // the "seq " chunk, if any
};

// A .ani file: RIFF form "ACON" with "anih" and LIST "fram".
AnimatedCursor ReadAnimatedCursor(std::span<const std::uint8_t> bytes);

} // namespace kirva::testing
