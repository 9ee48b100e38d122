#pragma once

// Running a small piece of code inside the target process: a thread started
// there with CreateRemoteThread on position-independent x64 code, whose one
// argument points at a block of data that the code reads and fills in. Used
// for what only the target's own process can ask, such as what its GDI and
// cursor handles stand for.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kirva::wine {

struct CRemoteResult {
    DWORD exitCode = 0;               // what the code returned
    std::vector<std::uint8_t> block;  // the data block after the run
};

// Copies block and code into the target, runs the code with the block's
// address as its argument and waits (bounded) for it. Throws
// std::runtime_error on failure or timeout.
CRemoteResult RunInTarget(HANDLE process, const std::vector<std::uint8_t>& code,
                          const std::vector<std::uint8_t>& block);

// The address of a system DLL's export in the target: the same offset into
// the same DLL as in the driver, from the DLL's load address in the target.
std::uint64_t RemoteProcAddress(HANDLE process, const wchar_t* dll, const char* function);

template <typename T>
std::vector<std::uint8_t> BytesOf(const T& value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    return {bytes, bytes + sizeof(T)};
}

template <typename T>
T FromBytes(const std::vector<std::uint8_t>& bytes) {
    T value{};
    std::copy_n(bytes.begin(), sizeof(T), reinterpret_cast<std::uint8_t*>(&value));
    return value;
}

} // namespace kirva::wine
