#pragma once

// Checks and set-ups that several cases share: the pointer key's values,
// seeding old values to prove what a switch left alone, whole-hive
// comparisons, and a watch that proves a window never became visible.

#include <windows.h>

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Registry.h"
#include "Report.h"

namespace kirva::wine {

// The value a role held before the switch, seeded by the case: a path that
// no switch would write, so a role left alone is recognised.
CRegValue OldRoleValue(const std::wstring& role);
inline constexpr DWORD kOldSchemeSource = 2;
inline const wchar_t kOldDefaultText[] = L"Old scheme";

// Writes OldRoleValue for every role, "Scheme Source" 2 and a non-empty
// default value into the pointer key.
void SeedOldScheme();

// Expected role values by role name.
using CRoleValues = std::map<std::wstring, CRegValue>;

// Checks every role: those in changed hold the values given, every other
// its seeded old value.
void ExpectRoles(CReport& report, const CRoleValues& changed, const std::wstring& what);

// Checks one value of the pointer key against what is expected (nullopt:
// must be absent).
void ExpectCursorsValue(CReport& report, const std::wstring& name, const std::optional<CRegValue>& expected,
                        const std::wstring& what);
// The finishing values of a completed switch, or the seeded ones when the
// switch did not finish.
void ExpectFinishingValues(CReport& report, bool finished, const std::wstring& what);

// Checks that the whole of HKEY_CURRENT_USER changed only below allowedKey
// (empty: not at all), Wine's own session key aside.
void ExpectHiveChangedOnlyBelow(CReport& report, const CRegSnapshot& before, const CRegSnapshot& after,
                                const std::wstring& allowedKey, const std::wstring& what);

// Polls in the background whether a visible window of the class appears for
// the process, so that "never shown" is checked over the whole run rather
// than at a few moments.
class CVisibilityWatch {
public:
    CVisibilityWatch(DWORD processId, std::wstring className);
    CVisibilityWatch(const CVisibilityWatch&) = delete;
    CVisibilityWatch& operator=(const CVisibilityWatch&) = delete;
    ~CVisibilityWatch();

    [[nodiscard]] bool SeenVisible() const { return mSeen.load(); }

private:
    std::atomic<bool> mSeen{false};
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

} // namespace kirva::wine
