#include "app/FMain.h"

#include <algorithm>
#include <string>

#include "app/FMainLayout.h"
#include "app/MStartup.h"
#include "assets/app/ResourceIds.h"
#include "common/MCommon.h"
#include "common/MTexts.h"
#include "host/win32/MDpi.h"
#include "host/win32/MSystemCursor.h"
#include "host/win32/MWideText.h"
#include "host/win32/MWin32Error.h"
#include "pointers/MSwitchPointers.h"

namespace kirva {

namespace {

// A fixed dialog frame: caption, system menu and close box, no minimize or
// maximize box, no sizing border.
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_DLGMODALFRAME;

COLORREF ToColorRef(Rgb colour) { return RGB(colour.red, colour.green, colour.blue); }

Rgb SystemColour(int index) {
    const COLORREF colour = ::GetSysColor(index);
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// Whether the user runs a High Contrast theme. Where the system cannot say,
// the window keeps its own look.
bool HighContrastOn() {
    HIGHCONTRASTW highContrast{};
    highContrast.cbSize = sizeof(highContrast);
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(highContrast), &highContrast, 0) != FALSE &&
           (highContrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

WindowColours CurrentWindowColours() {
    return ChooseWindowColours(HighContrastOn(), {SystemColour(COLOR_WINDOW), SystemColour(COLOR_WINDOWTEXT),
                                                  SystemColour(COLOR_HIGHLIGHT), SystemColour(COLOR_HIGHLIGHTTEXT)});
}

// The DC brush in colour: a stock object, nothing to delete.
HBRUSH SolidBrush(HDC dc, Rgb colour) {
    ::SetDCBrushColor(dc, ToColorRef(colour));
    return static_cast<HBRUSH>(::GetStockObject(DC_BRUSH));
}

// Pixels for a length in twips at dpi.
int TwipsToPixels(int twips, UINT dpi) { return ::MulDiv(twips, static_cast<int>(dpi), layout::kTwipsPerInch); }

// The LOGFONT height (negative: character height) for a size in hundredths
// of a point at dpi: 72 points to the inch.
LONG FontHeightForDpi(int hundredthsOfPoint, UINT dpi) {
    return -::MulDiv(hundredthsOfPoint, static_cast<int>(dpi), 7200);
}

CFontHandle CreateFontChecked(const LOGFONTW& font) {
    CFontHandle handle(::CreateFontIndirectW(&font));
    if (!handle) {
        ThrowLastWin32Error();
    }
    return handle;
}

CFontHandle CreateLayoutFont(const layout::FontLook& look, UINT dpi) {
    LOGFONTW font{};
    font.lfHeight = FontHeightForDpi(look.hundredthsOfPoint, dpi);
    font.lfWeight = look.weight;
    font.lfCharSet = look.charset;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    const std::size_t faceLength = std::min(look.face.size(), static_cast<std::size_t>(LF_FACESIZE - 1));
    std::copy_n(look.face.begin(), faceLength, font.lfFaceName);
    return CreateFontChecked(font);
}

CIconHandle LoadAppIcon(HINSTANCE instance, int size) {
    CIconHandle icon(static_cast<HICON>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(IDI_KIRVA_POINTER), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
    if (!icon) {
        ThrowLastWin32Error();
    }
    return icon;
}

// Pixels at 96 dpi between a push button's edge and its caption: the 2 px
// frame, and the focus rectangle inside it.
constexpr int kButtonTextMargin = 3;

// A control's rectangle in pixels at dpi, each edge converted on its own, so
// that edges that line up in twips line up in pixels at every dpi.
RECT PixelRect(const layout::TwipsRect& rect, UINT dpi) {
    return {TwipsToPixels(rect.left, dpi), TwipsToPixels(rect.top, dpi), TwipsToPixels(rect.left + rect.width, dpi),
            TwipsToPixels(rect.top + rect.height, dpi)};
}

// The room a push button of rect has for its caption at dpi.
SIZE ButtonTextRoom(const layout::TwipsRect& rect, UINT dpi) {
    const int margins = 2 * ::MulDiv(kButtonTextMargin, static_cast<int>(dpi), static_cast<int>(winapi::kDefaultDpi));
    const RECT pixels = PixelRect(rect, dpi);
    return {pixels.right - pixels.left - margins, pixels.bottom - pixels.top - margins};
}

// The caption's extent in font, on one line as a push button draws it.
SIZE CaptionExtent(const CFontHandle& font, std::u16string_view caption) {
    const CWindowDC dc(nullptr);
    SIZE extent{};
    const HGDIOBJ old = ::SelectObject(dc.Get(), font.Get());
    const std::wstring text = ToWide(caption);
    const BOOL measured = ::GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc.Get(), old);
    if (measured == FALSE) {
        ThrowLastWin32Error();
    }
    return extent;
}

bool Fits(SIZE extent, SIZE room) { return extent.cx <= room.cx && extent.cy <= room.cy; }

// font as it is where caption fits into room; otherwise the same face with a
// smaller cell (a positive height is the cell's, line spacing included), the
// largest that fits. A larger text setting must not cut the caption off.
CFontHandle CreateFittedFont(LOGFONTW font, std::u16string_view caption, SIZE room) {
    CFontHandle handle = CreateFontChecked(font);
    SIZE extent = CaptionExtent(handle, caption);
    if (Fits(extent, room) || room.cy <= 1 || extent.cy <= 0) {
        return handle;
    }
    // A first guess from the height, and from the width where that is the
    // tighter bound; the loop then only corrects the font mapper's rounding.
    LONG cell = room.cy;
    if (extent.cx > room.cx && extent.cx > 0) {
        cell = std::min<LONG>(cell, ::MulDiv(extent.cy, room.cx, extent.cx));
    }
    for (cell = std::max<LONG>(cell, 1);; --cell) {
        font.lfHeight = cell;
        font.lfWidth = 0;
        handle = CreateFontChecked(font);
        extent = CaptionExtent(handle, caption);
        if (Fits(extent, room) || cell == 1) {
            return handle;
        }
    }
}

void SetControlFont(HWND control, const CFontHandle& font) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
}

void PlaceControl(HWND control, const layout::TwipsRect& rect, UINT dpi) {
    const RECT pixels = PixelRect(rect, dpi);
    ::SetWindowPos(control, nullptr, pixels.left, pixels.top, pixels.right - pixels.left, pixels.bottom - pixels.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void RegisterWindowClass(const WNDCLASSEXW& windowClass) {
    if (::RegisterClassExW(&windowClass) == 0) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_CLASS_ALREADY_EXISTS) {
            throw Win32Error(error);
        }
    }
}

} // namespace

FMain::FMain(CWin32Host& host, HINSTANCE instance) noexcept : mHost(host), mInstance(instance) {}

FMain::~FMain() {
    if (mWindow != nullptr) {
        ::DestroyWindow(mWindow);
    }
}

bool FMain::Start() {
    std::wstring title;
    try {
        RegisterWindowClasses();
        title = ToWide(texts::kWindowTitle);
    } catch (...) {
        ShowCurrentErrorMessage(mHost);
        return false;
    }
    const HWND window = ::CreateWindowExW(kWindowExStyle, layout::kMainClassName, title.c_str(), kWindowStyle,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                          mInstance, this);
    if (window == nullptr) {
        const DWORD error = ::GetLastError();
        if (!mCreateFailureShown) {
            // Raised into the error handler's one step, which also covers a
            // description that finds no memory.
            try {
                throw Win32Error(error);
            } catch (...) {
                ShowCurrentErrorMessage(mHost);
            }
        }
        return false;
    }
    if (!Load()) {
        ::DestroyWindow(mWindow);
        return false;
    }
    // From here on every message box is modal to the window.
    mHost.SetOwnerWindow(mWindow);
    ::ShowWindow(mWindow, SW_SHOWNORMAL);
    ::SetFocus(Control(layout::kCmdSetToMyPointerId));
    return true;
}

int FMain::Run() {
    MSG message{};
    for (;;) {
        const BOOL result = ::GetMessageW(&message, nullptr, 0, 0);
        if (result == 0) {
            return static_cast<int>(message.wParam);
        }
        if (result == -1) {
            return 1;
        }
        if (mWindow != nullptr && IsEnterKey(message)) {
            continue;
        }
        // The dialog keys: Tab moves the focus between the buttons, Space
        // clicks the focused one. Esc becomes WM_COMMAND IDCANCEL, which no
        // control answers.
        if (mWindow != nullptr && ::IsDialogMessageW(mWindow, &message) != FALSE) {
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// The window has no default button, so Enter is no shortcut for any button.
// The dialog manager makes the push button that Tab reaches the default while
// it has the focus, and would click it on Enter; the key is dropped before it
// gets there. Message boxes run their own loop and keep their Enter.
bool FMain::IsEnterKey(const MSG& message) const {
    return message.message == WM_KEYDOWN && message.wParam == VK_RETURN &&
           (message.hwnd == mWindow || ::IsChild(mWindow, message.hwnd) != FALSE);
}

void FMain::RegisterWindowClasses() {
    WNDCLASSEXW mainClass{};
    mainClass.cbSize = sizeof(mainClass);
    mainClass.lpfnWndProc = &FMain::WindowProc;
    mainClass.hInstance = mInstance;
    // No class icons: the window sets its own for its dpi (Layout).
    mainClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    mainClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    mainClass.lpszClassName = layout::kMainClassName;
    RegisterWindowClass(mainClass);

    WNDCLASSEXW panelClass{};
    panelClass.cbSize = sizeof(panelClass);
    panelClass.lpfnWndProc = &FMain::PanelProc;
    panelClass.hInstance = mInstance;
    panelClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    panelClass.lpszClassName = layout::kPanelClassName;
    RegisterWindowClass(panelClass);
}

LRESULT CALLBACK FMain::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    FMain* self = nullptr;
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        self = static_cast<FMain*>(create->lpCreateParams);
        self->mWindow = window;
        EnableNonClientDpiScalingIfAvailable(window);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<FMain*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (self == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    LRESULT result = 0;
    try {
        result = self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        ShowCurrentErrorMessage(self->mHost);
        if (message == WM_CREATE) {
            // Creation is abandoned; the user has been told why.
            self->mCreateFailureShown = true;
            result = -1;
        }
    }

    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->mWindow = nullptr;
        self->mControls.fill(nullptr);
        self->mLastFocus = nullptr;
    }
    return result;
}

// The title band, and the title label on it: white on green, or the theme's
// pair under High Contrast. The colours are the main window's, its parent.
LRESULT CALLBACK FMain::PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    const auto* owner = reinterpret_cast<const FMain*>(::GetWindowLongPtrW(::GetParent(window), GWLP_USERDATA));
    const WindowColours& colours = owner != nullptr ? owner->mColours : kFixedColours;
    switch (message) {
    case WM_ERASEBKGND: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        RECT client{};
        ::GetClientRect(window, &client);
        ::FillRect(dc, &client, SolidBrush(dc, colours.band));
        return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, ToColorRef(colours.bandText));
        ::SetBkColor(dc, ToColorRef(colours.band));
        return reinterpret_cast<LRESULT>(SolidBrush(dc, colours.band));
    }
    default: return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT FMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)); return 0;
    case WM_SETCURSOR:
        if (OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam))) {
            return TRUE;
        }
        break;
    case WM_ERASEBKGND: PaintBackground(reinterpret_cast<HDC>(wParam)); return TRUE;
    case WM_CTLCOLORBTN:
        // The corners around the buttons show the window's background.
        return reinterpret_cast<LRESULT>(SolidBrush(reinterpret_cast<HDC>(wParam), mColours.background));
    case WM_SYSCOLORCHANGE: OnSystemColoursChanged(); return 0;
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETHIGHCONTRAST) {
            OnSystemColoursChanged();
        }
        break;
    case WM_ACTIVATE: OnActivate(LOWORD(wParam) != WA_INACTIVE); return 0;
    case WM_SETFOCUS:
        if (mLastFocus != nullptr) {
            ::SetFocus(mLastFocus);
        }
        return 0;
    case WM_DPICHANGED: OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_CLOSE:
        if (mBusy) {
            mCloseRequested = true;
            return 0;
        }
        break;
    case WM_DESTROY: OnDestroy(); return 0;
    default: break;
    }
    return ::DefWindowProcW(mWindow, message, wParam, lParam);
}

