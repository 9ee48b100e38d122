#pragma once

// The phases of a start, timed inside the benchmark's programs: each moment
// from wWinMain to the painted window is charged to exactly one phase, the
// innermost one running, so the phases add up to the whole. Until
// StartPhaseClock is called nothing is timed, a scope costs a test and
// TimeDisplayStart does nothing.

namespace kirva::bench {

enum class StartPhase {
    Other,      // the program's own code between the phases below
    Display,    // Wine's start of its display driver (see StartPhaseClock)
    DllSearch,  // restricting the DLL search to System32
    Dpi,        // looking up the dpi functions and asking them
    Classes,    // registering the window classes, with their cursors
    Windows,    // creating the window and its controls, placing them
    Fonts,      // creating the fonts
    Icons,      // loading the icons
    Settings,   // finding and reading the settings file
    Show,       // showing the window
    Focus,      // giving the focus (the first time, under Wine, with the input method's start)
    FirstPaint, // from the message loop's start to nothing left to paint
    Count,
};

// Starts the clock.
void StartPhaseClock();

// The first call that needs the display starts Wine's display driver, tens of
// milliseconds that would otherwise be charged to whichever phase comes
// first (the tool's first such call loads its icons, the minimal program's
// its cursor). The programs make that call themselves, timed as Display, at
// the point where their start would first reach it, so that their phases
// compare.
void TimeDisplayStart();

// For the tool's build: redirects the exe's imports that mark the phases (see
// MImportPatch.h) to timed calls of themselves.
void TimeStartPhasesOfImports();

// Makes phase the running one; returns the one it interrupts.
StartPhase EnterStartPhase(StartPhase phase);

// Reports the time of every phase (MStartupReport.h).
void ReportStartPhases();

class CStartPhaseScope {
public:
    explicit CStartPhaseScope(StartPhase phase) : mPrevious(EnterStartPhase(phase)) {}
    CStartPhaseScope(const CStartPhaseScope&) = delete;
    CStartPhaseScope& operator=(const CStartPhaseScope&) = delete;
    ~CStartPhaseScope() { EnterStartPhase(mPrevious); }

private:
    StartPhase mPrevious;
};

} // namespace kirva::bench
