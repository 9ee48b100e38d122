// DLLs planted beside the exe: a folder such as Downloads may hold files
// named like system DLLs. The program must never load them, even where the
// loader is told to prefer a native DLL over Wine's own (as Windows does for
// DLLs that are not KnownDLLs); a control program without the program's
// search policy shows that the same plants are loaded from its folder.

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "Cases.h"
#include "Expectations.h"
#include "Process.h"
#include "RoleFiles.h"
#include "Text.h"
#include "ToolFolder.h"
#include "ToolRun.h"
#include "Wait.h"

namespace kirva::wine {

namespace {

// Where each plant writes its marker file when a process loads it.
constexpr wchar_t kMarkerDir[] = L"C:\\kirva\\planted";
constexpr std::array<const wchar_t*, 2> kPlantedDlls{L"uxtheme.dll", L"dwmapi.dll"};

std::wstring MarkerOf(const wchar_t* dll) { return std::wstring(kMarkerDir) + L"\\" + dll + L".ran"; }
bool MarkerExists(const wchar_t* dll) { return GetFileAttributesW(MarkerOf(dll).c_str()) != INVALID_FILE_ATTRIBUTES; }

void RemoveMarkers() {
    for (const wchar_t* dll : kPlantedDlls) {
        DeleteFileW(MarkerOf(dll).c_str());
    }
}

// The folder of the driver's own exe, beside which the build puts the plants
// (in plant\).
std::wstring DriverDir() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path.substr(0, path.find_last_of(L'\\'));
}

void CopyBuilt(const std::wstring& from, const std::wstring& to) {
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) {
        throw std::runtime_error("cannot copy " + Utf8(from) + " to " + Utf8(to) + ": error " +
                                 std::to_string(GetLastError()));
    }
}

// The session must prefer a native uxtheme and dwmapi to Wine's built-in ones:
// the loader then searches for them as Windows searches for a DLL that is not
// a KnownDLL. Wine takes its WINE* variables from the Unix environment that
// started the session, so run-case.sh sets this for the case; the driver only
// checks that it is in force.
constexpr wchar_t kNativeFirst[] = L"uxtheme,dwmapi=n,b";

void RequireNativeFirstOverrides(CReport& report) {
    std::wstring overrides(32768, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides.data(),
                                                 static_cast<DWORD>(overrides.size()));
    overrides.resize(length < overrides.size() ? length : 0);
    report.Require(overrides.find(kNativeFirst) != std::wstring::npos,
                   std::wstring(L"WINEDLLOVERRIDES holds ") + kNativeFirst, L"it is \"" + overrides + L"\"");
}

void IgnoresDllsPlantedBesideTheExe(CCaseContext& context) {
    CReport& report = context.report;
    const CToolFolder tool(CCaseContext::ToolDir(L"downloads"), context.builtExe);
    NameEveryRolesOwnFile(tool);
    const std::wstring plants = DriverDir() + L"\\plant\\";
    for (const wchar_t* dll : kPlantedDlls) {
        CopyBuilt(plants + dll, tool.Dir() + L"\\" + dll);
    }
    CopyBuilt(plants + L"plant_control.exe", tool.Dir() + L"\\plant_control.exe");
    RequireNativeFirstOverrides(report);
    RemoveMarkers();

    {
        CToolRun run = CToolRun::Shown(report, tool.ExePath());
        run.SwitchAndExpect(kIdSetToMyPointer, ConfirmMyPointerText(), CompletionBox(), L"custom switch");
        run.SwitchAndExpect(kIdSetToWindowsPointer, ConfirmWindowsPointerText(), CompletionBox(), L"standard switch");
        ExpectRoles(report, Emptied(kRoles), L"after the switches");
        run.ExitWithButton(L"exit");
    }
    for (const wchar_t* dll : kPlantedDlls) {
        report.Expect(!MarkerExists(dll), std::wstring(L"the tool never loaded the planted ") + dll);
    }

    // The control: the same folder, the same session, no search policy.
    const CTargetProcess control(tool.Dir() + L"\\plant_control.exe", L"C:\\");
    const std::optional<DWORD> code = control.WaitForExit(kExitTimeout);
    report.Require(code.has_value(), L"control program ended");
    report.ExpectEqual(L"control program loaded both DLLs", 0, static_cast<long long>(*code));
    for (const wchar_t* dll : kPlantedDlls) {
        report.Expect(MarkerExists(dll), std::wstring(L"the control program loaded the planted ") + dll,
                      L"without this the case could not tell a loaded plant from an ignored one");
    }
}

constexpr std::array<CCase, 1> kDllPlantingCases{{
    {L"dll_planted_beside_exe", L"uxtheme.dll and dwmapi.dll beside the exe, native first: never loaded",
     IgnoresDllsPlantedBesideTheExe},
}};

const CCaseGroup kRegistered{kDllPlantingCases};

} // namespace

} // namespace kirva::wine
