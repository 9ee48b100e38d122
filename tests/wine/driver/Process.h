#pragma once

// Starting the program under test and waiting for it to end. Wine's process
// ids are not Unix ones, so the driver starts the target itself and keeps
// the Win32 handle.

#include <windows.h>

#include <chrono>
#include <optional>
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

    // The exit code once the process has ended within the timeout.
    std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout) const;

private:
    CKernelHandle mProcess;
    DWORD mId = 0;
};

} // namespace kirva::wine
