// The yardstick of the start-up benchmark: about the least a program can do to
// show a window like the tool's, one 500 x 200 client area with three push
// buttons, built with the same compiler, flags and manifest. It ends as soon
// as the window is painted (see MFirstPaint.h) and reports when it was entered
// and painted as the tool's benchmark build does (MStartupReport.h); with
// --phases on its command line it times the phases it shares with the tool
// (MStartPhases.h). With --tool-texts it shows the tool's Japanese title and
// captions, the first two in the tool's fonts: what that costs is the price
// of the texts themselves (under Wine, of the fonts that draw them), which
// any program showing them pays.

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string_view>

#include "benchmarks/window/MFirstPaint.h"
#include "benchmarks/window/MStartPhases.h"
#include "benchmarks/window/MStartupReport.h"
#include "common/MTexts.h"

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    // What DefWindowProcW does on activation, done here so that the focus
    // can be timed as the tool's is.
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
        const kirva::bench::StartPhase previous = kirva::bench::EnterStartPhase(kirva::bench::StartPhase::Focus);
        ::SetFocus(window);
        kirva::bench::EnterStartPhase(previous);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateButton(HWND parent, const wchar_t* text, int x, int y, int width, int height, int id) {
    return ::CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, y, width,
                             height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// A text of the tool as a NUL-terminated wide string (no std::wstring: this
// program stays without the C++ library's strings).
struct CWideText {
    explicit CWideText(std::u16string_view text) {
        const std::size_t length = std::min(text.size(), std::size(chars) - 1);
        std::copy_n(text.begin(), length, chars);
        chars[length] = L'\0';
    }
    wchar_t chars[64] = {};
};

// The tool's button font: its face and character set, at 96 dpi.
HFONT CreateToolFont(int pixelHeight, int weight) {
    LOGFONTW font{};
    font.lfHeight = -pixelHeight;
    font.lfWeight = weight;
    font.lfCharSet = SHIFTJIS_CHARSET;
    const CWideText face(kirva::texts::kButtonFontFace);
    std::copy_n(face.chars, LF_FACESIZE - 1, font.lfFaceName);
    return ::CreateFontIndirectW(&font);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR commandLine, int /*showCommand*/) {
    using kirva::bench::EnterStartPhase;
    using kirva::bench::StartPhase;
    kirva::bench::ReportMark("entry");
    const bool toolTexts = commandLine != nullptr && std::wcsstr(commandLine, L"--tool-texts") != nullptr;
    if (commandLine != nullptr && std::wcsstr(commandLine, L"--phases") != nullptr) {
        kirva::bench::StartPhaseClock();
        kirva::bench::TimeDisplayStart();
    }
    EnterStartPhase(StartPhase::Classes);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"MinimalWindow";
    if (::RegisterClassExW(&windowClass) == 0) {
        return 1;
    }
    EnterStartPhase(StartPhase::Windows);
    constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, 500, 200};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_DLGMODALFRAME);
    const CWideText title(kirva::texts::kWindowTitle);
    const HWND window = ::CreateWindowExW(
        WS_EX_DLGMODALFRAME, L"MinimalWindow", toolTexts ? title.chars : L"Minimal window", kStyle, CW_USEDEFAULT,
        CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    const CWideText one(kirva::texts::kSetToMyPointerCaption);
    const CWideText two(kirva::texts::kSetToWindowsPointerCaption);
    const CWideText three(kirva::texts::kExitCaption);
    const HWND first = CreateButton(window, toolTexts ? one.chars : L"One", 8, 42, 484, 63, 1);
    const HWND second = CreateButton(window, toolTexts ? two.chars : L"Two", 8, 112, 484, 41, 2);
    CreateButton(window, toolTexts ? three.chars : L"Three", 381, 162, 111, 29, 3);
    if (toolTexts) {
        ::SendMessageW(first, WM_SETFONT, reinterpret_cast<WPARAM>(CreateToolFont(15, FW_BOLD)), TRUE);
        ::SendMessageW(second, WM_SETFONT, reinterpret_cast<WPARAM>(CreateToolFont(13, FW_NORMAL)), TRUE);
    }
    EnterStartPhase(StartPhase::Show);
    ::ShowWindow(window, SW_SHOWNORMAL);

    EnterStartPhase(StartPhase::FirstPaint);
    MSG message{};
    for (;;) {
        if (::IsWindow(window) != FALSE && kirva::bench::FirstPaintDone()) {
            kirva::bench::ReportMark("painted");
            kirva::bench::ReportStartPhases();
            ::DestroyWindow(window);
        }
        const BOOL result = ::GetMessageW(&message, nullptr, 0, 0);
        if (result == 0 || result == -1) {
            return result == 0 ? static_cast<int>(message.wParam) : 1;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}
