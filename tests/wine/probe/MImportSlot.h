#pragma once

// Where the main module calls an imported function: the slot of its import
// address table. Pointing the slot elsewhere sends the module's own calls,
// and only those, to another function. The probe hooks the program's calls
// this way; the start-up benchmark's build of the tool times its phases.

#include <windows.h>

namespace kirva::wine {

struct CImportSlot {
    void** slot = nullptr;     // null: the main module does not import the function by name
    const char* dll = nullptr; // the name of the DLL it is imported from
};

CImportSlot FindImportSlot(const char* function);

} // namespace kirva::wine
