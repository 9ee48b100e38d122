/*
 * Starts the target, keeps its process handle for waiting, and ends the process if it is still
 * running when the object is destroyed.
 */
#include "Process.h"

#include <stdexcept>

#include "Text.h"

namespace kirva::wine {

CTargetProcess::CTargetProcess(const std::wstring& exePath, const std::wstring& workDir) {
    // CreateProcessW may write to its command line, hence a modifiable string; the quotes keep a
    // path with spaces together as one argument.
    std::wstring commandLine = L"\"" + exePath + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, workDir.c_str(),
                        &startup, &info)) {
        throw std::runtime_error("CreateProcessW failed for " + Utf8(exePath) + " with error " +
                                 std::to_string(GetLastError()));
    }
    CloseHandle(info.hThread);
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

std::optional<DWORD> CTargetProcess::WaitForExit(std::chrono::milliseconds timeout) const {
    // A wait that fails gives the same empty result as a timeout.
    if (WaitForSingleObject(mProcess.Get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(mProcess.Get(), &code);
    return code;
}

} // namespace kirva::wine
