// The release package as a user gets it: unpacked (by run-case.sh) into a
// folder of its own, started from there, switched to the KIRVA set and back.

#include <algorithm>
#include <array>

#include "CaseSupport.h"
#include "Cases.h"
#include "Expectations.h"
#include "Registry.h"
#include "RoleFiles.h"
#include "Text.h"
#include "ToolRun.h"

namespace kirva::wine {

namespace {

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// A role value the custom switch wrote from the package: REG_SZ with a NUL,
// naming a plain file in the package's data folder.
void ExpectPackagedPointer(CReport& report, const std::wstring& role, const std::wstring& dataDir) {
    const std::optional<CRegValue> value = ReadValue(kCursorsKey, role);
    const std::wstring label = L"after the KIRVA switch: \"" + role + L"\"";
    if (!report.Expect(value && value->type == REG_SZ && value->data.size() >= 4 && value->data.size() % 2 == 0,
                       label + L" is a REG_SZ path", DescribeValue(value))) {
        return;
    }
    std::wstring text(value->data.size() / 2, L'\0');
    std::copy(value->data.begin(), value->data.end(), reinterpret_cast<std::uint8_t*>(text.data()));
    const bool endsWithNul = text.back() == L'\0';
    text.pop_back();
    const DWORD attributes = GetFileAttributesW(text.c_str());
    const DWORD unusable = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    report.Expect(endsWithNul && StartsWithNoCase(text, dataDir + L"\\") && attributes != INVALID_FILE_ATTRIBUTES &&
                      (attributes & unusable) == 0,
                  label + L" names a file of the package", L"\"" + Visible(text) + L"\"");
}

void SwitchesWithTheReleasePackage(CCaseContext& context) {
    CReport& report = context.report;
    // Here the exe is the unpacked one, run where the user put it.
    const std::wstring dataDir = FolderOf(context.builtExe) + L"\\data";
    CToolRun run = CToolRun::Shown(report, context.builtExe);
    run.SwitchAndExpect(kIdSetToMyPointer, ConfirmMyPointerText(), CompletionBox(), L"switch to KIRVA");
    for (const wchar_t* role : kRoles) {
        ExpectPackagedPointer(report, role, dataDir);
    }
    ExpectFinishingValues(report, true, L"after the KIRVA switch");

    run.SwitchAndExpect(kIdSetToWindowsPointer, ConfirmWindowsPointerText(), CompletionBox(), L"switch back");
    ExpectRoles(report, Emptied(kRoles), L"after switching back");
    ExpectFinishingValues(report, true, L"after switching back");
    run.ExitWithButton(L"exit");
}

constexpr std::array<CCase, 1> kPackageCases{{
    {L"package_switch", L"the unpacked release zip switches to KIRVA and back", SwitchesWithTheReleasePackage},
}};

const CCaseGroup kRegistered{kPackageCases, ECaseTarget::ReleasePackage};

} // namespace

} // namespace kirva::wine
