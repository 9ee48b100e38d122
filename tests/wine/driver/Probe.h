#pragma once

// kirva_probe.dll in the program under test: loaded there on first use, with
// a thread of the target's own on LoadLibraryW, and called through its
// exports the same way (see tests/wine/probe/ProbeCalls.h). It answers what
// only the target's own process can, and hooks its imports.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kirva::wine {

// Runs the probe's export exportName on a new thread of the process, with a
// copy of request in the process's memory as its argument, and copies the
// request back as the export left it. Returns the export's exit code: 0 or
// the Win32 error code of what failed there. Throws std::runtime_error when
// the probe cannot be loaded or called, or the call does not end within 5 s.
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
