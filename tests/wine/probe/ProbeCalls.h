#pragma once

// The calls the test driver makes into kirva_probe.dll in the program under
// test. The driver sets the probe's KirvaProbeCallHook as a WH_CALLWNDPROC
// hook on the program's window thread, which makes the system load the probe
// there the next time that thread handles a sent message. For each call the
// driver writes the export's name and the request into the probe's call area
// (the exported KirvaProbeCallArea) with WriteProcessMemory and sends a window
// of that thread kCallMessage; the hook runs the named export on the request
// there and then, and the driver reads the area back once the message is
// answered. An export's result is 0 or the Win32 error code of what went
// wrong.
//
// The requests are plain structs of fixed size, laid out the same in both
// programs because both are built by the same compiler for x64.

#include <windows.h>

#include <cstdint>

namespace kirva::probe {

inline constexpr wchar_t kCallMessage[] = L"KirvaProbeCall";
inline constexpr char kCallHook[] = "KirvaProbeCallHook";
inline constexpr char kCallArea[] = "KirvaProbeCallArea";

// CCallArea::state
inline constexpr DWORD kCallNotTaken = 0; // the hook never saw the message
inline constexpr DWORD kCallDone = 1;
inline constexpr DWORD kCallNoSuchExport = 2;

struct CCallArea {
    char exportName[64];
    // Results.
    DWORD state;
    DWORD result; // the export's, once state is kCallDone
    // The request, at its start; the largest is well below this.
    alignas(8) unsigned char request[4096];
};

// Redirects the main module's import of a function to a hook in the probe
// that counts the calls and passes them on. Of SystemParametersInfoW only the
// pointer reload (SPI_SETCURSORS) is counted, and those of its calls whose
// fWinIni is not 0 are flagged. With failByName, a call whose
// second argument (the value name of RegSetValueExW) equals failName returns
// failError instead, without reaching the function. Asked again for the same
// function, the hook stays and takes the new rule.
// Errors: ERROR_PROC_NOT_FOUND when the main module does not import the
// function by name, ERROR_NOT_SUPPORTED when the probe has no hook for it.
inline constexpr char kHookImport[] = "KirvaProbeHookImport";
struct CHookRequest {
    char function[64];
    BOOL failByName;
    DWORD failError;
    wchar_t failName[256];
    // Results: the DLL the import names, and where the hook's counters (LONG)
    // lie in the target's memory, for ReadProcessMemory.
    char dll[64];
    std::uint64_t callsAddress;
    std::uint64_t failuresAddress;
    std::uint64_t flaggedAddress;
};

// The font a window of the target uses: WM_GETFONT, then GetObjectW.
inline constexpr char kReadFont[] = "KirvaProbeReadFont";
struct CFontRequest {
    std::uint64_t window;
    // Results: whether the window has a font of its own, and that font.
    BOOL hasFont;
    LOGFONTW font;
};

// The pointer the system shows now (GetCursorInfo), identified by
// GetIconInfoExW in the process that loaded it.
inline constexpr char kReadCursor[] = "KirvaProbeReadCursor";
struct CCursorRequest {
    // Results: the resource id it was loaded by (32512 for IDC_ARROW) and the
    // module it was loaded from.
    WORD resourceId;
    wchar_t module[MAX_PATH];
};

} // namespace kirva::probe

namespace kirva::probe {

// Makes the target's own SPI_GETHIGHCONTRAST answer with High Contrast on or
// off, whatever the system says: Wine has no High Contrast mode to turn on.
// The main module's import of SystemParametersInfoW is redirected for that;
// every other question passes on unchanged.
// Errors: ERROR_PROC_NOT_FOUND when the main module does not import it.
inline constexpr char kReportHighContrast[] = "KirvaProbeReportHighContrast";
struct CHighContrastRequest {
    BOOL on;
    // Result: how many SPI_GETHIGHCONTRAST questions the program has asked
    // since the first request.
    LONG questions;
};

// The extent of a control's caption in the font it draws it with
// (GetTextExtentPoint32W on a DC of the control), and its client size.
inline constexpr char kMeasureCaption[] = "KirvaProbeMeasureCaption";
struct CCaptionRequest {
    std::uint64_t window;
    // Results.
    SIZE extent;
    SIZE client;
    LOGFONTW font; // lfHeight 0 and no face where the control has no font set
};

} // namespace kirva::probe
