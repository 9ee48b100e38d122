// Users with other settings than the default: a High Contrast theme, and the
// largest text size, at 96 and at 192 dpi.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "Answering.h"
#include "Cases.h"
#include "Expectations.h"
#include "Probe.h"
#include "Registry.h"
#include "RemoteFont.h"
#include "Screen.h"
#include "ToolFolder.h"
#include "ToolRun.h"
#include "Wait.h"
#include "WindowProbe.h"
#include "tests/wine/probe/ProbeCalls.h"

namespace kirva::wine {

namespace {

constexpr wchar_t kPlainSettings[] = L"[Pointers]\r\nArrow=arrow.cur\r\n";

// 0x00RRGGBB.
constexpr Pixel kBlack = 0x000000;
// The High Contrast Black theme's highlight, RGB(26, 235, 255).
constexpr Pixel kThemeHighlight = 0x1AEBFF;

struct CPaintedColours {
    Pixel background;
    Pixel band;
    Pixel bandText;
};

constexpr CPaintedColours kFixedLook{kWhite, kBandColour, kWhite};
// What the window paints with under High Contrast Black: the window colour,
// and the band in the highlight pair.
constexpr CPaintedColours kHighContrastBlackLook{kBlack, kThemeHighlight, kBlack};

// Wine has no High Contrast mode, so the program's own SPI_GETHIGHCONTRAST is
// answered by the probe. Returns how often the program has asked so far.
LONG ReportHighContrast(HANDLE process, bool on) {
    probe::CHighContrastRequest request{};
    request.on = on ? TRUE : FALSE;
    if (const DWORD error = CallProbe(process, probe::kReportHighContrast, request); error != ERROR_SUCCESS) {
        throw std::runtime_error("answering High Contrast in the target failed with error " + std::to_string(error));
    }
    return request.questions;
}

// What the user sees: the background below the band and in the corner, the
// band across the whole width, and the title as text of one colour on the
// band's. Read until it shows, while the window answers.
void ExpectPainted(CReport& report, CToolRun& run, const CPaintedColours& colours, const std::wstring& what) {
    HWND window = run.MainWindow();
    const CPixelRect client = ClientRectOnScreen(window);
    const int bandHeight = RectInParent(run.Control(kIdPicture1)).height;
    const CPixelRect label = RectInParent(run.Control(kIdLabel3));
    struct CSample {
        int x;
        int y;
        Pixel colour;
        const wchar_t* where;
    };
    const std::array<CSample, 4> samples{{
        {1, 1, colours.band, L"band, top left"},
        {client.width - 1, bandHeight - 1, colours.band, L"band, bottom right edge"},
        {1, bandHeight + 2, colours.background, L"background below the band"},
        {client.width - 2, client.height - 2, colours.background, L"background, bottom right"},
    }};
    const auto labelPixels = [&](const CImage& shown, Pixel colour) {
        int count = 0;
        for (int y = label.top; y < label.top + label.height; ++y) {
            for (int x = label.left; x < label.left + label.width; ++x) {
                count += shown.At(x, y) == colour ? 1 : 0;
            }
        }
        return count;
    };
    const auto labelRight = [&](const CImage& shown) {
        return labelPixels(shown, colours.bandText) > 50 &&
               labelPixels(shown, colours.band) > label.width * label.height / 2;
    };
    CImage image = CaptureScreen(client);
    WaitWhileAnswering(window, kBoxPaintTimeout, [&] {
        image = CaptureScreen(client);
        return labelRight(image) && std::all_of(samples.begin(), samples.end(), [&](const CSample& sample) {
                   return image.At(sample.x, sample.y) == sample.colour;
               });
    });
    for (const CSample& sample : samples) {
        const Pixel seen = image.At(sample.x, sample.y);
        report.Expect(seen == sample.colour, what + L": colour of the " + sample.where,
                      L"expected " + HexColour(sample.colour) + L", got " + HexColour(seen));
    }
    report.Expect(labelRight(image), what + L": title in " + HexColour(colours.bandText) + L" on the band",
                  std::to_wstring(labelPixels(image, colours.bandText)) + L" text and " +
                      std::to_wstring(labelPixels(image, colours.band)) + L" band pixels");
}

LOGFONTW MessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    return metrics.lfMessageFont;
}

// Sends a message to the window and waits for the answer, as the system's
// broadcast of a setting does; no answer before the not-responding mark
// stops the case.
void Notify(CReport& report, HWND window, UINT message, WPARAM wParam, const std::wstring& what) {
    report.Require(SendAndRecord(window, message, wParam, 0).has_value(), what + L": answered");
}

// The High Contrast Black colours are the system's from the start. Without
// High Contrast the window keeps its own look all the same; when the system
// says High Contrast is on, the window takes the theme's colours, and gives
// them up again when it goes off.
void FollowsHighContrast(CCaseContext& context) {
    CReport& report = context.report;
    const std::wstring colours = L"Control Panel\\Colors";
    WriteValue(colours, L"Window", RegSz(L"0 0 0"));
    WriteValue(colours, L"WindowText", RegSz(L"255 255 255"));
    WriteValue(colours, L"Hilight", RegSz(L"26 235 255"));
    WriteValue(colours, L"HilightText", RegSz(L"0 0 0"));
    const CToolFolder tool(CCaseContext::ToolDir(L"highcontrast"), context.builtExe);
    tool.WriteSettings(L"KIRVA_pointer.ini", kPlainSettings);
    CToolRun run = CToolRun::Shown(report, tool.ExePath());
    HWND window = run.MainWindow();
    ExpectPainted(report, run, kFixedLook, L"High Contrast off, its colours set");
    // The default message font fits the exit button, which shows it as it is.
    const std::optional<LOGFONTW> exitFont = ReadRemoteFont(run.Process().Handle(), run.Control(kIdExit));
    report.Expect(exitFont.has_value() && exitFont->lfHeight == MessageFont().lfHeight &&
                      std::wstring(exitFont->lfFaceName) == MessageFont().lfFaceName,
                  L"default text size: the exit button shows the message font unchanged");

    const LONG asked = ReportHighContrast(run.Process().Handle(), true);
    Notify(report, window, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, L"High Contrast on: WM_SETTINGCHANGE");
    report.Expect(ReportHighContrast(run.Process().Handle(), true) > asked,
                  L"High Contrast on: the window asks the system again");
    ExpectPainted(report, run, kHighContrastBlackLook, L"High Contrast on");

    ReportHighContrast(run.Process().Handle(), false);
    Notify(report, window, WM_SYSCOLORCHANGE, 0, L"High Contrast off: WM_SYSCOLORCHANGE");
    ExpectPainted(report, run, kFixedLook, L"High Contrast off again");
    run.ExitWithButton(L"exit button");
}

// The largest text size of Windows 7 and 8.1: a message font of 24 pt. Wine
// keeps the metrics that a per-monitor aware program (the driver) sets in
// pixels at 96 dpi, and scales them for every other dpi: at 192 dpi the
// program then gets a 64 px font.
void SetMessageFontPoints(int points) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        throw std::runtime_error("cannot read the non-client metrics");
    }
    metrics.lfMessageFont.lfHeight = -MulDiv(points, 96, 72);
    if (!SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(metrics), &metrics, SPIF_UPDATEINIFILE)) {
        throw std::runtime_error("cannot set the message font");
    }
}

