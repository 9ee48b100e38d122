// The release package as a user gets it: unpacked (by run-case.sh) into the
// folder of its own that the zip holds, started from there, switched to the
// KIRVA set and back. After the KIRVA switch every pointer value is loaded
// as the system loads it on a reload and must show its own role's design:
// Wine does not apply the pointer scheme to its screen, so what user32 makes
// of each written file is what can be proven here.

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "CaseSupport.h"
#include "Cases.h"
#include "Expectations.h"
#include "Registry.h"
#include "RoleFiles.h"
#include "Text.h"
#include "ToolRun.h"
#include "tests/pointerset/wine/PointerImage.h"

namespace kirva::wine {

namespace {

namespace image = pointerimage;

// The sizes asked for explicitly: the standard pointer size and the double
// one that a larger pointer-size setting or 200 % scaling asks for.
constexpr std::array<int, 2> kExplicitSizes{32, 64};
constexpr std::array<const wchar_t*, 2> kAnimatedRoles{L"AppStarting", L"Wait"};

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

bool IsAnimatedRole(const std::wstring& role) {
    return std::any_of(kAnimatedRoles.begin(), kAnimatedRoles.end(), [&](const wchar_t* r) { return role == r; });
}

// The generator's pictures, passed on by run-case.sh.
std::wstring ReferenceFolder() {
    wchar_t buffer[1024] = {};
    const DWORD length = GetEnvironmentVariableW(L"KIRVA_POINTER_REFERENCE", buffer, 1024);
    return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

// A role value the custom switch wrote from the package: REG_SZ with a NUL,
// naming a plain file in the package's data folder. Gives that path.
std::optional<std::wstring> ExpectPackagedPointer(CReport& report, const std::wstring& role,
                                                  const std::wstring& dataDir) {
    const std::optional<CRegValue> value = ReadValue(kCursorsKey, role);
    const std::wstring label = L"after the KIRVA switch: \"" + role + L"\"";
    if (!report.Expect(value && value->type == REG_SZ && value->data.size() >= 4 && value->data.size() % 2 == 0,
                       label + L" is a REG_SZ path", DescribeValue(value))) {
        return std::nullopt;
    }
    std::wstring text(value->data.size() / 2, L'\0');
    std::copy(value->data.begin(), value->data.end(), reinterpret_cast<std::uint8_t*>(text.data()));
    const bool endsWithNul = text.back() == L'\0';
    text.pop_back();
    const DWORD attributes = GetFileAttributesW(text.c_str());
    const DWORD unusable = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (!report.Expect(endsWithNul && StartsWithNoCase(text, dataDir + L"\\") &&
                           attributes != INVALID_FILE_ATTRIBUTES && (attributes & unusable) == 0,
                       label + L" names a file of the package", L"\"" + Visible(text) + L"\"")) {
        return std::nullopt;
    }
    return text;
}

// Which role's picture a loaded image is, for the report of a mismatch.
std::wstring RoleWhosePictureItIs(const image::CPointerPixels& pixels, const std::wstring& referenceFolder) {
    for (const wchar_t* role : kRoles) {
        const auto reference = image::ReadReference(referenceFolder, role, pixels.width);
        if (reference && image::Matches(pixels, *reference)) {
            return std::wstring(L"it is the picture of ") + role;
        }
    }
    return L"it is no role's picture";
}

// One load of the file: a cursor, not an icon, whose image is the role's own
// picture at the size it came in (expected: that size, or any of the file's
// when the system picks).
void ExpectRolesPicture(CReport& report, const image::CLoadedCursor& cursor, const std::wstring& role,
                        std::optional<int> expectedSize, const std::wstring& referenceFolder,
                        const std::wstring& what) {
    const std::optional<image::CPointerPixels> pixels = image::ReadPointerPixels(cursor.Get());
    if (!report.Expect(pixels.has_value() && !pixels->isIcon, what + L": loads as a 32-bit cursor")) {
        return;
    }
    const std::wstring size = std::to_wstring(pixels->width) + L" px";
    if (expectedSize) {
        report.ExpectEqual(what + L": image width", *expectedSize, pixels->width);
    }
    const auto reference = image::ReadReference(referenceFolder, role, pixels->width);
    if (!report.Expect(reference.has_value(), what + L": a reference picture of " + role + L" at " + size)) {
        return;
    }
    const image::CDifference difference = image::Compare(*pixels, *reference, image::kPixelTolerance);
    report.Expect(difference.pixelsOff == 0, what + L": " + size + L" image is the " + role + L" design",
                  difference.pixelsOff == 0 ? L""
                                            : std::to_wstring(difference.pixelsOff) + L" pixels off; " +
                                                  RoleWhosePictureItIs(*pixels, referenceFolder));
}

void ExpectLoadsAsRolesDesign(CReport& report, const std::wstring& role, const std::wstring& path,
                              const std::wstring& referenceFolder) {
    const std::wstring label = L"\"" + role + L"\" pointer";
    const image::CLoadedCursor scheme = image::CLoadedCursor::FromFile(path);
    const DWORD error = GetLastError();
    if (!report.Expect(scheme.Get() != nullptr, label + L": LoadCursorFromFileW loads it",
                       scheme.Get() != nullptr ? L"" : L"error " + std::to_wstring(error))) {
        return;
    }
    ExpectRolesPicture(report, scheme, role, std::nullopt, referenceFolder, label + L" LoadCursorFromFileW");
    const DWORD steps = image::AnimationSteps(scheme.Get());
    if (IsAnimatedRole(role)) {
        report.Expect(steps > 1 && path.ends_with(L".ani"), label + L": an animated .ani",
                      std::to_wstring(steps) + L" steps");
    } else {
        report.Expect(steps == 1, label + L": a still pointer", std::to_wstring(steps) + L" steps");
    }
    for (int size : kExplicitSizes) {
        const image::CLoadedCursor sized = image::CLoadedCursor::FromFile(path, size);
        const std::wstring what = label + L" LoadImageW at " + std::to_wstring(size) + L" px";
        if (report.Expect(sized.Get() != nullptr, what + L": loads")) {
            ExpectRolesPicture(report, sized, role, size, referenceFolder, what);
        }
    }
}

void SwitchesWithTheReleasePackage(CCaseContext& context) {
    CReport& report = context.report;
    const std::wstring referenceFolder = ReferenceFolder();
    report.Require(!referenceFolder.empty(), L"KIRVA_POINTER_REFERENCE names the generator's pictures");
    // Here the exe is the unpacked one, run where the user put it.
    const std::wstring dataDir = FolderOf(context.builtExe) + L"\\data";
    CToolRun run = CToolRun::Shown(report, context.builtExe);
    run.SwitchAndExpect(kIdSetToMyPointer, ConfirmMyPointerText(), CompletionBox(), L"switch to KIRVA");
    for (const wchar_t* role : kRoles) {
        if (const std::optional<std::wstring> path = ExpectPackagedPointer(report, role, dataDir)) {
            ExpectLoadsAsRolesDesign(report, role, *path, referenceFolder);
        }
    }
    ExpectFinishingValues(report, true, L"after the KIRVA switch");

    run.SwitchAndExpect(kIdSetToWindowsPointer, ConfirmWindowsPointerText(), CompletionBox(), L"switch back");
    ExpectRoles(report, Emptied(kRoles), L"after switching back");
    ExpectFinishingValues(report, true, L"after switching back");
    run.ExitWithButton(L"exit");
}

constexpr std::array<CCase, 1> kPackageCases{{
    {L"package_switch", L"the unpacked release zip switches to KIRVA, every pointer loads as its role's design; back",
     SwitchesWithTheReleasePackage},
}};

const CCaseGroup kRegistered{kPackageCases, ECaseTarget::ReleasePackage};

} // namespace

} // namespace kirva::wine
