/*
 * Seeds the pointer key with recognisable old values and later compares the registry with what a
 * case expects. The expectations fall back on the same constants and OldRoleValue that
 * SeedOldScheme writes, so a case has to seed before its switch for unchanged values to match. A
 * separate watch thread looks for visible windows while the case runs.
 */
#include "CaseSupport.h"

#include "Expectations.h"
#include "Text.h"
#include "WindowProbe.h"

namespace kirva::wine {

CRegValue OldRoleValue(const std::wstring& role) { return RegSz(L"C:\\old scheme\\" + role + L".cur"); }

void SeedOldScheme() {
    for (const wchar_t* role : kRoles) {
        WriteValue(kCursorsKey, role, OldRoleValue(role));
    }
    WriteValue(kCursorsKey, kSchemeSource, RegDword(kOldSchemeSource));
    WriteValue(kCursorsKey, L"", RegSz(kOldDefaultText));
}

void ExpectCursorsValue(CReport& report, const std::wstring& name, const std::optional<CRegValue>& expected,
                        const std::wstring& what) {
    const std::optional<CRegValue> actual = ReadValue(kCursorsKey, name);
    const std::wstring label = what + L": \"" + name + L"\"";
    // Two absent values compare equal, so nullopt passes only when the value does not exist.
    if (actual == expected) {
        report.Expect(true, label, DescribeValue(actual));
    } else {
        report.Expect(false, label, L"expected " + DescribeValue(expected) + L", got " + DescribeValue(actual));
    }
}

void ExpectRoles(CReport& report, const CRoleValues& changed, const std::wstring& what) {
    for (const wchar_t* role : kRoles) {
        // A role missing from changed must still hold its seed, so an empty map checks that no
        // role was touched.
        const auto found = changed.find(role);
        ExpectCursorsValue(report, role, found != changed.end() ? found->second : OldRoleValue(role), what);
    }
}

void ExpectFinishingValues(CReport& report, bool finished, const std::wstring& what) {
    if (finished) {
        ExpectCursorsValue(report, kSchemeSource, RegDword(0), what);
        ExpectCursorsValue(report, L"", RegSz(L"", false), what);
    } else {
        ExpectCursorsValue(report, kSchemeSource, RegDword(kOldSchemeSource), what);
        ExpectCursorsValue(report, L"", RegSz(kOldDefaultText), what);
    }
}

void ExpectHiveChangedOnlyBelow(CReport& report, const CRegSnapshot& before, const CRegSnapshot& after,
                                const std::wstring& allowedKey, const std::wstring& what) {
    // The session key is left out of every comparison, even when no key is allowed to change.
    std::vector<std::wstring> ignored{kWineSessionKey};
    if (!allowedKey.empty()) {
        ignored.push_back(allowedKey);
    }
    const std::vector<CRegChange> changes = DiffSnapshots(before, after, ignored);
    const std::wstring scope = allowedKey.empty() ? L"unchanged" : L"changed only below HKCU\\" + allowedKey;
    report.Expect(changes.empty(), what + L": HKEY_CURRENT_USER " + scope,
                  changes.empty() ? L"" : std::to_wstring(changes.size()) + L" other changes");
    // The check above gives only the number of changes; these notes name each one.
    for (const CRegChange& change : changes) {
        report.Note(L"  HKCU\\" + change.keyPath + (change.isKeyChange ? L"" : L" \"" + change.valueName + L"\"") +
                    L": " + change.description);
    }
}

// The thread starts in the initialiser and uses both flags at once, so mThread has to stay
// declared after them: members are initialised in order of declaration.
CVisibilityWatch::CVisibilityWatch(DWORD processId, std::wstring className)
    : mThread([this, processId, className = std::move(className)] {
          while (!mStop.load()) {
              if (!FindWindowsOf(processId, className, true).empty()) {
                  mSeen.store(true);
              }
              Sleep(10);
          }
      }) {}

CVisibilityWatch::~CVisibilityWatch() {
    // Set before the join, since the loop ends only on this flag and join would otherwise never
    // return.
    mStop.store(true);
    mThread.join();
}

} // namespace kirva::wine