probe::CCaptionRequest MeasureCaption(HANDLE process, HWND control) {
    probe::CCaptionRequest request{};
    request.window = reinterpret_cast<std::uintptr_t>(control);
    if (const DWORD error = CallProbe(process, probe::kMeasureCaption, request); error != ERROR_SUCCESS) {
        throw std::runtime_error("measuring a caption in the target failed with error " + std::to_string(error));
    }
    return request;
}

std::wstring DescribeSize(SIZE size) { return std::to_wstring(size.cx) + L" x " + std::to_wstring(size.cy); }

// Every caption fits its control, measured in the font the control draws it
// with: a push button keeps 3 px at 96 dpi on each side for its frame and
// focus rectangle, the title label has no border. The exit button keeps the
// message font's face, and its place and size.
void FitsLargerText(CCaseContext& context, int dpi) {
    CReport& report = context.report;
    const std::wstring what = L"24 pt message font at " + std::to_wstring(dpi) + L" dpi";
    if (dpi != 96) {
        WriteValue(L"Control Panel\\Desktop", L"LogPixels", RegDword(static_cast<DWORD>(dpi)));
        WriteValue(L"Software\\Wine\\Fonts", L"LogPixels", RegDword(static_cast<DWORD>(dpi)));
    }
    SetMessageFontPoints(24);
    const CToolFolder tool(CCaseContext::ToolDir(L"largetext"), context.builtExe);
    tool.WriteSettings(L"KIRVA_pointer.ini", kPlainSettings);
    CToolRun run = CToolRun::Shown(report, tool.ExePath());

    const int margin = MulDiv(3, dpi, 96);
    for (const CControlLayout& layout : kControls) {
        if (layout.text.empty()) {
            continue;
        }
        const probe::CCaptionRequest measured = MeasureCaption(run.Process().Handle(), run.Control(layout.id));
        const bool button = layout.id != kIdLabel3;
        const SIZE room{measured.client.cx - (button ? 2 * margin : 0), measured.client.cy - (button ? 2 * margin : 0)};
        const std::wstring name = what + L": caption of control " + std::to_wstring(layout.id);
        report.Note(name + L": " + DescribeSize(measured.extent) + L" px in " + DescribeSize(room) +
                    L" px of room; font height " + std::to_wstring(measured.font.lfHeight));
        report.Expect(measured.extent.cx <= room.cx && measured.extent.cy <= room.cy, name + L" fits, uncut",
                      DescribeSize(measured.extent) + L" in " + DescribeSize(room));
        if (layout.id == kIdExit) {
            // Made no smaller than the button holds.
            report.Expect(measured.extent.cy * 10 >= room.cy * 9, name + L" fills the height it has",
                          DescribeSize(measured.extent) + L" in " + DescribeSize(room));
        }
    }

    HWND exit = run.Control(kIdExit);
    const std::optional<LOGFONTW> exitFont = ReadRemoteFont(run.Process().Handle(), exit);
    if (report.Expect(exitFont.has_value(), what + L": the exit button has a font")) {
        report.ExpectEqual(what + L": the exit button keeps the message font's face", MessageFont().lfFaceName,
                           exitFont->lfFaceName);
    }
    const CTwipsRect& twips = std::find_if(kControls.begin(), kControls.end(), [](const CControlLayout& layout) {
                                  return layout.id == kIdExit;
                              })->twips;
    const CPixelRect expected{TwipsToPixels(twips.left, dpi), TwipsToPixels(twips.top, dpi),
                              TwipsToPixels(twips.width, dpi), TwipsToPixels(twips.height, dpi)};
    const CPixelRect actual = RectInParent(exit);
    report.Expect(std::abs(actual.left - expected.left) <= 1 && std::abs(actual.top - expected.top) <= 1 &&
                      std::abs(actual.width - expected.width) <= 1 && std::abs(actual.height - expected.height) <= 1,
                  what + L": the exit button keeps its place and size",
                  L"expected " + Describe(expected) + L", got " + Describe(actual));
    run.ExitWithButton(what + L": exit button");
}

constexpr std::array<CCase, 3> kAccessibilityCases{{
    {L"window_high_contrast", L"High Contrast: the theme's colours while it is on, the fixed look otherwise",
     FollowsHighContrast},
    {L"window_large_text_96dpi", L"a 24 pt message font at 96 dpi: every caption fits its control",
     [](CCaseContext& context) { FitsLargerText(context, 96); }},
    {L"window_large_text_192dpi", L"a 24 pt message font at 192 dpi: every caption fits its control",
     [](CCaseContext& context) { FitsLargerText(context, 192); }},
}};

const CCaseGroup kRegistered{kAccessibilityCases};

} // namespace

} // namespace kirva::wine
