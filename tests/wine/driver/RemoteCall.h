#pragma once

// Running a small piece of code inside the target process: a thread started
// there with CreateRemoteThread on position-independent x64 code, whose one
// argument points at a block of data that the code reads and fills in. Used
// for what only the target's own process can ask, such as what its GDI and
// cursor handles stand for.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace kirva::wine {

struct CRemoteBytes {
    DWORD exitCode = 0;              // what the code returned
    std::vector<std::uint8_t> block; // the data block after the run
};

// Copies block and code into the target, runs the code with the block's
// address as its argument and waits (bounded) for it. Throws
// std::runtime_error on failure or timeout.
CRemoteBytes RunBytesInTarget(HANDLE process, const std::vector<std::uint8_t>& code,
                              const std::vector<std::uint8_t>& block);

// The address of a system DLL's export in the target: the same offset into
// the same DLL as in the driver, from the DLL's load address in the target.
std::uint64_t RemoteProcAddress(HANDLE process, const wchar_t* dll, const char* function);

template <typename TBlock>
struct CRemoteResult {
    DWORD exitCode = 0; // what the code returned
    TBlock block{};     // as the code left it
};

// The same with the block as a struct laid out the way the code reads it;
// the code is a stub's bytes from codeBegin to codeEnd (see StubCode.h).
template <typename TBlock>
CRemoteResult<TBlock> RunInTarget(HANDLE process, const unsigned char* codeBegin, const unsigned char* codeEnd,
                                  const TBlock& block) {
    static_assert(std::is_trivially_copyable_v<TBlock>, "the block is copied byte for byte");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&block);
    const CRemoteBytes raw = RunBytesInTarget(process, {codeBegin, codeEnd}, {bytes, bytes + sizeof(TBlock)});
    CRemoteResult<TBlock> result;
    result.exitCode = raw.exitCode;
    std::copy_n(raw.block.begin(), sizeof(TBlock), reinterpret_cast<std::uint8_t*>(&result.block));
    return result;
}

} // namespace kirva::wine
