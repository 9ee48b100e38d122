// Start-up and closing: the error box when the settings file cannot be
// loaded, the settings path that follows the exe's own name, the window's
// look at 96 and 144 dpi, and the ways of closing it.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

#include "Answering.h"
#include "CaseSupport.h"
#include "Cases.h"
#include "Expectations.h"
#include "Registry.h"
#include "RemoteCursor.h"
#include "RemoteFont.h"
#include "Screen.h"
#include "Text.h"
#include "ToolFolder.h"
#include "ToolRun.h"
#include "Wait.h"
#include "WindowProbe.h"
#include "host/win32/CWinHandle.h"

namespace kirva::wine {

namespace {

// A settings file that the reader loads: one role, whose file need not exist
// for a start.
constexpr wchar_t kPlainSettings[] = L"[Pointers]\r\nArrow=arrow.cur\r\n";

// Runs exe, which must not start: only the start-up error box is shown, the
// main window never, and once the box is confirmed the process ends having
// written nothing.
void ExpectFailedStart(CCaseContext& context, const std::wstring& exe, const std::wstring& what) {
    CReport& report = context.report;
    const CRegSnapshot before = SnapshotCurrentUser();
    CToolRun run(report, exe);
    CVisibilityWatch watch(run.Process().Id(), kMainWindowClass);
    const CMessageBoxInfo box = run.ExpectBox(ErrorBox(kAppInitFailed, L"80040201"), what + L": start-up error box");
    report.Expect(FindWindowsOf(run.Process().Id(), kMainWindowClass, true).empty(),
                  what + L": no main window while the box is open");
    run.Answer(box, IDOK, what + L": start-up error box");
    run.ExpectFailedStartExit(what + L": ends once the box is confirmed");
    report.Expect(!watch.SeenVisible(), what + L": main window never shown");
    ExpectHiveChangedOnlyBelow(report, before, SnapshotCurrentUser(), L"", what);
}

// Ways for the settings file not to be there for the reader. A variant may
// hand back a handle that must stay open while the program runs.
struct CUnloadableSettings {
    const wchar_t* name;
    CFileHandle (*prepare)(const CToolFolder&);
};

// Another program's handle on the settings file, opened with access and
// letting others open it with share.
CFileHandle HoldOpen(const std::wstring& path, DWORD access, DWORD share) {
    CFileHandle file(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        throw std::runtime_error("cannot hold the settings file open");
    }
    return file;
}

constexpr std::array<CUnloadableSettings, 6> kUnloadableSettings{{
    {L"no data folder",
     [](const CToolFolder& tool) {
         RemoveDirectoryW((tool.Dir() + L"\\data").c_str());
         return CFileHandle();
     }},
    {L"no settings file", [](const CToolFolder&) { return CFileHandle(); }},
    {L"hidden settings file",
     [](const CToolFolder& tool) {
         tool.WriteSettings(L"KIRVA_pointer.ini", kPlainSettings);
         tool.SetAttributes(L"KIRVA_pointer.ini", FILE_ATTRIBUTE_HIDDEN);
         return CFileHandle();
     }},
    {L"a folder named like the settings file",
     [](const CToolFolder& tool) {
         tool.AddDataDirectory(L"KIRVA_pointer.ini");
         return CFileHandle();
     }},
    {L"settings file held open exclusively by another process",
     [](const CToolFolder& tool) {
         tool.WriteSettings(L"KIRVA_pointer.ini", kPlainSettings);
         return HoldOpen(tool.DataPath(L"KIRVA_pointer.ini"), GENERIC_READ, 0);
     }},
    // A writer fails the start even when it lets everyone else read and
    // write: the tool reads without letting others write meanwhile.
    {L"settings file held open for writing by another process",
     [](const CToolFolder& tool) {
         tool.WriteSettings(L"KIRVA_pointer.ini", kPlainSettings);
         return HoldOpen(tool.DataPath(L"KIRVA_pointer.ini"), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
     }},
}};

void FailsWithoutItsSettings(CCaseContext& context) {
    int index = 0;
    for (const CUnloadableSettings& variant : kUnloadableSettings) {
        const CToolFolder tool(CCaseContext::ToolDir(L"startup" + std::to_wstring(++index)), context.builtExe);
        const CFileHandle held = variant.prepare(tool);
        ExpectFailedStart(context, tool.ExePath(), variant.name);
    }

    // A program that only reads the file, as a viewer does, and lets others
    // read it too, does not keep the tool from starting.
    const CToolFolder tool(CCaseContext::ToolDir(L"startup_shared"), context.builtExe);
    tool.WriteSettings(L"KIRVA_pointer.ini", kPlainSettings);
    const CFileHandle reader = HoldOpen(tool.DataPath(L"KIRVA_pointer.ini"), GENERIC_READ, FILE_SHARE_READ);
    CToolRun run = CToolRun::Shown(context.report, tool.ExePath());
    run.ExitWithButton(L"settings file held open for reading by a program that lets others read it");
}

// The settings file is named after the exe: a copy named other.exe reads
// data\other.ini and ignores data\KIRVA_pointer.ini; an exe in a drive root
// finds C:\data\<name>.ini.
void FindsSettingsByItsOwnName(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool(CCaseContext::ToolDir(L"renamed"), context.builtExe);
    tool.AddExeCopy(L"other.exe", context.builtExe);
    tool.WriteSettings(L"KIRVA_pointer.ini", kPlainSettings);
    {
        CToolRun run = CToolRun::Shown(report, tool.ExePath());
        run.ExitWithButton(L"KIRVA_pointer.exe beside its settings");
    }
    ExpectFailedStart(context, tool.Dir() + L"\\other.exe", L"other.exe with only KIRVA_pointer.ini");

    tool.WriteSettings(L"other.ini", kPlainSettings);
    {
        CToolRun run = CToolRun::Shown(report, tool.Dir() + L"\\other.exe");
        HWND window = run.MainWindow();
        report.ExpectEqual(L"other.exe with other.ini: title", kWindowTitle, TextOf(window));
        // Alt+F4: the system key press that the default window handling turns
        // into the close command.
        PostMessageW(window, WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>(KF_ALTDOWN) << 16 | 1);
        PostMessageW(window, WM_SYSKEYUP, VK_F4, static_cast<LPARAM>(KF_ALTDOWN | KF_UP | KF_REPEAT) << 16 | 1);
        run.ExpectExit(L"other.exe closed with Alt+F4");
    }

    const CToolFolder root(L"C:", context.builtExe);
    root.WriteSettings(L"KIRVA_pointer.ini", kPlainSettings);
    CToolRun run = CToolRun::Shown(report, root.ExePath());
    run.ExitWithButton(L"exe in the drive root C:\\ with C:\\data\\KIRVA_pointer.ini");
}

CPixelRect ToPixels(const CTwipsRect& twips, int dpi) {
    return {TwipsToPixels(twips.left, dpi), TwipsToPixels(twips.top, dpi), TwipsToPixels(twips.width, dpi),
            TwipsToPixels(twips.height, dpi)};
}

bool Near(const CPixelRect& a, const CPixelRect& b, int tolerance) {
    return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
           std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

void ExpectFrame(CReport& report, HWND window, const std::wstring& what) {
    const LONG style = StyleOf(window);
    report.ExpectEqual(what + L": title", kWindowTitle, TextOf(window));
    report.Expect((style & WS_CAPTION) == WS_CAPTION, what + L": WS_CAPTION", Hex32(static_cast<unsigned long>(style)));
    report.Expect((style & WS_SYSMENU) != 0, what + L": WS_SYSMENU");
    report.Expect((style & WS_MINIMIZEBOX) == 0, what + L": no WS_MINIMIZEBOX");
    report.Expect((style & WS_MAXIMIZEBOX) == 0, what + L": no WS_MAXIMIZEBOX");
    report.Expect((style & WS_THICKFRAME) == 0, what + L": no WS_THICKFRAME (not resizable)");
    report.Expect(GetMenu(window) == nullptr, what + L": no menu");
}

// What the frame does under the mouse, asked of the window itself
// (WM_NCHITTEST): no edge or corner offers resizing, and the title bar has
// a close box but neither a minimize nor a maximize box. An answer may be
// slow; one that does not come before the not-responding mark fails the case.
LRESULT HitTest(HWND window, int x, int y) {
    return SendAndRecord(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)).value_or(HTNOWHERE);
}

void ExpectFixedFrame(CReport& report, HWND window, const std::wstring& what) {
    const CPixelRect outer = WindowRectOf(window);
    const CPixelRect client = ClientRectOnScreen(window);
    const int right = outer.left + outer.width - 1;
    const int bottom = outer.top + outer.height - 1;
    const int midX = outer.left + outer.width / 2;
    const int midY = outer.top + outer.height / 2;
    const std::array<POINT, 8> edges{{{outer.left, outer.top},
                                      {midX, outer.top},
                                      {right, outer.top},
                                      {right, midY},
                                      {right, bottom},
                                      {midX, bottom},
                                      {outer.left, bottom},
                                      {outer.left, midY}}};
    std::wstring sizing;
    for (const POINT& edge : edges) {
        const LRESULT hit = HitTest(window, edge.x, edge.y);
        if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
            sizing += L" (" + std::to_wstring(edge.x) + L", " + std::to_wstring(edge.y) + L") gives " +
                      std::to_wstring(hit);
        }
    }
    report.Expect(sizing.empty(), what + L": no edge or corner resizes the window", sizing);

    bool caption = false;
    bool closeBox = false;
    bool minMaxBox = false;
    const int captionY = (outer.top + client.top) / 2;
    for (int x = client.left; x < client.left + client.width; ++x) {
        const LRESULT hit = HitTest(window, x, captionY);
        caption = caption || hit == HTCAPTION;
        closeBox = closeBox || hit == HTCLOSE;
        minMaxBox = minMaxBox || hit == HTMINBUTTON || hit == HTMAXBUTTON;
    }
    report.Expect(caption && closeBox, what + L": title bar with a close box");
    report.Expect(!minMaxBox, what + L": title bar without minimize or maximize box");
}

// Centred on the screen of its monitor: the window rectangle's centre within
// a pixel of the work area's (which is the whole screen here).
void ExpectCentred(CReport& report, HWND window, const std::wstring& what) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const CPixelRect rect = WindowRectOf(window);
    const RECT& area = monitor.rcWork;
    const int dx = 2 * rect.left + rect.width - (area.left + area.right);
    const int dy = 2 * rect.top + rect.height - (area.top + area.bottom);
    report.Expect(std::abs(dx) <= 2 && std::abs(dy) <= 2, what + L": window centred on the screen",
                  L"window " + Describe(rect) + L" in " +
                      Describe({area.left, area.top, area.right - area.left, area.bottom - area.top}));
}

void ExpectControls(CReport& report, CToolRun& run, int dpi, int tolerance, const std::wstring& what) {
    for (const CControlLayout& layout : kControls) {
        HWND control = run.Control(layout.id);
        const std::wstring name = what + L": control " + std::to_wstring(layout.id);
        HWND expectedParent = layout.parentId == 0 ? run.MainWindow() : run.Control(layout.parentId);
        report.Expect(GetAncestor(control, GA_PARENT) == expectedParent, name + L" parent");
        report.Expect(IsWindowVisible(control) != FALSE && IsWindowEnabled(control) != FALSE,
                      name + L" visible and enabled");
        if (!layout.text.empty()) {
            report.ExpectEqual(name + L" text", layout.text, TextOf(control));
        }
        const CPixelRect expected = ToPixels(layout.twips, dpi);
        const CPixelRect actual = RectInParent(control);
        report.Expect(Near(expected, actual, tolerance), name + L" position and size",
                      L"expected " + Describe(expected) + L", got " + Describe(actual));
        if (layout.id == kIdSetToMyPointer || layout.id == kIdSetToWindowsPointer || layout.id == kIdExit) {
            const LONG type = StyleOf(control) & BS_TYPEMASK;
            report.Expect(ClassOf(control) == L"Button" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON),
                          name + L" is a push button");
        }
    }
}

