#pragma once

// Redirecting one import of the target's main module to a small stub placed in
// the target's memory, to make a registry write fail on purpose or to count
// calls. There is no registry-side way to make RegSetValueExW fail for one
// value only, so the failure is injected at the call itself.
//
// The stubs stay in place until the target exits; the counters they keep are
// read back from the target's memory.

#include <windows.h>

#include <cstdint>
#include <string>

namespace kirva::wine {

class CIatHook {
public:
    // RegSetValueExW-shaped: a call whose value name (second argument) equals
    // valueName returns errorCode without writing; every other call goes on
    // to the real function.
    static CIatHook FailForValueName(HANDLE process, const std::string& functionName, const std::wstring& valueName,
                                     DWORD errorCode);
    // Counts calls and passes every one on.
    static CIatHook CountCalls(HANDLE process, const std::string& functionName);

    // Calls that reached the stub, and calls it made fail.
    [[nodiscard]] DWORD Calls() const;
    [[nodiscard]] DWORD Failures() const;
    [[nodiscard]] const std::string& Dll() const { return mDll; }

private:
    CIatHook(HANDLE process, std::uintptr_t callsAt, std::uintptr_t failuresAt, std::string dll);

    HANDLE mProcess;
    std::uintptr_t mCallsAt;
    std::uintptr_t mFailuresAt; // 0 for a counting stub
    std::string mDll;
};

} // namespace kirva::wine
