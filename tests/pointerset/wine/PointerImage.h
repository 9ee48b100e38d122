#pragma once

// A pointer as user32 loaded it, read back pixel by pixel, and its comparison
// with the picture the generator drew for that pointer (a reference file of
// raw BGRA rows from the top, straight alpha, named <file>.<size>.bgra).
// Shared by the pointer-set probe and the end-to-end driver, which both run
// under Wine.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kirva::pointerimage {

struct CPointerPixels {
    int width = 0;
    int height = 0;
    int hotspotX = 0;
    int hotspotY = 0;
    bool isIcon = false;
    std::vector<std::uint8_t> bgra; // rows from the top
};

// The colour image and hotspot of a loaded cursor; nullopt when user32 gives
// no 32-bit colour bitmap for it.
std::optional<CPointerPixels> ReadPointerPixels(HCURSOR cursor);

// The reference picture of one file at one size from the folder; nullopt
// when it is missing or of the wrong length.
std::optional<std::vector<std::uint8_t>> ReadReference(const std::wstring& folder, const std::wstring& fileName,
                                                       int size);

// How far a loaded image lies from its reference: the largest difference of
// one channel, colours compared as the screen shows them (weighted by their
// alpha), and the number of pixels that differ by more than the tolerance.
struct CDifference {
    int largest = 0;
    int pixelsOff = 0;
};
CDifference Compare(const CPointerPixels& loaded, const std::vector<std::uint8_t>& reference, int tolerance);

// Whether a loaded image counts as the reference itself: of the same size,
// with every pixel within the tolerance.
inline constexpr int kPixelTolerance = 2;
bool Matches(const CPointerPixels& loaded, const std::vector<std::uint8_t>& reference);

} // namespace kirva::pointerimage
