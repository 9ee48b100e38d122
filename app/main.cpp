// KIRVA_pointer: switches the user's mouse pointers between the KIRVA set
// beside the executable and the system's standard set. The program is its
// main window; the command line is not read.

#include "app/FMain.h"
#include "app/MDllSearch.h"
#include "host/win32/CWin32Host.h"
#include "host/win32/MWinAPI.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*showCommand*/) {
    // Before anything can load a DLL by name: from here on only System32 is
    // searched, never the exe's folder.
    kirva::RestrictDllSearchToSystemFolder();
    kirva::CWin32Host host;
    kirva::FMain window(host, instance);
    if (!window.Start()) {
        return 1; // a failed start: the user has seen why; a caller can tell
    }
    return window.Run();
}
