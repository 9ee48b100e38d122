#include "benchmarks/window/MImportPatch.h"

#include <windows.h>

#include "tests/wine/probe/MImportSlot.h"

namespace kirva::bench {

void* RedirectImport(const char* function, void* replacement) {
    void** slot = wine::FindImportSlot(function).slot;
    if (slot == nullptr) {
        return nullptr;
    }
    // The slot's page is read-only once the loader has filled it in.
    DWORD protection = 0;
    if (::VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &protection) == FALSE) {
        return nullptr;
    }
    void* original = *slot;
    *slot = replacement;
    ::VirtualProtect(slot, sizeof(void*), protection, &protection);
    return original;
}

} // namespace kirva::bench
