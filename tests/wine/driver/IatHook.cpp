#include "IatHook.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "Probe.h"
#include "tests/wine/probe/ProbeCalls.h"

namespace kirva::wine {

namespace {

// The request starts zeroed and a name of N or more characters is refused, so at least one zero
// always follows the copied name.
template <typename TChar, std::size_t N>
void CopyName(const std::basic_string<TChar>& name, TChar (&field)[N], const char* what) {
    if (name.size() >= N) {
        throw std::runtime_error(std::string(what) + " is too long for the probe");
    }
    std::copy(name.begin(), name.end(), field);
}

} // namespace

CIatHook::CIatHook(HANDLE process, const std::string& functionName, bool failByName, const std::wstring& valueName,
                   DWORD errorCode)
    : mProcess(process) {
    probe::CHookRequest request{};
    CopyName(functionName, request.function, "function name");
    request.failByName = failByName ? TRUE : FALSE;
    request.failError = errorCode;
    CopyName(valueName, request.failName, "value name");
    switch (const DWORD error = CallProbe(process, probe::kHookImport, request)) {
    case ERROR_SUCCESS: break;
    case ERROR_PROC_NOT_FOUND: throw std::runtime_error("the target's main module does not import " + functionName);
    case ERROR_NOT_SUPPORTED:
        throw std::runtime_error("the probe has no hook for " + functionName + ": add it to ImportHooks.cpp");
    default: throw std::runtime_error("hooking " + functionName + " failed with error " + std::to_string(error));
    }
    mDll = request.dll;
    mCallsAt = request.callsAddress;
    mFailuresAt = request.failuresAddress;
    mFlaggedAt = request.flaggedAddress;
    mCallsBefore = CountAt(mCallsAt);
    mFailuresBefore = CountAt(mFailuresAt);
    mFlaggedBefore = CountAt(mFlaggedAt);
}

CIatHook CIatHook::FailForValueName(HANDLE process, const std::string& functionName, const std::wstring& valueName,
                                    DWORD errorCode) {
    return {process, functionName, true, valueName, errorCode};
}

CIatHook CIatHook::CountCalls(HANDLE process, const std::string& functionName) {
    return {process, functionName, false, L"", 0};
}

DWORD CIatHook::CountAt(std::uintptr_t address) const {
    return static_cast<DWORD>(ReadRemoteAs<LONG>(mProcess, address));
}

// Unsigned subtraction stays right across a wrap of the counter: a baseline of 0xFFFFFFFF and a
// reading of 2 give 3.
DWORD CIatHook::Calls() const { return CountAt(mCallsAt) - mCallsBefore; }

DWORD CIatHook::Failures() const { return CountAt(mFailuresAt) - mFailuresBefore; }

DWORD CIatHook::Flagged() const { return CountAt(mFlaggedAt) - mFlaggedBefore; }

} // namespace kirva::wine
