#include "host/win32/MDpi.h"

#include "host/win32/CWinHandle.h"

namespace kirva {

namespace {

// A user32 function by name, or null where this Windows lacks it.
template <typename Function>
Function User32Function(const char* name) {
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) {
        return nullptr;
    }
    // Through the generic function pointer type, which converts to any other
    // without a cast-function-type warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(user32, name)));
}

// The dpi of a window's device context, or of the screen's for a null window:
// what a Windows without per-window dpi shows everything at. Pixels are
// square, so the vertical figure serves for both directions.
UINT DeviceContextDpi(HWND window) {
    const CWindowDC dc(window);
    if (dc.Get() == nullptr) {
        return winapi::kDefaultDpi;
    }
    const int dpi = ::GetDeviceCaps(dc.Get(), LOGPIXELSY);
    return dpi > 0 ? static_cast<UINT>(dpi) : winapi::kDefaultDpi;
}

// The dpi that the system-wide figures (metrics, the message font) are given at.
UINT SystemDpi() { return DeviceContextDpi(nullptr); }

int ScaleFromSystemDpi(int value, UINT dpi) {
    return ::MulDiv(value, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

} // namespace

winapi::GetDpiForMonitorFn LookUpGetDpiForMonitor() {
    // Kept for the life of the process, like the functions found in it.
    static const CModuleHandle shcore(::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!shcore) {
        return nullptr;
    }
    return reinterpret_cast<winapi::GetDpiForMonitorFn>(
        reinterpret_cast<void (*)()>(::GetProcAddress(shcore.Get(), "GetDpiForMonitor")));
}

const DpiFunctions& SystemDpiFunctions() {
    static const DpiFunctions functions = [] {
        DpiFunctions found;
        found.getDpiForWindow = User32Function<winapi::GetDpiForWindowFn>("GetDpiForWindow");
        if (found.getDpiForWindow == nullptr) {
            found.getDpiForMonitor = LookUpGetDpiForMonitor();
        }
        return found;
    }();
    return functions;
}

UINT DpiForWindow(HWND window, const DpiFunctions& functions) {
    if (functions.getDpiForWindow != nullptr) {
        const UINT dpi = functions.getDpiForWindow(window);
        if (dpi != 0) {
            return dpi;
        }
    }
    if (functions.getDpiForMonitor != nullptr) {
        UINT dpiX = 0;
        UINT dpiY = 0;
        const HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
        if (monitor != nullptr &&
            SUCCEEDED(functions.getDpiForMonitor(monitor, winapi::kMdtEffectiveDpi, &dpiX, &dpiY)) && dpiY != 0) {
            return dpiY;
        }
    }
    return DeviceContextDpi(window);
}

UINT DpiForWindow(HWND window) { return DpiForWindow(window, SystemDpiFunctions()); }

void EnableNonClientDpiScalingIfAvailable(HWND window) {
    static const auto enable = User32Function<winapi::EnableNonClientDpiScalingFn>("EnableNonClientDpiScaling");
    if (enable != nullptr) {
        enable(window);
    }
}

bool AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) {
    static const auto adjustForDpi = User32Function<winapi::AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    if (adjustForDpi != nullptr) {
        return adjustForDpi(&rect, style, FALSE, exStyle, dpi) != FALSE;
    }
    return ::AdjustWindowRectEx(&rect, style, FALSE, exStyle) != FALSE;
}

int SystemMetricForDpi(int index, UINT dpi) {
    static const auto metricForDpi = User32Function<winapi::GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (metricForDpi != nullptr) {
        return metricForDpi(index, dpi);
    }
    return ScaleFromSystemDpi(::GetSystemMetrics(index), dpi);
}

LOGFONTW MessageFontForDpi(UINT dpi) {
    static const auto parametersForDpi = User32Function<winapi::SystemParametersInfoForDpiFn>(
        "SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (parametersForDpi != nullptr &&
        parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi) != FALSE) {
        return metrics.lfMessageFont;
    }
    LOGFONTW font{};
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) != FALSE) {
        font = metrics.lfMessageFont;
    } else if (::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font) == 0) {
        return LOGFONTW{}; // height 0: the font mapper's default size
    }
    font.lfHeight = ScaleFromSystemDpi(font.lfHeight, dpi);
    return font;
}

} // namespace kirva
