// The dpi of a window on every supported Windows: the newest function that
// this Windows has and that answers, in the order Windows 10 1607, Windows
// 8.1, Windows 7. Wine has the newest, so the older systems are played by
// function tables with functions missing or failing.

#include "host/win32/MDpi.h"

#include <gtest/gtest.h>

#include <cwchar>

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
    }
    void TearDown() override { ::DestroyWindow(mWindow); }

    // What a Windows without either function shows everything at.
    UINT SystemDpi() const {
        const HDC dc = ::GetDC(mWindow);
        const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
        ::ReleaseDC(mWindow, dc);
        return static_cast<UINT>(dpi);
    }

    HWND mWindow = nullptr;
};

TEST_F(DpiFallbackTest, Windows10TakesTheWindowsOwnDpi) {
    gAnswers.windowDpi = 144;
    gAnswers.monitorDpi = 120;
    EXPECT_EQ(DpiForWindow(mWindow, {&FakeGetDpiForWindow, &FakeGetDpiForMonitor}), 144U);
    EXPECT_EQ(gAnswers.monitorCalls, 0);
}

TEST_F(DpiFallbackTest, Windows81TakesTheEffectiveDpiOfTheWindowsMonitor) {
    gAnswers.monitorDpi = 120;
    EXPECT_EQ(DpiForWindow(mWindow, {nullptr, &FakeGetDpiForMonitor}), 120U);
    EXPECT_EQ(gAnswers.monitorAsked, ::MonitorFromWindow(mWindow, MONITOR_DEFAULTTONEAREST));
    EXPECT_EQ(gAnswers.dpiTypeAsked, 0); // MDT_EFFECTIVE_DPI
}

TEST_F(DpiFallbackTest, EachFunctionThatCannotSayHandsOnToTheNext) {
    // GetDpiForWindow answers 0 for a window it does not know.
    gAnswers.monitorDpi = 120;
    EXPECT_EQ(DpiForWindow(mWindow, {&FakeGetDpiForWindow, &FakeGetDpiForMonitor}), 120U);
    EXPECT_EQ(gAnswers.windowCalls, 1);

    gAnswers.monitorResult = E_INVALIDARG;
    EXPECT_EQ(DpiForWindow(mWindow, {&FakeGetDpiForWindow, &FakeGetDpiForMonitor}), SystemDpi());
    gAnswers.monitorResult = S_OK;
    gAnswers.monitorDpi = 0;
    EXPECT_EQ(DpiForWindow(mWindow, {nullptr, &FakeGetDpiForMonitor}), SystemDpi());
}

TEST_F(DpiFallbackTest, Windows7TakesTheSystemDpi) { EXPECT_EQ(DpiForWindow(mWindow, {}), SystemDpi()); }

TEST_F(DpiFallbackTest, ShcoreComesFromSystem32) {
    const auto getDpiForMonitor = LookUpGetDpiForMonitor();
    ASSERT_NE(getDpiForMonitor, nullptr) << "Wine has shcore's GetDpiForMonitor";
    const HMODULE shcore = ::GetModuleHandleW(L"shcore.dll");
    ASSERT_NE(shcore, nullptr);
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(shcore, path, MAX_PATH);
    wchar_t system[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(::_wcsnicmp(path, system, length), 0) << "shcore.dll loaded from elsewhere than System32";
    // And the real function answers as GetDpiForWindow does.
    EXPECT_EQ(DpiForWindow(mWindow, {nullptr, getDpiForMonitor}), DpiForWindow(mWindow));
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
