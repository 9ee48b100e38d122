#pragma once

// Starting the program under test and waiting for it to end. Wine's process
// ids are not Unix ones, so the driver starts the target itself and keeps
// the Win32 handles.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "host/win32/CWinHandle.h"

namespace kirva::wine {

class CTargetProcess {
public:
    // Starts exePath with the working directory workDir (deliberately not the
    // exe's own folder: the program must find its settings by its own
    // location). Throws std::runtime_error when CreateProcessW fails.
    CTargetProcess(const std::wstring& exePath, const std::wstring& workDir);
    CTargetProcess(const CTargetProcess&) = delete;
    CTargetProcess& operator=(const CTargetProcess&) = delete;
    CTargetProcess(CTargetProcess&&) = default;
    CTargetProcess& operator=(CTargetProcess&&) = default;
    // A target still running when its owner goes (a failed case) is ended, so
    // that it cannot hold the Wine session open.
    ~CTargetProcess();

    [[nodiscard]] DWORD Id() const { return mId; }
    [[nodiscard]] HANDLE Handle() const { return mProcess.Get(); }
    [[nodiscard]] bool IsRunning() const;

    // The processor time (kernel and user) that the program's main thread,
    // the one that runs its window, has had so far.
    [[nodiscard]] std::chrono::milliseconds RunTime() const;

    // The exit code once the process has ended, waited for as WaitWhileRunning.
    std::optional<DWORD> WaitForExit(std::chrono::milliseconds bound) const;

private:
    CKernelHandle mProcess;
    CKernelHandle mMainThread;
    DWORD mId = 0;
};

// A wait on a process that shows no window to ask for answers (before its
// window is up, at its exit) gives up on its condition only once the
// program's main thread has had this much processor time meanwhile. The
// program needs a fraction of it to start or to end; on a machine busy with
// other work it gets the processor less often, and the wait lasts longer
// with it, never shorter than its bound.
inline constexpr std::chrono::milliseconds kRunBeforeGivingUp{1000};
// Or once the program has had no processor time at all for this long: it is
// blocked, as a window that leaves a message unanswered this long is marked
// as not responding.
inline constexpr std::chrono::milliseconds kBlockedAfter{5000};

// Polls condition every 20 ms until it holds. Gives up once it has not held
// for at least bound and the processes have meanwhile run kRunBeforeGivingUp
// together or been blocked for kBlockedAfter; or once all have ended (then
// condition is asked a last time).
template <typename Condition>
bool WaitWhileRunning(std::span<const CTargetProcess* const> processes, std::chrono::milliseconds bound,
                      Condition condition) {
    const auto runTime = [&] {
        std::chrono::milliseconds total{0};
        for (const CTargetProcess* process : processes) {
            total += process->RunTime();
        }
        return total;
    };
    const auto anyRunning = [&] {
        return std::any_of(processes.begin(), processes.end(),
                           [](const CTargetProcess* process) { return process->IsRunning(); });
    };
    const auto start = std::chrono::steady_clock::now();
    const std::chrono::milliseconds ranBefore = runTime();
    std::chrono::milliseconds ranLast = ranBefore;
    auto lastRan = start;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (!anyRunning()) {
            return condition();
        }
        const auto now = std::chrono::steady_clock::now();
        const std::chrono::milliseconds ran = runTime();
        if (ran != ranLast) {
            ranLast = ran;
            lastRan = now;
        }
        if (now - start >= bound && (ran - ranBefore >= kRunBeforeGivingUp || now - lastRan >= kBlockedAfter)) {
            return false;
        }
        Sleep(20);
    }
}

// The same for one process.
template <typename Condition>
bool WaitWhileRunning(const CTargetProcess& process, std::chrono::milliseconds bound, Condition condition) {
    const CTargetProcess* const one[] = {&process};
    return WaitWhileRunning(one, bound, condition);
}

} // namespace kirva::wine
