// A uxtheme.dll as a hostile page could drop beside the tool: it exports the
// theme functions that the window classes ask for, so that a loader searching
// the exe's folder first would take it, and it leaves a marker when loaded.

#include "Marker.h"

using HTHEME = HANDLE;

extern "C" {

BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        kirva::plant::WriteMarker(L"uxtheme.dll");
    }
    return TRUE;
}

__declspec(dllexport) HTHEME WINAPI OpenThemeData(HWND /*window*/, LPCWSTR /*classList*/) {
    kirva::plant::WriteMarker(L"uxtheme.dll OpenThemeData");
    return nullptr;
}
__declspec(dllexport) HTHEME WINAPI OpenThemeDataEx(HWND /*window*/, LPCWSTR /*classList*/, DWORD /*flags*/) {
    return nullptr;
}
__declspec(dllexport) HTHEME WINAPI OpenThemeDataForDpi(HWND /*window*/, LPCWSTR /*classList*/, UINT /*dpi*/) {
    return nullptr;
}
__declspec(dllexport) HTHEME WINAPI GetWindowTheme(HWND /*window*/) { return nullptr; }
__declspec(dllexport) HRESULT WINAPI CloseThemeData(HTHEME /*theme*/) { return S_OK; }
__declspec(dllexport) BOOL WINAPI IsThemeActive() { return FALSE; }
__declspec(dllexport) BOOL WINAPI IsAppThemed() { return FALSE; }
__declspec(dllexport) HRESULT WINAPI SetWindowTheme(HWND /*window*/, LPCWSTR /*app*/, LPCWSTR /*idList*/) {
    return S_OK;
}
__declspec(dllexport) HRESULT WINAPI DrawThemeBackground(HTHEME /*theme*/, HDC /*dc*/, int /*part*/, int /*state*/,
                                                         const RECT* /*rect*/, const RECT* /*clip*/) {
    return E_NOTIMPL;
}
__declspec(dllexport) HRESULT WINAPI DrawThemeParentBackground(HWND /*window*/, HDC /*dc*/, const RECT* /*rect*/) {
    return E_NOTIMPL;
}
__declspec(dllexport) BOOL WINAPI IsThemeBackgroundPartiallyTransparent(HTHEME /*theme*/, int /*part*/, int /*state*/) {
    return FALSE;
}

// The rest of what the system's common controls import: with no theme open
// none of them is reached, but a loader resolves them all.
__declspec(dllexport) HRESULT WINAPI EnableThemeDialogTexture(HWND /*window*/, DWORD /*flags*/) { return S_OK; }
__declspec(dllexport) BOOL WINAPI IsThemePartDefined(HTHEME /*theme*/, int /*part*/, int /*state*/) { return FALSE; }
#define KIRVA_PLANT_NOT_IMPLEMENTED(name) \
    __declspec(dllexport) HRESULT WINAPI name() { return E_NOTIMPL; }
KIRVA_PLANT_NOT_IMPLEMENTED(DrawThemeEdge)
KIRVA_PLANT_NOT_IMPLEMENTED(DrawThemeText)
KIRVA_PLANT_NOT_IMPLEMENTED(DrawThemeTextEx)
KIRVA_PLANT_NOT_IMPLEMENTED(GetThemeBackgroundContentRect)
KIRVA_PLANT_NOT_IMPLEMENTED(GetThemeBackgroundExtent)
KIRVA_PLANT_NOT_IMPLEMENTED(GetThemeColor)
KIRVA_PLANT_NOT_IMPLEMENTED(GetThemeFont)
KIRVA_PLANT_NOT_IMPLEMENTED(GetThemeInt)
KIRVA_PLANT_NOT_IMPLEMENTED(GetThemeMargins)
KIRVA_PLANT_NOT_IMPLEMENTED(GetThemePartSize)
KIRVA_PLANT_NOT_IMPLEMENTED(GetThemeTextExtent)

} // extern "C"