void FMain::OnCreate() {
    mColours = CurrentWindowColours();
    // In the table's order, which is the tab order.
    for (const layout::ControlRow& row : layout::kControls) {
        CreateControl(row);
    }
    mLastFocus = Control(layout::kCmdSetToMyPointerId);

    Layout(DpiForWindow(mWindow));
    CenterOnWorkArea();
}

void FMain::OnCommand(int id, int notification, HWND control) {
    // Only clicks of the buttons count. Menus, accelerators and the dialog
    // keys Enter and Esc come without a control.
    if (control == nullptr || control != Control(id) || notification != BN_CLICKED || mBusy) {
        return;
    }
    if (id == layout::kCmdExitId) {
        ::SendMessageW(mWindow, WM_CLOSE, 0, 0);
        return;
    }

    mBusy = true;
    try {
        switch (id) {
        case layout::kCmdSetToMyPointerId:
            if (mSettings != nullptr) {
                SetToMyPointer(mHost, *mSettings);
            }
            break;
        case layout::kCmdSetToWindowsPointerId: SetToWindowsPointer(mHost); break;
        default: break; // the band and its label are no buttons
        }
    } catch (...) {
        ShowCurrentErrorMessage(mHost);
    }
    mBusy = false;

    if (mCloseRequested) {
        mCloseRequested = false;
        ::PostMessageW(mWindow, WM_CLOSE, 0, 0);
    }
}

