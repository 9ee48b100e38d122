#pragma once

// The settings file shipped beside the pointers: a section line, then one
// "Role=file" line per pointer role, in code page 932 with CR LF line ends.
// The reader treats every line with "=" as an entry (a ";" line is no
// comment), so the file holds nothing but these lines.

#include "MBytes.h"
#include "MPointerRoles.h"

#include <span>

namespace kirva::pointergen {

Bytes SettingsFileBytes(std::span<const CPointerRole> roles);

} // namespace kirva::pointergen
