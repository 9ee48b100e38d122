// The entry point of the tool's start-up benchmark build: the shipped start,
// step for step as in app/main.cpp, over the same window code, except that the
// process ends as soon as its window is painted. Its message loop is the
// window's own (FMain::Run); the exe's calls of GetMessageW come here first
// (see MImportPatch.h), and the first call that finds nothing queued and
// nothing left to paint reports the moment and asks the loop to end.
//
//   KIRVA_pointer.exe            reports entry and painted (MStartupReport.h)
//   KIRVA_pointer.exe --phases   also times the phases of the start (MStartPhases.h)

#include <cwchar>

#include "app/FMain.h"
#include "app/MDllSearch.h"
#include "app/MOneCopy.h"
#include "benchmarks/window/MFirstPaint.h"
#include "benchmarks/window/MImportPatch.h"
#include "benchmarks/window/MStartPhases.h"
#include "benchmarks/window/MStartupReport.h"
#include "host/win32/CWin32Host.h"
#include "host/win32/MWinAPI.h"

namespace {

BOOL (*gGetMessageW)(LPMSG, HWND, UINT, UINT) = nullptr;
bool gPainted = false;

BOOL GetMessageUntilPainted(LPMSG message, HWND window, UINT first, UINT last) {
    if (!gPainted && kirva::bench::FirstPaintDone()) {
        gPainted = true;
        kirva::bench::ReportMark("painted");
        kirva::bench::ReportStartPhases();
        // The loop gets WM_QUIT next and ends as on a close.
        ::PostQuitMessage(0);
    }
    return gGetMessageW(message, window, first, last);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR commandLine, int /*showCommand*/) {
    kirva::bench::ReportMark("entry");
    if (commandLine != nullptr && std::wcsstr(commandLine, L"--phases") != nullptr) {
        kirva::bench::StartPhaseClock();
        kirva::bench::TimeStartPhasesOfImports();
    }
    gGetMessageW = reinterpret_cast<decltype(gGetMessageW)>(
        kirva::bench::RedirectImport("GetMessageW", reinterpret_cast<void*>(&GetMessageUntilPainted)));
    if (gGetMessageW == nullptr) {
        return 2; // not the benchmark it claims to be
    }

    {
        const kirva::bench::CStartPhaseScope scope(kirva::bench::StartPhase::DllSearch);
        kirva::RestrictDllSearchToSystemFolder();
    }
    kirva::CKernelHandle oneCopy;
    if (!kirva::ClaimOneCopy(oneCopy)) {
        kirva::BringFirstCopyForward();
        return 0;
    }
    kirva::bench::TimeDisplayStart();
    kirva::CWin32Host host;
    kirva::FMain window(host, instance);
    if (!window.Start()) {
        return 1;
    }
    return window.Run();
}
