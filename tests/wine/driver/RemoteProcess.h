#pragma once

// Reading and writing another process's memory, placing code there, and
// finding the import address table slot through which its main module calls
// a given function.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kirva::wine {

// Reads size bytes at address of process; throws std::runtime_error on failure.
std::vector<std::uint8_t> ReadRemote(HANDLE process, std::uintptr_t address, std::size_t size);
void WriteRemote(HANDLE process, std::uintptr_t address, const void* data, std::size_t size);
// Copies bytes that hold code into fresh executable memory of the process and
// flushes its instruction cache; returns their address. The memory is the
// caller's to free (VirtualFreeEx), or stays until the process ends.
std::uintptr_t PlaceCode(HANDLE process, const std::vector<std::uint8_t>& bytes);

template <typename T>
T ReadRemoteAs(HANDLE process, std::uintptr_t address) {
    T value{};
    const std::vector<std::uint8_t> bytes = ReadRemote(process, address, sizeof(T));
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<std::uint8_t*>(&value));
    return value;
}

// The load address of the process's main executable, from its PEB.
std::uintptr_t RemoteImageBase(HANDLE process);

struct CImportSlot {
    std::uintptr_t address = 0; // of the 8-byte IAT entry in the target
    std::string dll;            // the DLL the import names, as written in the exe
};

// The IAT slot of functionName imported by name by the process's main module.
std::optional<CImportSlot> FindImportSlot(HANDLE process, const std::string& functionName);

} // namespace kirva::wine
