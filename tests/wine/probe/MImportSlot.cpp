/*
 * Walks the running executable's PE headers in memory to find where it keeps the address of a
 * function imported by name. From the import directory it takes one descriptor per DLL, then two
 * parallel arrays in which the index of a matching name is also the index of its slot. Both
 * returned pointers point into the loaded image, so the caller frees nothing.
 */
#include "tests/wine/probe/MImportSlot.h"

#include <cstddef>
#include <cstring>

namespace kirva::wine {

CImportSlot FindImportSlot(const char* function) {
    // Null asks for the process's executable, even when this code runs from a DLL.
    auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.Size == 0) {
        return {};
    }
    for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        // The lookup table keeps the names; the address table beside it has
        // been filled with the resolved addresses.
        const DWORD lookupAt = descriptor->OriginalFirstThunk != 0 ? descriptor->OriginalFirstThunk
                                                                   : descriptor->FirstThunk;
        const auto* lookup = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + lookupAt);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        for (std::size_t i = 0; lookup[i].u1.AddressOfData != 0; ++i) {
            // An ordinal import holds a number with the top bit set, not the offset of a name, so
            // it must be skipped before the name is read.
            if (IMAGE_SNAP_BY_ORDINAL(lookup[i].u1.Ordinal)) {
                continue;
            }
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + lookup[i].u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                return {reinterpret_cast<void**>(&slots[i].u1.Function),
                        reinterpret_cast<const char*>(base + descriptor->Name)};
            }
        }
    }
    return {};
}

} // namespace kirva::wine
