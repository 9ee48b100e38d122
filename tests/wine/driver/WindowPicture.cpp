#include "WindowPicture.h"

#include <algorithm>
#include <array>
#include <vector>

#include "Answering.h"
#include "Expectations.h"
#include "WindowProbe.h"

namespace kirva::wine {

namespace {

constexpr Pixel kUnpaintedBlack = 0x000000;

// The names the program's sources give the controls, so that a failed
// capture says which one to look at.
struct CControlName {
    int id;
    const wchar_t* name;
};
constexpr std::array<CControlName, 5> kControlNames{{
    {kIdSetToMyPointer, L"cmdSetToMyPointer"},
    {kIdSetToWindowsPointer, L"cmdSetToWindowsPointer"},
    {kIdExit, L"cmdExit"},
    {kIdPicture1, L"Picture1"},
    {kIdLabel3, L"Label3"},
}};

std::wstring NameOf(HWND control) {
    const int id = GetDlgCtrlID(control);
    const auto row = std::find_if(kControlNames.begin(), kControlNames.end(),
                                  [id](const CControlName& candidate) { return candidate.id == id; });
    const std::wstring described = DescribeWindow(control);
    return row == kControlNames.end() ? described : std::wstring(row->name) + L" (" + described + L")";
}

BOOL CALLBACK CollectControl(HWND control, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(control);
    return TRUE;
}

// The share of black pixels of the part of rect (screen coordinates) that
// lies inside the window's client area, in image (taken at origin); -1 when
// no part of it shows.
double BlackShare(const CImage& image, POINT origin, const CPixelRect& client, const CPixelRect& rect) {
    const int left = std::max(rect.left, client.left) - origin.x;
    const int top = std::max(rect.top, client.top) - origin.y;
    const int right = std::min(rect.left + rect.width, client.left + client.width) - origin.x;
    const int bottom = std::min(rect.top + rect.height, client.top + client.height) - origin.y;
    long long pixels = 0;
    long long black = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.Height()); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, image.Width()); ++x) {
            ++pixels;
            black += image.At(x, y) == kUnpaintedBlack ? 1 : 0;
        }
    }
    return pixels == 0 ? -1.0 : static_cast<double>(black) / static_cast<double>(pixels);
}

} // namespace

std::optional<std::wstring> UnpaintedControl(const CImage& image, HWND window) {
    std::vector<HWND> controls;
    EnumChildWindows(window, &CollectControl, reinterpret_cast<LPARAM>(&controls));
    if (controls.empty()) {
        return L"the window has no controls yet";
    }
    const CPixelRect frame = WindowRectOf(window);
    const CPixelRect client = ClientRectOnScreen(window);
    for (const HWND control : controls) {
        const double share = BlackShare(image, {frame.left, frame.top}, client, WindowRectOf(control));
        if (share >= 0.25) {
            return NameOf(control) + L": " + std::to_wstring(static_cast<int>(share * 100)) + L" % of its pixels black";
        }
    }
    return std::nullopt;
}

CWindowPicture CapturePaintedWindow(HWND window, std::chrono::milliseconds bound) {
    CWindowPicture picture;
    std::optional<CImage> previous;
    const bool taken = WaitWhileAnswering(window, bound, [&] {
        CImage image = CaptureScreen(WindowRectOf(window));
        const std::optional<std::wstring> unpainted = UnpaintedControl(image, window);
        picture.unpainted = unpainted.value_or(L"");
        if (unpainted) {
            previous.reset();
            return false;
        }
        const bool settled = previous && previous->Width() == image.Width() && previous->Height() == image.Height() &&
                             previous->Pixels() == image.Pixels();
        if (!settled) {
            picture.unpainted = L"the window still changes between two captures";
            previous = std::move(image);
            return false;
        }
        picture.image = std::move(image);
        return true;
    });
    if (!taken) {
        picture.image.reset();
    }
    return picture;
}

} // namespace kirva::wine
