#pragma once

// The cases that name every role give each its own pointer file: role X
// uses data\X.cur. Laying out such a folder, and the values a switch then
// writes for a run of roles.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "CaseSupport.h"
#include "ToolFolder.h"

namespace kirva::wine {

std::wstring OwnFileOf(std::wstring_view role);

// Writes KIRVA_pointer.ini naming every role's own file, and creates every
// one of those files but the ones of the roles in missing.
void NameEveryRolesOwnFile(const CToolFolder& tool, std::initializer_list<std::wstring_view> missing = {});

// Roles 1 to count in the order the switches walk them.
std::span<const wchar_t* const> FirstRoles(std::size_t count);

// The roles emptied by a standard switch (REG_SZ of 0 bytes), or set to the
// full paths of their own files by a custom one.
CRoleValues Emptied(std::span<const wchar_t* const> roles);
CRoleValues OwnFiles(const CToolFolder& tool, std::span<const wchar_t* const> roles);

} // namespace kirva::wine
