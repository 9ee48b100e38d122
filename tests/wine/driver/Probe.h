#pragma once

// kirva_probe.dll in the program under test: loaded there on first use by a
// window hook on the target's window thread, and called through that hook
// (see tests/wine/probe/ProbeCalls.h). It answers what only the target's own
// process can, and hooks its imports.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kirva::wine {

// Runs the probe's export exportName on the window thread of the process,
// with a copy of request in the process's memory as its argument, and copies
// the request back as the export left it. Returns the export's result: 0 or
// the Win32 error code of what failed there. Throws std::runtime_error when
// the process shows no window, the probe cannot be loaded or called there, or
// the window leaves the call unanswered up to the not-responding mark.
DWORD CallProbe(HANDLE process, const char* exportName, void* request, std::size_t size);

template <typename TRequest>
DWORD CallProbe(HANDLE process, const char* exportName, TRequest& request) {
    static_assert(std::is_trivially_copyable_v<TRequest>, "the request is copied byte for byte");
    return CallProbe(process, exportName, &request, sizeof(request));
}

// Reads size bytes at address of the process; throws std::runtime_error.
void ReadRemote(HANDLE process, std::uintptr_t address, void* data, std::size_t size);

template <typename T>
T ReadRemoteAs(HANDLE process, std::uintptr_t address) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    ReadRemote(process, address, &value, sizeof(value));
    return value;
}

} // namespace kirva::wine
