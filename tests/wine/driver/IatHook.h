#pragma once

// Redirecting one import of the target's main module to a hook of the probe
// DLL (see Probe.h), to make a registry write fail on purpose or to count
// calls. There is no registry-side way to make RegSetValueExW fail for one
// value only, so the failure is injected at the call itself.
//
// The hooks stay in place until the target exits; the counters they keep are
// read back from the target's memory. The probe has one hook per function: a
// second CIatHook on the same function shares it, counts from the moment it
// was made, and a second failure rule replaces the first.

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

    // Calls that reached the hook, and calls it made fail. Of
    // SystemParametersInfoW only the pointer reloads (SPI_SETCURSORS) count;
    // Flagged() gives those of them whose fWinIni was not 0.
    [[nodiscard]] DWORD Calls() const;
    [[nodiscard]] DWORD Failures() const;
    [[nodiscard]] DWORD Flagged() const;
    [[nodiscard]] const std::string& Dll() const { return mDll; }

private:
    CIatHook(HANDLE process, const std::string& functionName, bool failByName, const std::wstring& valueName,
             DWORD errorCode);

    [[nodiscard]] DWORD CountAt(std::uintptr_t address) const;

    HANDLE mProcess;
    std::uintptr_t mCallsAt = 0;
    std::uintptr_t mFailuresAt = 0;
    std::uintptr_t mFlaggedAt = 0;
    DWORD mCallsBefore = 0;
    DWORD mFailuresBefore = 0;
    DWORD mFlaggedBefore = 0;
    std::string mDll;
};

} // namespace kirva::wine
