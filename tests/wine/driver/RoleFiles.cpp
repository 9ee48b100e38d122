#include "RoleFiles.h"

#include <algorithm>

#include "Expectations.h"

namespace kirva::wine {

std::wstring OwnFileOf(std::wstring_view role) { return std::wstring(role) + L".cur"; }

void NameEveryRolesOwnFile(const CToolFolder& tool, std::initializer_list<std::wstring_view> missing) {
    std::wstring settings;
    for (const wchar_t* role : kRoles) {
        settings += std::wstring(role) + L"=" + OwnFileOf(role) + L"\r\n";
        if (std::find(missing.begin(), missing.end(), role) == missing.end()) {
            tool.AddPointerFile(OwnFileOf(role));
        }
    }
    tool.WriteSettings(L"KIRVA_pointer.ini", settings);
}

std::span<const wchar_t* const> FirstRoles(std::size_t count) { return std::span(kRoles).first(count); }

CRoleValues Emptied(std::span<const wchar_t* const> roles) {
    CRoleValues values;
    for (const wchar_t* role : roles) {
        values[role] = RegSz(L"", false);
    }
    return values;
}

CRoleValues OwnFiles(const CToolFolder& tool, std::span<const wchar_t* const> roles) {
    CRoleValues values;
    for (const wchar_t* role : roles) {
        values[role] = RegSz(tool.DataPath(OwnFileOf(role)));
    }
    return values;
}

} // namespace kirva::wine
