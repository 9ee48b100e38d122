#pragma once

// A pointer as user32 loaded it, read back pixel by pixel, and its comparison
// with the picture the generator drew for that pointer role (a reference file
// of raw BGRA rows from the top, straight alpha, named <role>.<size>.bgra).
// Shared by the pointer-set probe and the end-to-end driver, which both run
// under Wine.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kirva::pointerimage {

// A cursor loaded from a file, destroyed with its owner.
class CLoadedCursor {
public:
    // As the system loads a pointer of the scheme: at the size it picks.
    static CLoadedCursor FromFile(const std::wstring& path) { return CLoadedCursor(LoadCursorFromFileW(path.c_str())); }
    // At an explicit size, as a larger pointer size asks for it.
    static CLoadedCursor FromFile(const std::wstring& path, int size) {
        return CLoadedCursor(
            static_cast<HCURSOR>(LoadImageW(nullptr, path.c_str(), IMAGE_CURSOR, size, size, LR_LOADFROMFILE)));
    }
    CLoadedCursor(const CLoadedCursor&) = delete;
    CLoadedCursor& operator=(const CLoadedCursor&) = delete;
    CLoadedCursor(CLoadedCursor&& other) noexcept : mCursor(other.mCursor) { other.mCursor = nullptr; }
    CLoadedCursor& operator=(CLoadedCursor&&) = delete;
    ~CLoadedCursor() {
        if (mCursor != nullptr) {
            DestroyCursor(mCursor);
        }
    }
    [[nodiscard]] HCURSOR Get() const { return mCursor; }

private:
    explicit CLoadedCursor(HCURSOR cursor) : mCursor(cursor) {}
    HCURSOR mCursor;
};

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

// The reference picture of one role at one size from the folder; nullopt
// when it is missing or of the wrong length.
std::optional<std::vector<std::uint8_t>> ReadReference(const std::wstring& folder, const std::wstring& role, int size);

// The number of steps of a cursor's animation, as the system's own pointer
// drawing asks for it (GetCursorFrameInfo): 1 for a still cursor, 0 when
// user32 gives no frame information.
DWORD AnimationSteps(HCURSOR cursor);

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
