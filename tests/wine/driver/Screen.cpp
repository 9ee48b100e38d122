#include "Screen.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Handles.h"

namespace kirva::wine {

namespace {

// A 32-bit top-down DIB selected into a memory DC, so that its pixels can be
// read directly after drawing or blitting into it.
class CDibCanvas {
public:
    CDibCanvas(int width, int height) : mWidth(width), mHeight(height) {
        CWindowDC screen(nullptr);
        mDc = CMemoryDC(CreateCompatibleDC(screen.Get()));
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        mBitmap = CGdiObject(CreateDIBSection(mDc.Get(), &info, DIB_RGB_COLORS, &mBits, nullptr, 0));
        mPrevious = SelectObject(mDc.Get(), mBitmap.Get());
    }
    CDibCanvas(const CDibCanvas&) = delete;
    CDibCanvas& operator=(const CDibCanvas&) = delete;
    ~CDibCanvas() { SelectObject(mDc.Get(), mPrevious); }

    [[nodiscard]] HDC Dc() const { return mDc.Get(); }

    [[nodiscard]] CImage ToImage() const {
        GdiFlush();
        CImage image(mWidth, mHeight);
        const auto* bits = static_cast<const Pixel*>(mBits);
        for (int y = 0; y < mHeight; ++y) {
            for (int x = 0; x < mWidth; ++x) {
                image.At(x, y) = bits[y * mWidth + x] & 0x00FFFFFFU;
            }
        }
        return image;
    }

private:
    int mWidth;
    int mHeight;
    CMemoryDC mDc;
    CGdiObject mBitmap;
    void* mBits = nullptr;
    HGDIOBJ mPrevious = nullptr;
};

COLORREF ToColorRef(Pixel pixel) { return RGB((pixel >> 16) & 0xFFU, (pixel >> 8) & 0xFFU, pixel & 0xFFU); }

} // namespace

CImage CaptureScreen(const CPixelRect& rect) {
    CDibCanvas canvas(rect.width, rect.height);
    CWindowDC screen(nullptr);
    BitBlt(canvas.Dc(), 0, 0, rect.width, rect.height, screen.Get(), rect.left, rect.top, SRCCOPY);
    return canvas.ToImage();
}

CImage RenderIcon(HICON icon, int width, int height, Pixel background) {
    CDibCanvas canvas(width, height);
    CGdiObject brush(CreateSolidBrush(ToColorRef(background)));
    RECT all{0, 0, width, height};
    FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(brush.Get()));
    DrawIconEx(canvas.Dc(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    return canvas.ToImage();
}

CImage RenderText(const LOGFONTW& font, std::wstring_view text, int width, int height) {
    CDibCanvas canvas(width, height);
    RECT all{0, 0, width, height};
    FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    CGdiObject handle(CreateFontIndirectW(&font));
    const HGDIOBJ previous = SelectObject(canvas.Dc(), handle.Get());
    SetTextColor(canvas.Dc(), RGB(0, 0, 0));
    SetBkMode(canvas.Dc(), TRANSPARENT);
    TextOutW(canvas.Dc(), 0, 0, text.data(), static_cast<int>(text.size()));
    SelectObject(canvas.Dc(), previous);
    return canvas.ToImage();
}

std::wstring IdentifyBoxIcon(HWND iconStatic) {
    const CPixelRect rect = WindowRectOf(iconStatic);
    if (rect.width <= 0 || rect.height <= 0) {
        return L"no icon (empty icon static)";
    }
    const CImage shown = CaptureScreen(rect);
    // The stock icons are round or triangular: the static's corner shows the
    // box's own background, on which the icon was drawn.
    const Pixel background = shown.At(0, 0);
    struct CCandidate {
        const wchar_t* name;
        LPCWSTR id;
    };
    const std::array<CCandidate, 4> candidates{{{L"stop", IDI_HAND},
                                                {L"question", IDI_QUESTION},
                                                {L"exclamation", IDI_EXCLAMATION},
                                                {L"information", IDI_ASTERISK}}};
    std::wstring mismatches;
    for (const CCandidate& candidate : candidates) {
        const CImage drawn = RenderIcon(LoadIconW(nullptr, candidate.id), rect.width, rect.height, background);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < drawn.Pixels().size(); ++i) {
            differing += drawn.Pixels()[i] != shown.Pixels()[i] ? 1U : 0U;
        }
        if (differing == 0) {
            return candidate.name;
        }
        mismatches += std::wstring(mismatches.empty() ? L"" : L", ") + candidate.name + L" " +
                      std::to_wstring(differing) + L" px off";
    }
    return L"unknown icon (" + mismatches + L")";
}

std::wstring HexColour(Pixel pixel) {
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"0x%06X", static_cast<unsigned>(pixel));
    return buffer;
}

bool SaveBmp(const CImage& image, const std::wstring& path) {
    const int rowBytes = (image.Width() * 3 + 3) & ~3;
    const auto imageBytes = static_cast<DWORD>(rowBytes * image.Height());
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + imageBytes;
    info.biSize = sizeof(info);
    info.biWidth = image.Width();
    info.biHeight = image.Height();
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = imageBytes;
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    std::string row(static_cast<std::size_t>(rowBytes), '\0');
    for (int y = image.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width(); ++x) {
            const Pixel p = image.At(x, y);
            const auto at = static_cast<std::size_t>(x * 3);
            row[at] = static_cast<char>(p & 0xFFU);
            row[at + 1] = static_cast<char>((p >> 8) & 0xFFU);
            row[at + 2] = static_cast<char>((p >> 16) & 0xFFU);
        }
        out.write(row.data(), rowBytes);
    }
    return static_cast<bool>(out);
}

} // namespace kirva::wine
