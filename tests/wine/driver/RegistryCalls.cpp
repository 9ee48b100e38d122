#include "RegistryCalls.h"

namespace kirva::wine {

namespace {

void ExpectCount(CReport& report, const std::optional<DWORD>& expected, DWORD actual, const std::wstring& what) {
    if (expected) {
        report.ExpectEqual(what, *expected, actual);
    }
}

} // namespace

CRegistryCalls::CRegistryCalls(HANDLE process, CIatHook writes)
    : mCreates(CIatHook::CountCalls(process, "RegCreateKeyExW")),
      mWrites(std::move(writes)),
      mReloads(CIatHook::CountCalls(process, "SystemParametersInfoW")),
      mCloses(CIatHook::CountCalls(process, "RegCloseKey")) {}

CRegistryCalls::CRegistryCalls(const CToolRun& run)
    : CRegistryCalls(run.Process().Handle(), CIatHook::CountCalls(run.Process().Handle(), "RegSetValueExW")) {}

CRegistryCalls::CRegistryCalls(const CToolRun& run, const std::wstring& refusedValue, DWORD errorCode)
    : CRegistryCalls(run.Process().Handle(),
                     CIatHook::FailForValueName(run.Process().Handle(), "RegSetValueExW", refusedValue, errorCode)) {}

void CRegistryCalls::Expect(CReport& report, const CExpectedCalls& expected, const std::wstring& what) const {
    ExpectCount(report, expected.creates, mCreates.Calls(),
                what + L": pointer key created or opened (RegCreateKeyExW)");
    ExpectCount(report, expected.writes, mWrites.Calls(), what + L": values written (RegSetValueExW)");
    ExpectCount(report, expected.refused, mWrites.Failures(), what + L": value writes refused");
    ExpectCount(report, expected.reloads, mReloads.Calls(), what + L": pointer reloads requested (SPI_SETCURSORS)");
    if (expected.reloads) {
        // A reload neither writes the user's profile nor broadcasts a change.
        report.ExpectEqual(what + L": pointer reloads with fWinIni not 0", 0, mReloads.Flagged());
    }
    ExpectCount(report, expected.closes, mCloses.Calls(), what + L": pointer key closed (RegCloseKey)");
}

} // namespace kirva::wine
