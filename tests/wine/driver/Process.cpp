#include "Process.h"

#include <stdexcept>

#include "Text.h"

namespace kirva::wine {

CTargetProcess::CTargetProcess(const std::wstring& exePath, const std::wstring& workDir) {
    std::wstring commandLine = L"\"" + exePath + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, workDir.c_str(),
                        &startup, &info)) {
        throw std::runtime_error("CreateProcessW failed for " + Utf8(exePath) + " with error " +
                                 std::to_string(GetLastError()));
    }
    mMainThread.Reset(info.hThread);
    mProcess.Reset(info.hProcess);
    mId = info.dwProcessId;
}

CTargetProcess::~CTargetProcess() {
    if (mProcess && IsRunning()) {
        TerminateProcess(mProcess.Get(), 99);
        // TerminateProcess only begins the ending, so this waits up to 5 s for the process to be
        // really gone.
        WaitForSingleObject(mProcess.Get(), 5000);
    }
}

bool CTargetProcess::IsRunning() const { return WaitForSingleObject(mProcess.Get(), 0) == WAIT_TIMEOUT; }

std::chrono::milliseconds CTargetProcess::RunTime() const {
    FILETIME created{};
    FILETIME ended{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetThreadTimes(mMainThread.Get(), &created, &ended, &kernel, &user)) {
        throw std::runtime_error("GetThreadTimes of the target's main thread failed with error " +
                                 std::to_string(GetLastError()));
    }
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32U) | time.dwLowDateTime;
    };
    // FILETIME counts 100 ns ticks.
    return std::chrono::milliseconds((ticks(kernel) + ticks(user)) / 10000);
}

std::optional<DWORD> CTargetProcess::WaitForExit(std::chrono::milliseconds bound) const {
    if (!WaitWhileRunning(*this, bound, [this] { return !IsRunning(); })) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(mProcess.Get(), &code);
    return code;
}

} // namespace kirva::wine
