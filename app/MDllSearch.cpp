#include "app/MDllSearch.h"

#include "host/win32/MWinAPI.h"

namespace kirva {

void RestrictDllSearchToSystemFolder() noexcept {
    // Looked up at run time: the exe keeps starting on a Windows 7 without
    // the update that brought the call. kernel32 is always loaded, so finding
    // it searches no folder.
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD directoryFlags);
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) {
        return;
    }
    const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void (*)()>(::GetProcAddress(kernel32, "SetDefaultDllDirectories")));
    if (setDefaultDllDirectories != nullptr) {
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
}

} // namespace kirva