// The fonts by face name, size, weight and character set, as the program
// created them (read inside the target: font handles are per process).
void ExpectFonts(CReport& report, CToolRun& run, int dpi, int tolerance, const std::wstring& what) {
    for (const CExpectedFont& expectedFont : kFonts) {
        const std::wstring name = what + L": font of control " + std::to_wstring(expectedFont.id);
        const std::optional<LOGFONTW> font = ReadRemoteFont(run.Process().Handle(), run.Control(expectedFont.id));
        if (!report.Expect(font.has_value(), name + L" set")) {
            continue;
        }
        report.ExpectEqual(name + L" face", kButtonFontFace, font->lfFaceName);
        const int height = -CentiPointsToPixels(expectedFont.centiPoints, dpi);
        report.Expect(std::abs(font->lfHeight - height) <= tolerance, name + L" height (negative: character height)",
                      L"expected " + std::to_wstring(height) + L", got " + std::to_wstring(font->lfHeight));
        report.ExpectEqual(name + L" weight", expectedFont.weight, font->lfWeight);
        report.ExpectEqual(name + L" character set", kShiftJisCharset, font->lfCharSet);
        report.Expect(!font->lfItalic && !font->lfUnderline && !font->lfStrikeOut,
                      name + L" neither italic, underlined nor struck out");
    }
}

