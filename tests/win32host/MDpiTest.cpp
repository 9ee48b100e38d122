// The dpi of a window on every supported Windows: the newest function that
// this Windows has and that answers, in the order Windows 10 1607, Windows
// 8.1, Windows 7. Wine has the newest, so the older systems are played by
// function tables with functions missing or failing.

#include "host/win32/MDpi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>

#include "host/win32/MSystemCursor.h"

namespace kirva {
namespace {

// What the fakes were asked, and what they answer.
struct FakeAnswers {
    UINT windowDpi = 0;
    HRESULT monitorResult = S_OK;
    UINT monitorDpi = 0;
    int windowCalls = 0;
    int monitorCalls = 0;
    HMONITOR monitorAsked = nullptr;
    int dpiTypeAsked = -1;
};
FakeAnswers gAnswers;

UINT WINAPI FakeGetDpiForWindow(HWND /*window*/) {
    ++gAnswers.windowCalls;
    return gAnswers.windowDpi;
}

HRESULT WINAPI FakeGetDpiForMonitor(HMONITOR monitor, int dpiType, UINT* dpiX, UINT* dpiY) {
    ++gAnswers.monitorCalls;
    gAnswers.monitorAsked = monitor;
    gAnswers.dpiTypeAsked = dpiType;
    *dpiX = *dpiY = gAnswers.monitorDpi;
    return gAnswers.monitorResult;
}

class DpiFallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        gAnswers = {};
        mWindow = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(mWindow, nullptr);
        // A session asked to run at another dpi than the default 96 must run
        // at it, or a fallback to a constant 96 would pass unseen.
        if (const char* asked = std::getenv("KIRVA_SYSTEM_DPI")) {
            ASSERT_EQ(SystemDpi(), static_cast<UINT>(std::atoi(asked))) << "the session's dpi";
        }
    }
    void TearDown() override { ::DestroyWindow(mWindow); }

    // What a Windows without either function shows everything at, asked the
    // way programs asked before there were per-monitor dpis.
    UINT SystemDpi() const {
        const HDC dc = ::GetDC(mWindow);
        const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
        ::ReleaseDC(mWindow, dc);
        return static_cast<UINT>(dpi);
    }

    HWND mWindow = nullptr;
};

// One Windows, played by the functions it has and what they answer. The fakes
// answer dpis that neither the default 96 nor the 144 of the second run is.
struct CFallbackRow {
    const char* windows;
    bool hasGetDpiForWindow;
    bool hasGetDpiForMonitor;
    UINT windowDpi; // 0: GetDpiForWindow does not know the window
    HRESULT monitorResult;
    UINT monitorDpi;
    UINT expected; // kSystemDpi: the system's, as SystemDpi() reads it
    int windowCalls;
    int monitorCalls;
};
constexpr UINT kSystemDpi = 0;

constexpr CFallbackRow kFallbackRows[] = {
    {"Windows 10 1607: the window's own dpi", true, true, 168, S_OK, 120, 168, 1, 0},
    {"Windows 8.1: the effective dpi of the window's monitor", false, true, 0, S_OK, 120, 120, 0, 1},
    {"Windows 10, a window GetDpiForWindow does not know: its monitor's", true, true, 0, S_OK, 120, 120, 1, 1},
    {"Windows 10, neither function can say: the system's", true, true, 0, E_INVALIDARG, 120, kSystemDpi, 1, 1},
    {"Windows 8.1, the monitor answers 0: the system's", false, true, 0, S_OK, 0, kSystemDpi, 0, 1},
    {"Windows 7 and 8.0, neither function: the system's", false, false, 0, S_OK, 120, kSystemDpi, 0, 0},
};

TEST_F(DpiFallbackTest, EachWindowsTakesTheNewestFunctionThatAnswers) {
    for (const CFallbackRow& row : kFallbackRows) {
        SCOPED_TRACE(row.windows);
        gAnswers = {row.windowDpi, row.monitorResult, row.monitorDpi};
        const DpiFunctions functions{row.hasGetDpiForWindow ? &FakeGetDpiForWindow : nullptr,
                                     row.hasGetDpiForMonitor ? &FakeGetDpiForMonitor : nullptr};
        EXPECT_EQ(DpiForWindow(mWindow, functions), row.expected == kSystemDpi ? SystemDpi() : row.expected);
        EXPECT_EQ(gAnswers.windowCalls, row.windowCalls);
        EXPECT_EQ(gAnswers.monitorCalls, row.monitorCalls);
        if (gAnswers.monitorCalls != 0) {
            EXPECT_EQ(gAnswers.monitorAsked, ::MonitorFromWindow(mWindow, MONITOR_DEFAULTTONEAREST));
            EXPECT_EQ(gAnswers.dpiTypeAsked, 0); // MDT_EFFECTIVE_DPI
        }
    }
}

TEST_F(DpiFallbackTest, ShcoreComesFromSystem32) {
    wchar_t exe[MAX_PATH] = {};
    const DWORD exeLength = ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const std::wstring exeFolder(exe, std::wstring_view(exe, exeLength).find_last_of(L'\\') + 1);
    if (const char* planted = std::getenv("KIRVA_PLANTED_DLL")) {
        // The plant must be in place, or the check below could not fail.
        ASSERT_STREQ(planted, "shcore.dll");
        ASSERT_NE(::GetFileAttributesW((exeFolder + L"shcore.dll").c_str()), INVALID_FILE_ATTRIBUTES)
            << "no shcore.dll planted beside the test";
        ASSERT_EQ(::GetModuleHandleW(L"shcore.dll"), nullptr) << "shcore.dll loaded before the tool asked for it";
    }
    const auto getDpiForMonitor = LookUpGetDpiForMonitor();
    ASSERT_NE(getDpiForMonitor, nullptr) << "Wine has shcore's GetDpiForMonitor";
    const HMODULE shcore = ::GetModuleHandleW(L"shcore.dll");
    ASSERT_NE(shcore, nullptr);
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(shcore, path, MAX_PATH);
    wchar_t system[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(::_wcsnicmp(path, system, length), 0) << "shcore.dll loaded from elsewhere than System32";
    // And the real function answers the system's dpi, which Wine's monitors
    // all have.
    EXPECT_EQ(DpiForWindow(mWindow, {nullptr, getDpiForMonitor}), SystemDpi());
}

TEST(SystemCursor, AShapeThisWindowsLacksFallsBackToTheArrow) {
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    // No system pointer has the resource id 1.
    ASSERT_EQ(::LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    EXPECT_EQ(LoadSystemCursorOr(MAKEINTRESOURCEW(1), IDC_ARROW), arrow);
    EXPECT_EQ(LoadSystemCursorOr(IDC_ICON, IDC_ARROW), ::LoadCursorW(nullptr, IDC_ICON));
}

} // namespace
} // namespace kirva
