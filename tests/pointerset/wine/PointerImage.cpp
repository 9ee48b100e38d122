/*
 * Reads a cursor back from GDI as 32-bit BGRA rows, loads a raw reference of the same layout from
 * disk and measures how far the two lie apart. ReadPointerPixels and ReadReference give nullopt
 * rather than a partial picture, so a caller must check both results before passing them to
 * Compare or Matches. The bitmaps and the screen DC sit in small owners whose destructors free
 * them on every return path. AnimationSteps stands apart and needs nothing but the cursor handle.
 */
#include "PointerImage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kirva::pointerimage {

namespace {

// The bitmaps GetIconInfo hands out, which the caller must delete.
struct CIconBitmaps {
    // Zeroed first, so that for a null cursor, where GetIconInfo is not called, the destructor
    // finds null handles and deletes nothing.
    ICONINFO info{};
    CIconBitmaps() = default;
    CIconBitmaps(const CIconBitmaps&) = delete;
    CIconBitmaps& operator=(const CIconBitmaps&) = delete;
    ~CIconBitmaps() {
        if (info.hbmColor != nullptr) {
            DeleteObject(info.hbmColor);
        }
        if (info.hbmMask != nullptr) {
            DeleteObject(info.hbmMask);
        }
    }
};

struct CScreenDC {
    HDC dc = GetDC(nullptr);
    CScreenDC() = default;
    CScreenDC(const CScreenDC&) = delete;
    CScreenDC& operator=(const CScreenDC&) = delete;
    ~CScreenDC() {
        if (dc != nullptr) {
            ReleaseDC(nullptr, dc);
        }
    }
};

// Adding 127 before the division rounds to the nearest value: channel 3 at alpha 128 gives (384 +
// 127) / 255 = 2, where plain division gives 1.
int Premultiplied(std::uint8_t channel, std::uint8_t alpha) { return (channel * alpha + 127) / 255; }

} // namespace

std::optional<CPointerPixels> ReadPointerPixels(HCURSOR cursor) {
    CIconBitmaps bitmaps;
    // A monochrome cursor has only a mask, so its hbmColor is null and there are no colour rows to
    // read.
    if (cursor == nullptr || !GetIconInfo(cursor, &bitmaps.info) || bitmaps.info.hbmColor == nullptr) {
        return std::nullopt;
    }
    BITMAP bitmap{};
    if (GetObjectW(bitmaps.info.hbmColor, sizeof bitmap, &bitmap) == 0 || bitmap.bmBitsPixel != 32) {
        return std::nullopt;
    }
    CPointerPixels pixels;
    pixels.width = bitmap.bmWidth;
    pixels.height = bitmap.bmHeight;
    pixels.hotspotX = static_cast<int>(bitmaps.info.xHotspot);
    pixels.hotspotY = static_cast<int>(bitmaps.info.yHotspot);
    pixels.isIcon = bitmaps.info.fIcon != FALSE;
    // Must be sized before GetDIBits writes into it. Rows of 4-byte pixels need no padding, so
    // width * height * 4 is the exact length.
    pixels.bgra.resize(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4U);
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof request.bmiHeader;
    request.bmiHeader.biWidth = pixels.width;
    request.bmiHeader.biHeight = -pixels.height; // rows from the top
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    const CScreenDC screen;
    // The result is the number of rows copied; fewer than the full height counts as a failure.
    if (GetDIBits(screen.dc, bitmaps.info.hbmColor, 0, static_cast<UINT>(pixels.height), pixels.bgra.data(), &request,
                  DIB_RGB_COLORS) != pixels.height) {
        return std::nullopt;
    }
    return pixels;
}

std::optional<std::vector<std::uint8_t>> ReadReference(const std::wstring& folder, const std::wstring& role, int size) {
    const std::filesystem::path path = std::filesystem::path(folder) / (role + L"." + std::to_wstring(size) + L".bgra");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Size 32, for example, needs exactly 32 * 32 * 4 = 4096 bytes.
    if (bytes.size() != static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4U) {
        return std::nullopt;
    }
    return bytes;
}

DWORD AnimationSteps(HCURSOR cursor) {
    using FrameInfo = HCURSOR(WINAPI*)(HCURSOR, DWORD, DWORD, DWORD*, DWORD*);
    // Looked up by name at run time, so a user32 without this export leads to the 0 below.
    const auto frameInfo = reinterpret_cast<FrameInfo>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetCursorFrameInfo")));
    DWORD rate = 0;
    DWORD steps = 0;
    if (frameInfo == nullptr || cursor == nullptr || frameInfo(cursor, 0, 0, &rate, &steps) == nullptr) {
        return 0;
    }
    return steps;
}

CDifference Compare(const CPointerPixels& loaded, const std::vector<std::uint8_t>& reference, int tolerance) {
    CDifference difference;
    // Also keeps the loop from reading past the end of loaded. A 32 by 32 image against a 48 by 48
    // reference reports all 1024 loaded pixels as off.
    if (loaded.bgra.size() != reference.size()) {
        difference.largest = 255;
        difference.pixelsOff = loaded.width * loaded.height;
        return difference;
    }
    for (std::size_t at = 0; at < reference.size(); at += 4) {
        const std::uint8_t* got = &loaded.bgra[at];
        const std::uint8_t* want = &reference[at];
        // Alpha is compared as it is, colours after weighting, so white and black at alpha 0 count
        // as equal.
        int largest = std::abs(got[3] - want[3]);
        for (std::size_t c = 0; c < 3; ++c) {
            largest = std::max(largest, std::abs(Premultiplied(got[c], got[3]) - Premultiplied(want[c], want[3])));
        }
        difference.largest = std::max(difference.largest, largest);
        // The limit itself still passes: with a tolerance of 2, a difference of 2 is accepted and
        // 3 is counted.
        difference.pixelsOff += largest > tolerance ? 1 : 0;
    }
    return difference;
}

bool Matches(const CPointerPixels& loaded, const std::vector<std::uint8_t>& reference) {
    return Compare(loaded, reference, kPixelTolerance).pixelsOff == 0;
}

} // namespace kirva::pointerimage