void ExpectClientSize(CReport& report, HWND window, int dpi, const std::wstring& what) {
    const CPixelRect client = ClientRectOnScreen(window);
    report.ExpectEqual(what + L": client width", TwipsToPixels(kClientTwips.width, dpi), client.width);
    report.ExpectEqual(what + L": client height", TwipsToPixels(kClientTwips.height, dpi), client.height);
}

// The band is green across the whole width (Picture1 is wider than the client
// area and clipped), the background below it white, the title label white
// text on green. Read from the screen, i.e. as the user sees it.
void ExpectColours(CReport& report, CToolRun& run, const std::wstring& what) {
    HWND window = run.MainWindow();
    const CPixelRect client = ClientRectOnScreen(window);
    const int bandHeight = RectInParent(run.Control(kIdPicture1)).height;
    struct CSample {
        int x;
        int y;
        std::uint32_t colour;
        const wchar_t* where;
    };
    const std::array<CSample, 6> samples{{
        {1, 1, kBandColour, L"band, top left"},
        {client.width - 1, 1, kBandColour, L"band, top right edge"},
        {client.width - 1, bandHeight - 1, kBandColour, L"band, bottom right edge"},
        {1, bandHeight - 1, kBandColour, L"band, bottom left"},
        {1, bandHeight + 2, kWhite, L"background below the band"},
        {client.width - 2, client.height - 2, kWhite, L"background, bottom right"},
    }};
    const CPixelRect label = RectInParent(run.Control(kIdLabel3));
    struct CLabelPixels {
        int white = 0;
        int green = 0;
    };
    const auto countLabelPixels = [&](const CImage& shown) {
        CLabelPixels counted;
        for (int y = label.top; y < label.top + label.height; ++y) {
            for (int x = label.left; x < label.left + label.width; ++x) {
                counted.white += shown.At(x, y) == kWhite ? 1 : 0;
                counted.green += shown.At(x, y) == kBandColour ? 1 : 0;
            }
        }
        return counted;
    };
    const auto labelLooksRight = [&](const CLabelPixels& counted) {
        return counted.white > 50 && counted.green > label.width * label.height / 2;
    };
    // The first paint may come late on a loaded machine: read the screen
    // again until everything shows, or the time is up.
    CImage image = CaptureScreen(client);
    WaitWhileAnswering(window, kBoxPaintTimeout, [&] {
        image = CaptureScreen(client);
        return labelLooksRight(countLabelPixels(image)) &&
               std::all_of(samples.begin(), samples.end(),
                           [&](const CSample& sample) { return image.At(sample.x, sample.y) == sample.colour; });
    });
    for (const CSample& sample : samples) {
        const std::uint32_t seen = image.At(sample.x, sample.y);
        report.Expect(seen == sample.colour, what + L": colour of the " + sample.where,
                      L"expected " + HexColour(sample.colour) + L", got " + HexColour(seen));
    }
    const CLabelPixels counted = countLabelPixels(image);
    report.Expect(labelLooksRight(counted), what + L": title label is white text on green",
                  std::to_wstring(counted.white) + L" white and " + std::to_wstring(counted.green) + L" green pixels");
}

