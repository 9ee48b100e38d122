#pragma once

// Which pointer shape the target shows. Cursor handles mean something only in
// the process that loaded them, so the shape is identified inside the target,
// by the probe DLL, with GetIconInfoExW, which names the resource a cursor was loaded from.

#include <windows.h>

#include <string>

namespace kirva::wine {

struct CCursorOrigin {
    WORD resourceId = 0; // 32512 for IDC_ARROW, 32641 for IDC_ICON
    std::wstring module; // the module it was loaded from
};

// The pointer the system shows now (GetCursorInfo), identified in the
// target that set it. Throws std::runtime_error when it cannot be asked.
CCursorOrigin CurrentCursorOrigin(HANDLE process);

} // namespace kirva::wine
