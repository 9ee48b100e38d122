#pragma once

// The two pointer switches that the main window's buttons run. Each shows its
// own confirmation, completion and error boxes and reports nothing back.

#include "host/CHostServices.h"
#include "settings/CINIFile.h"

namespace kirva {

// Switches the user's pointers to the files that the settings name in the
// "data" directory beside the executable.
void SetToMyPointer(CHostServices& host, const CINIFile& settings);

// Switches the user's pointers back to the system's standard set.
void SetToWindowsPointer(CHostServices& host);

} // namespace kirva