// Frame, size, position, controls and fonts at dpi, positions and sizes
// within tolerance pixels; returns the label the checks went under.
std::wstring ExpectWindowLayout(CReport& report, CToolRun& run, int dpi, int tolerance) {
    const std::wstring what = std::to_wstring(dpi) + L" dpi";
    HWND window = run.MainWindow();
    ExpectFrame(report, window, what);
    ExpectFixedFrame(report, window, what);
    ExpectClientSize(report, window, dpi, what);
    ExpectControls(report, run, dpi, tolerance, what);
    ExpectFonts(report, run, dpi, tolerance, what);
    ExpectCentred(report, window, what);
    return what;
}

// Posted key presses reach the program's dialog-style key handling as the
// keyboard's would.
void PressKey(HWND target, WPARAM key) {
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001U));
}

void ExpectKeyboard(CReport& report, CToolRun& run, const std::wstring& what) {
    HWND window = run.MainWindow();
    HWND first = run.Control(kIdSetToMyPointer);
    report.Expect(WaitWhileAnswering(window, kFocusTimeout, [&] { return FocusOf(window) == first; }),
                  what + L": focus on cmdSetToMyPointer when shown", DescribeWindow(FocusOf(window)));
    // Tab walks the buttons in their order and never stops on the label.
    for (const int next : {kIdSetToWindowsPointer, kIdExit}) {
        HWND expected = run.Control(next);
        PressKey(FocusOf(window), VK_TAB);
        const bool moved = WaitWhileAnswering(window, kFocusTimeout, [&] { return FocusOf(window) == expected; });
        report.Expect(moved, what + L": Tab moves the focus to control " + std::to_wstring(next),
                      DescribeWindow(FocusOf(window)));
    }
    bool backToFirst = false;
    for (int press = 0; press < 2 && !backToFirst; ++press) {
        HWND before = FocusOf(window);
        PressKey(before, VK_TAB);
        WaitWhileAnswering(window, kFocusTimeout, [&] { return FocusOf(window) != before; });
        report.Expect(FocusOf(window) != run.Control(kIdLabel3), what + L": Tab never focuses the title label");
        backToFirst = FocusOf(window) == first;
    }
    report.Expect(backToFirst, what + L": Tab comes back round to cmdSetToMyPointer", DescribeWindow(FocusOf(window)));

    // No cancel button: Esc does nothing.
    PressKey(FocusOf(window), VK_ESCAPE);
    run.ExpectNoBox(what + L": Esc");
    report.Expect(run.Process().IsRunning() && IsWindowVisible(window), what + L": Esc leaves the window open");
}

