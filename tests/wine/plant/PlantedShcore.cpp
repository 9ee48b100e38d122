// A shcore.dll as a hostile page could drop beside a program: it exports the
// one function the tool asks shcore for, answers a dpi that no monitor has,
// and leaves a marker when loaded. A loader that searched the exe's folder
// first (Windows 7 without its 2015 updates, for a DLL that is not a
// KnownDLL) would take it.

#include "Marker.h"

extern "C" {

BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        kirva::plant::WriteMarker(L"shcore.dll");
    }
    return TRUE;
}

// The planted dpi: 1, which no monitor has.
__declspec(dllexport) HRESULT WINAPI GetDpiForMonitor(HMONITOR /*monitor*/, int /*dpiType*/, UINT* dpiX, UINT* dpiY) {
    if (dpiX != nullptr && dpiY != nullptr) {
        *dpiX = *dpiY = 1;
    }
    return S_OK;
}

} // extern "C"
