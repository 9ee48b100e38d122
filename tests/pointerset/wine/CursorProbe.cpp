// Loads pointer files the way Windows does and checks what user32 makes of
// them: every file must load as a cursor, and every image size must come back
// with the hotspot the generator intended and the very pixels it drew, the
// 256-pixel PNG images included (not a smaller image scaled up).
//
//   kirva_cursor_probe <data folder> <hotspot table> <reference folder>
//
// The table has one "<file> <size> <x> <y> <role>" line per image; the
// reference folder holds the generator's pictures of each role
// (PointerImage.h). The program prints
// one line per check and exits with 0 only when every check passed.

#include <windows.h>

#include "PointerImage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A cursor from LoadCursorFromFile or LoadImage, destroyed with its owner.
class CCursor {
public:
    explicit CCursor(HCURSOR cursor) : mCursor(cursor) {}
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;
    ~CCursor() {
        if (mCursor != nullptr) {
            DestroyCursor(mCursor);
        }
    }
    HCURSOR Get() const { return mCursor; }

private:
    HCURSOR mCursor;
};

// The bitmaps GetIconInfo hands out, which the caller must delete.
class CIconInfo {
public:
    CIconInfo() = default;
    CIconInfo(const CIconInfo&) = delete;
    CIconInfo& operator=(const CIconInfo&) = delete;
    ~CIconInfo() {
        if (mInfo.hbmColor != nullptr) {
            DeleteObject(mInfo.hbmColor);
        }
        if (mInfo.hbmMask != nullptr) {
            DeleteObject(mInfo.hbmMask);
        }
    }
    bool Read(HCURSOR cursor) { return GetIconInfo(cursor, &mInfo) != FALSE; }
    const ICONINFO& Info() const { return mInfo; }

    // The pointer's width in pixels, from the colour bitmap when there is one.
    int Width() const {
        BITMAP bitmap{};
        HBITMAP source = mInfo.hbmColor != nullptr ? mInfo.hbmColor : mInfo.hbmMask;
        if (source == nullptr || GetObjectW(source, sizeof bitmap, &bitmap) == 0) {
            return 0;
        }
        return bitmap.bmWidth;
    }

private:
    ICONINFO mInfo{};
};

struct Hotspot {
    int x = 0;
    int y = 0;
};

// Expected hotspots: file name, then size, then the hotspot.
using HotspotTable = std::map<std::string, std::map<int, Hotspot>>;
// The pointer role each file is drawn for.
using RoleTable = std::map<std::string, std::string>;