// The pointer over cmdSetToMyPointer is the system's icon shape, and the
// system's default arrow everywhere else. The mouse is moved for real
// (SetCursorPos), so the program answers as it would to a user.
void ExpectPointerShapes(CReport& report, CToolRun& run, const std::wstring& what) {
    constexpr WORD kIconPointer = 32641;  // IDC_ICON
    constexpr WORD kArrowPointer = 32512; // IDC_ARROW
    struct CHover {
        int id;
        WORD pointer;
        const wchar_t* name;
    };
    const std::array<CHover, 5> hovers{{
        {kIdSetToMyPointer, kIconPointer, L"icon"},
        {kIdSetToWindowsPointer, kArrowPointer, L"arrow"},
        {kIdExit, kArrowPointer, L"arrow"},
        {kIdLabel3, kArrowPointer, L"arrow"},
        {0, kArrowPointer, L"arrow"},
    }};
    for (const CHover& hover : hovers) {
        const CPixelRect client = ClientRectOnScreen(run.MainWindow());
        // The white background left of the exit button stands for the window.
        const CPixelRect target = hover.id == 0 ? CPixelRect{client.left + 20, client.top + client.height - 20, 1, 1}
                                                : WindowRectOf(run.Control(hover.id));
        const int x = target.left + target.width / 2;
        const int y = target.top + target.height / 2;
        SetCursorPos(x, y);
        CCursorOrigin origin;
        int nudge = 0;
        WaitWhileAnswering(run.MainWindow(), kFocusTimeout, [&] {
            origin = CurrentCursorOrigin(run.Process().Handle());
            if (origin.resourceId == hover.pointer) {
                return true;
            }
            // On a busy machine the move can reach the window before the
            // pointer shape of the last control is done with: move again, a
            // pixel aside, as a user's hand would, until the shape follows.
            nudge ^= 1;
            SetCursorPos(x + nudge, y);
            return false;
        });
        const std::wstring where = hover.id == 0 ? L"the window background" : L"control " + std::to_wstring(hover.id);
        report.Expect(origin.resourceId == hover.pointer && StartsWithNoCase(FileNameOf(origin.module), L"user32"),
                      what + L": system " + hover.name + L" pointer over " + where,
                      L"resource " + std::to_wstring(origin.resourceId) + L" of " + origin.module);
    }
}

