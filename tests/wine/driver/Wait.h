#pragma once

// Every wait of the driver is bounded: a condition is polled until it holds or
// the bound is reached, and the caller reports that as a failed check. Waits
// for what a shown window of the program is to do stretch their bound while
// the window answers (Answering.h), waits on the program before its window is
// up or at its exit while it runs (Process.h, WaitWhileRunning); only the
// driver's waits for itself go by the clock alone. The one wait without a
// bound of its own is that for the window after a huge settings file
// (ToolRun.h, EWindowWait).

#include <windows.h>

#include <chrono>

namespace kirva::wine {

using namespace std::chrono_literals;

// Polls condition every 20 ms for at most timeout; true once it held.
template <typename Condition>
bool WaitUntil(std::chrono::milliseconds timeout, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        Sleep(20);
    }
}

// Bounds used throughout. Generous, because Wine's first start in a fresh
// prefix clone is slow on a loaded machine; a passing case never waits them out.
inline constexpr std::chrono::milliseconds kWindowTimeout = 20s;
inline constexpr std::chrono::milliseconds kBoxTimeout = 10s;
inline constexpr std::chrono::milliseconds kExitTimeout = 10s;
inline constexpr std::chrono::milliseconds kFocusTimeout = 3s;
// How long nothing must happen, at least, when the driver checks that a key
// press or a click has no effect; the window must answer meanwhile too.
inline constexpr std::chrono::milliseconds kQuietPeriod = 700ms;
// How long a message box's icon may take to be painted on a loaded machine.
inline constexpr std::chrono::milliseconds kBoxPaintTimeout = 5s;

} // namespace kirva::wine