void Print(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string Narrow(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                           nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

std::wstring Widen(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

bool ReadTable(const std::wstring& path, HotspotTable& table, RoleTable& roles) {
    std::ifstream in{std::filesystem::path(path)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file;
        int size = 0;
        Hotspot hotspot;
        std::string role;
        if (fields >> file >> size >> hotspot.x >> hotspot.y >> role) {
            table[file][size] = hotspot;
            roles[file] = role;
        }
    }
    return !table.empty();
}

class CProbe {
public:
    int Failures() const { return mFailures; }

    void Check(bool passed, const std::string& what) {
        Print((passed ? "ok    " : "FAIL  ") + what);
        mFailures += passed ? 0 : 1;
    }

    // The load an application's SetCursor path takes: the size the system
    // picks for its pointer size.
    void CheckDefaultLoad(const std::wstring& path, const std::string& name, const std::map<int, Hotspot>& sizes) {
        CCursor cursor(LoadCursorFromFileW(path.c_str()));
        const DWORD error = GetLastError();
        if (cursor.Get() == nullptr) {
            Check(false, name + ": LoadCursorFromFileW failed, error " + std::to_string(error));
            return;
        }
        CIconInfo info;
        if (!info.Read(cursor.Get())) {
            Check(false, name + ": GetIconInfo failed");
            return;
        }
        const int width = info.Width();
        const auto expected = sizes.find(width);
        if (expected == sizes.end()) {
            Check(false,
                  name + ": LoadCursorFromFileW gave a " + std::to_string(width) + " px image, not one of the file");
            return;
        }
        Check(!info.Info().fIcon && static_cast<int>(info.Info().xHotspot) == expected->second.x &&
                  static_cast<int>(info.Info().yHotspot) == expected->second.y,
              name + ": LoadCursorFromFileW " + std::to_string(width) + " px, hotspot " + HotspotText(info) +
                  ", expected " + HotspotText(expected->second));
    }

    // The animation as user32 sees it, through the frame query that the
    // system's own pointer drawing uses: an .ani file must come out as more
    // than one step, each a cursor with the file's hotspot; a .cur as one step.
    void CheckAnimation(const std::wstring& path, const std::string& name, bool animated) {
        using FrameInfo = HCURSOR(WINAPI*)(HCURSOR, DWORD, DWORD, DWORD*, DWORD*);
        const auto frameInfo = reinterpret_cast<FrameInfo>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetCursorFrameInfo")));
        if (frameInfo == nullptr) {
            Check(false, name + ": user32 has no GetCursorFrameInfo");
            return;
        }
        CCursor cursor(LoadCursorFromFileW(path.c_str()));
        DWORD rate = 0;
        DWORD steps = 0;
        if (cursor.Get() == nullptr || frameInfo(cursor.Get(), 0, 0, &rate, &steps) == nullptr) {
            Check(false, name + ": no frame information");
            return;
        }
        if (!animated) {
            Check(steps == 1, name + ": " + std::to_string(steps) + " step(s), expected 1");
            return;
        }
        CIconInfo first;
        bool sameHotspot = first.Read(cursor.Get());
        for (DWORD step = 0; step < steps && sameHotspot; ++step) {
            DWORD stepRate = 0;
            DWORD stepCount = 0;
            CIconInfo info;
            const HCURSOR frame = frameInfo(cursor.Get(), 0, step, &stepRate, &stepCount);
            sameHotspot = frame != nullptr && info.Read(frame) && info.Info().xHotspot == first.Info().xHotspot &&
                          info.Info().yHotspot == first.Info().yHotspot;
        }
        Check(steps > 1 && rate > 0 && sameHotspot,
              name + ": " + std::to_string(steps) + " steps of " + std::to_string(rate) +
                  " jiffies, every frame with the same hotspot: " + (sameHotspot ? "yes" : "no"));
    }

    // Every size of the file, asked for explicitly as a larger pointer size
    // does: the image of that size itself, pixel for pixel as drawn.
    void CheckEverySize(const std::wstring& path, const std::string& name, const std::map<int, Hotspot>& sizes,
                        const std::wstring& referenceFolder, const std::string& role) {
        for (const auto& [size, hotspot] : sizes) {
            CCursor cursor(
                static_cast<HCURSOR>(LoadImageW(nullptr, path.c_str(), IMAGE_CURSOR, size, size, LR_LOADFROMFILE)));
            CIconInfo info;
            if (cursor.Get() == nullptr || !info.Read(cursor.Get())) {
                Check(false, name + " " + std::to_string(size) + " px: LoadImageW failed");
                continue;
            }
            Check(info.Width() == size && static_cast<int>(info.Info().xHotspot) == hotspot.x &&
                      static_cast<int>(info.Info().yHotspot) == hotspot.y,
                  name + " " + std::to_string(size) + " px: got " + std::to_string(info.Width()) + " px, hotspot " +
                      HotspotText(info) + ", expected " + HotspotText(hotspot));
            const auto pixels = kirva::pointerimage::ReadPointerPixels(cursor.Get());
            const auto reference = kirva::pointerimage::ReadReference(referenceFolder, Widen(role), size);
            if (!pixels || !reference) {
                Check(false, name + " " + std::to_string(size) +
                                 " px: " + (pixels ? "no reference picture" : "no 32-bit colour image from user32"));
                continue;
            }
            const kirva::pointerimage::CDifference difference = kirva::pointerimage::Compare(
                *pixels, *reference, kirva::pointerimage::kPixelTolerance);
            Check(difference.pixelsOff == 0, name + " " + std::to_string(size) + " px: the pixels as drawn (" +
                                                 std::to_string(difference.pixelsOff) + " off, largest difference " +
                                                 std::to_string(difference.largest) + ")");
        }
    }

private:
    static std::string HotspotText(const Hotspot& h) {
        std::string text = "(";
        text += std::to_string(h.x);
        text += ',';
        text += std::to_string(h.y);
        text += ')';
        return text;
    }
    static std::string HotspotText(const CIconInfo& info) {
        return HotspotText(Hotspot{static_cast<int>(info.Info().xHotspot), static_cast<int>(info.Info().yHotspot)});
    }

    int mFailures = 0;
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        Print("usage: kirva_cursor_probe <data folder> <hotspot table> <reference folder>");
        return 2;
    }
    const std::wstring folder = argv[1];
    HotspotTable table;
    RoleTable roles;
    if (!ReadTable(argv[2], table, roles)) {
        Print("FAIL  cannot read the hotspot table " + Narrow(argv[2]));
        return 1;
    }
    CProbe probe;
    for (const auto& [name, sizes] : table) {
        const std::wstring path = folder + L"\\" + Widen(name);
        probe.CheckDefaultLoad(path, name, sizes);
        probe.CheckEverySize(path, name, sizes, argv[3], roles[name]);
        probe.CheckAnimation(path, name, name.ends_with(".ani"));
    }
    Print(std::to_string(table.size()) + " files, " + std::to_string(probe.Failures()) + " failed checks");
    return probe.Failures() == 0 ? 0 : 1;
}
