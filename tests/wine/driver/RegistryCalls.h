#pragma once

// Counters on the imports through which a run of the program writes the
// pointer key and asks for the pointers to be reloaded, attached once its
// window is shown, and one check of what they counted.

#include <windows.h>

#include <optional>
#include <string>

#include "IatHook.h"
#include "Report.h"
#include "ToolRun.h"

namespace kirva::wine {

// The counts a case expects; a count left out is not checked (the default
// values let a case name only the counts it checks).
struct CExpectedCalls {
    std::optional<DWORD> creates = std::nullopt; // RegCreateKeyExW: the pointer key created or opened
    std::optional<DWORD> writes = std::nullopt;  // RegSetValueExW, refused ones included
    std::optional<DWORD> refused = std::nullopt; // writes the injected failure refused
    std::optional<DWORD> reloads = std::nullopt; // SystemParametersInfoW(SPI_SETCURSORS), each with fWinIni 0
    std::optional<DWORD> closes = std::nullopt;  // RegCloseKey
};

class CRegistryCalls {
public:
    // Counts every call and passes it on.
    explicit CRegistryCalls(const CToolRun& run);
    // The same, but the write of the value refusedValue fails with errorCode
    // without reaching the registry.
    CRegistryCalls(const CToolRun& run, const std::wstring& refusedValue, DWORD errorCode);

    void Expect(CReport& report, const CExpectedCalls& expected, const std::wstring& what) const;

    // The DLL the exe imports RegSetValueExW from.
    [[nodiscard]] const std::string& WritesDll() const { return mWrites.Dll(); }

private:
    CRegistryCalls(HANDLE process, CIatHook writes);

    CIatHook mCreates;
    CIatHook mWrites;
    CIatHook mReloads;
    CIatHook mCloses;
};

} // namespace kirva::wine