bool FMain::OnSetCursor(HWND over, UINT hitTest) {
    if (over == Control(layout::kCmdSetToMyPointerId) && hitTest == HTCLIENT) {
        ::SetCursor(LoadSystemCursorOr(IDC_ICON, IDC_ARROW));
        return true;
    }
    return false;
}

void FMain::OnActivate(bool active) {
    if (!active) {
        const HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(mWindow, focus) != FALSE) {
            mLastFocus = focus;
        }
        return;
    }
    if (mLastFocus != nullptr) {
        ::SetFocus(mLastFocus);
    }
}

void FMain::OnDpiChanged(UINT dpi, const RECT& suggested) {
    Layout(dpi);
    // Keep the place the system suggests, but the client size that the
    // layout fixes.
    const SIZE size = WindowSizeForDpi(dpi);
    ::SetWindowPos(mWindow, nullptr, suggested.left, suggested.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void FMain::OnSystemColoursChanged() {
    mColours = CurrentWindowColours();
    // The buttons draw in the system's colours themselves, and hear of the
    // change only from their window.
    for (const HWND control : mControls) {
        ::SendMessageW(control, WM_SYSCOLORCHANGE, 0, 0);
    }
    ::RedrawWindow(mWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void FMain::PaintBackground(HDC dc) const {
    RECT client{};
    ::GetClientRect(mWindow, &client);
    ::FillRect(dc, &client, SolidBrush(dc, mColours.background));
}

void FMain::OnDestroy() {
    mHost.SetOwnerWindow(nullptr);
    ::PostQuitMessage(0);
}

bool FMain::Load() {
    // The start-up steps report their own errors; null means the start failed.
    mSettings = LoadStartupSettings(mHost);
    return mSettings != nullptr;
}

void FMain::CreateControl(const layout::ControlRow& row) {
    const HWND parent = row.parentId == 0 ? mWindow : Control(row.parentId);
    const std::wstring caption = ToWide(row.caption);
    const HWND child = ::CreateWindowExW(0, row.className, caption.c_str(), WS_CHILD | WS_VISIBLE | row.style, 0, 0, 0,
                                         0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), mInstance,
                                         nullptr);
    if (child == nullptr) {
        ThrowLastWin32Error();
    }
    mControls[layout::ControlIndex(row.id)] = child;
}

HWND FMain::Control(int id) const {
    const std::size_t index = layout::ControlIndex(id);
    return index < mControls.size() ? mControls[index] : nullptr;
}

FMain::Visuals FMain::CreateVisuals(UINT dpi) const {
    Visuals visuals;
    for (std::size_t index = 0; index < layout::kControls.size(); ++index) {
        const layout::FontLook* look = layout::kControls[index].font;
        if (look == &layout::kWindowDefaultFont) {
            // The window's default font: the system's message font, the one
            // its message boxes use too, no taller than its button holds.
            const layout::ControlRow& row = layout::kControls[index];
            visuals.fonts[index] = CreateFittedFont(MessageFontForDpi(dpi), row.caption, ButtonTextRoom(row.rect, dpi));
        } else if (look != nullptr) {
            visuals.fonts[index] = CreateLayoutFont(*look, dpi);
        }
    }
    // The icons at the sizes the dpi asks for, so that the system scales no
    // copy of its own.
    visuals.smallIcon = LoadAppIcon(mInstance, SystemMetricForDpi(SM_CXSMICON, dpi));
    visuals.bigIcon = LoadAppIcon(mInstance, SystemMetricForDpi(SM_CXICON, dpi));
    return visuals;
}

void FMain::Layout(UINT dpi) {
    Visuals visuals = CreateVisuals(dpi);

    for (std::size_t index = 0; index < layout::kControls.size(); ++index) {
        PlaceControl(mControls[index], layout::kControls[index].rect, dpi);
        if (visuals.fonts[index]) {
            SetControlFont(mControls[index], visuals.fonts[index]);
        }
    }
    ::SendMessageW(mWindow, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(visuals.smallIcon.Get()));
    ::SendMessageW(mWindow, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(visuals.bigIcon.Get()));

    // The controls and the window now use the new set; the old one can go.
    mVisuals = std::move(visuals);
}

SIZE FMain::WindowSizeForDpi(UINT dpi) const {
    RECT rect{0, 0, TwipsToPixels(layout::kClientWidthTwips, dpi), TwipsToPixels(layout::kClientHeightTwips, dpi)};
    AdjustWindowRectForDpi(rect, kWindowStyle, kWindowExStyle, dpi);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

void FMain::CenterOnWorkArea() {
    const SIZE size = WindowSizeForDpi(DpiForWindow(mWindow));
    RECT area{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoW(::MonitorFromWindow(mWindow, MONITOR_DEFAULTTONEAREST), &monitor) != FALSE) {
        area = monitor.rcWork;
    } else {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    // A work area smaller than the window keeps the title bar on the screen.
    const LONG left = std::max(area.left, area.left + (area.right - area.left - size.cx) / 2);
    const LONG top = std::max(area.top, area.top + (area.bottom - area.top - size.cy) / 2);
    ::SetWindowPos(mWindow, nullptr, left, top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace kirva
