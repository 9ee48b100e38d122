/*
 * Charges elapsed ticks to whichever phase is running, in one global clock. Each switch books the
 * time since the last one, and callers nest phases by re-entering the one a switch returned.
 */
#include "benchmarks/window/MStartPhases.h"

#include <windows.h>

#include <array>
#include <cstddef>

#include "benchmarks/window/MStartupReport.h"

namespace kirva::bench {

namespace {

// Indexed by StartPhase, so the order must follow the enum; a missing name would be null.
constexpr std::array<const char*, static_cast<std::size_t>(StartPhase::Count)> kPhaseNames{
    "other", "display", "dll_search", "dpi",  "classes", "windows",
    "fonts", "icons",   "settings",   "show", "focus",   "first_paint",
};

struct CPhaseClock {
    bool running = false;
    StartPhase current = StartPhase::Other;
    long long since = 0;
    std::array<long long, static_cast<std::size_t>(StartPhase::Count)> spent{};
};

CPhaseClock gClock;

} // namespace

void StartPhaseClock() {
    gClock.running = true;
    gClock.current = StartPhase::Other;
    gClock.since = Now();
}

void TimeDisplayStart() {
    if (!gClock.running) {
        return;
    }
    // No scope object: the minimal program's build has no unwinding to pay for.
    const StartPhase previous = EnterStartPhase(StartPhase::Display);
    ::ReleaseDC(nullptr, ::GetDC(nullptr));
    EnterStartPhase(previous);
}

StartPhase EnterStartPhase(StartPhase phase) {
    const StartPhase previous = gClock.current;
    if (gClock.running) {
        // One reading ends the old phase and starts the new, so no ticks fall between: since 100,
        // now 130 books 30.
        const long long now = Now();
        gClock.spent[static_cast<std::size_t>(previous)] += now - gClock.since;
        gClock.since = now;
        gClock.current = phase;
    }
    return previous;
}

void ReportStartPhases() {
    if (!gClock.running) {
        return;
    }
    // Re-entering the running phase books its time so far, which would otherwise be missing below.
    EnterStartPhase(gClock.current);
    for (std::size_t i = 0; i < kPhaseNames.size(); ++i) {
        ReportLine("phase", kPhaseNames[i], gClock.spent[i]);
    }
}

} // namespace kirva::bench
