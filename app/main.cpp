// KIRVA_pointer: switches the user's mouse pointers between the KIRVA set
// beside the executable and the system's standard set. The program is its
// main window; the command line is not read.

#include "app/FMain.h"
#include "app/MDllSearch.h"
#include "app/MOneCopy.h"
#include "common/MCommon.h"
#include "host/win32/CWin32Host.h"
#include "host/win32/MWinAPI.h"

// The message boxes' styles and answers are given on the portable side as
// the numbers that MessageBoxW takes and returns; the exe is where the two
// sides meet, so it makes sure they agree.
static_assert(kirva::kStyleConfirm == (MB_OKCANCEL | MB_ICONQUESTION));
static_assert(kirva::kStyleInformation == (MB_OK | MB_ICONINFORMATION));
static_assert(kirva::kStyleError == (MB_OK | MB_ICONERROR));
static_assert(kirva::kIdOk == IDOK);
static_assert(kirva::kIdCancel == IDCANCEL);

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*showCommand*/) {
    // Before anything can load a DLL by name: from here on only System32 is
    // searched, never the exe's folder.
    kirva::RestrictDllSearchToSystemFolder();
    // One copy per session, decided before the settings load: a later start
    // brings the open window to the front and ends, as a start that did its
    // job.
    kirva::CKernelHandle oneCopy;
    if (!kirva::ClaimOneCopy(oneCopy)) {
        kirva::BringFirstCopyForward();
        return 0;
    }
    kirva::CWin32Host host;
    kirva::FMain window(host, instance);
    if (!window.Start()) {
        return 1; // a failed start: the user has seen why; a caller can tell
    }
    return window.Run();
}
