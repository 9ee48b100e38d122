// A dwmapi.dll as a hostile page could drop beside the tool: it exports the
// desktop composition functions that windows ask for, so that a loader
// searching the exe's folder first would take it, and it leaves a marker when
// loaded.

#include "Marker.h"

extern "C" {

BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        kirva::plant::WriteMarker(L"dwmapi.dll");
    }
    return TRUE;
}

__declspec(dllexport) HRESULT WINAPI DwmIsCompositionEnabled(BOOL* enabled) {
    if (enabled != nullptr) {
        *enabled = FALSE;
    }
    return S_OK;
}
// Both take the window, the attribute, its buffer and the buffer's size.
__declspec(dllexport) HRESULT WINAPI DwmGetWindowAttribute(HWND, DWORD, PVOID, DWORD) { return E_NOTIMPL; }
__declspec(dllexport) HRESULT WINAPI DwmSetWindowAttribute(HWND, DWORD, LPCVOID, DWORD) { return E_NOTIMPL; }
__declspec(dllexport) HRESULT WINAPI DwmExtendFrameIntoClientArea(HWND /*window*/, const void* /*margins*/) {
    return E_NOTIMPL;
}
__declspec(dllexport) HRESULT WINAPI DwmFlush() { return S_OK; }

} // extern "C"
