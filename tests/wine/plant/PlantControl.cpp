// The control for the planted-DLL test: a program without any DLL search
// policy of its own that asks for uxtheme.dll and dwmapi.dll by bare name, as
// the system's window code does. Beside it, the planted copies are taken, so
// the test shows that its plants are ones a loader would pick.
//
// Exit code: 0 when both DLLs loaded (from wherever the loader found them).

#include <windows.h>

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*showCommand*/) {
    const HMODULE uxtheme = LoadLibraryW(L"uxtheme.dll");
    const HMODULE dwmapi = LoadLibraryW(L"dwmapi.dll");
    return uxtheme != nullptr && dwmapi != nullptr ? 0 : 1;
}