void ShowsItsWindowAt96Dpi(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool(CCaseContext::ToolDir(L"window96"), context.builtExe);
    tool.WriteSettings(L"KIRVA_pointer.ini", kPlainSettings);
    const CRegSnapshot before = SnapshotCurrentUser();
    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    const std::wstring what = ExpectWindowLayout(report, run, 96, 0);
    ExpectColours(report, run, what);
    ExpectKeyboard(report, run, what);
    ExpectPointerShapes(report, run, what);
    run.ExitWithButton(L"exit button");
    ExpectHiveChangedOnlyBelow(report, before, SnapshotCurrentUser(), L"", L"start and exit button");
}

// At 144 dpi every twips figure scales by 1.5; figures that fall on half a
// pixel may round either way.
void ShowsItsWindowAt144Dpi(CCaseContext& context) {
    CReport& report = context.report;
    WriteValue(L"Control Panel\\Desktop", L"LogPixels", RegDword(144));
    // Wine mirrors the setting here when a process starts at the new DPI;
    // written up front so the hive comparison sees only the program.
    WriteValue(L"Software\\Wine\\Fonts", L"LogPixels", RegDword(144));
    const CToolFolder tool(CCaseContext::ToolDir(L"window144"), context.builtExe);
    // A settings file without any role key still gives a normal start.
    tool.WriteSettings(L"KIRVA_pointer.ini", L"[Pointers]\r\n");
    const CRegSnapshot before = SnapshotCurrentUser();
    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    HWND window = run.MainWindow();
    const std::wstring what = ExpectWindowLayout(report, run, 144, 1);
    HWND first = run.Control(kIdSetToMyPointer);
    report.Expect(WaitWhileAnswering(window, kFocusTimeout, [&] { return FocusOf(window) == first; }),
                  what + L": focus on cmdSetToMyPointer", DescribeWindow(FocusOf(window)));
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    run.ExpectExit(L"close box");
    ExpectHiveChangedOnlyBelow(report, before, SnapshotCurrentUser(), L"", L"start and close box");
}

constexpr std::array<CCase, 4> kStartupCases{{
    {L"startup_error", L"no loadable settings file: only the error box, then the end; a reader sharing it is no bar",
     FailsWithoutItsSettings},
    {L"startup_settings_name", L"settings file named after the exe; drive root; Alt+F4", FindsSettingsByItsOwnName},
    {L"window_96dpi", L"the window at 96 dpi: frame, layout, fonts, colours, focus, Tab, pointers; exit button",
     ShowsItsWindowAt96Dpi},
    {L"window_144dpi", L"the window at 144 dpi; close box", ShowsItsWindowAt144Dpi},
}};

const CCaseGroup kRegistered{kStartupCases};

} // namespace

} // namespace kirva::wine
