#include "IatHook.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "RemoteProcess.h"

// The two stubs, as position-independent x64 code with their data right
// behind them (RIP-relative). They are never run in the driver: their bytes
// are copied into the target and the data fields filled in there.
//
// Fail-by-name: Win64 passes the value name in rdx. Only rax, r10 and r11 are
// touched, which the calling convention lets a callee clobber; the original
// function is reached by a tail jump, so it sees the caller's arguments and
// returns straight to the caller.
extern "C" {
extern const unsigned char kirva_fail_stub_begin[];
extern const unsigned char kirva_fail_stub_original[];
extern const unsigned char kirva_fail_stub_calls[];
extern const unsigned char kirva_fail_stub_failures[];
extern const unsigned char kirva_fail_stub_error[];
extern const unsigned char kirva_fail_stub_name[];
extern const unsigned char kirva_count_stub_begin[];
extern const unsigned char kirva_count_stub_original[];
extern const unsigned char kirva_count_stub_calls[];
extern const unsigned char kirva_count_stub_end[];
}

asm(R"(
    .section .rdata,"dr"
    .intel_syntax noprefix
    .balign 16
    .globl kirva_fail_stub_begin
kirva_fail_stub_begin:
    lock inc dword ptr [rip + kirva_fail_stub_calls]
    test rdx, rdx
    jz 3f
    lea r10, [rip + kirva_fail_stub_name]
    mov r11, rdx
1:
    movzx eax, word ptr [r10]
    cmp ax, word ptr [r11]
    jne 3f
    test ax, ax
    jz 2f
    add r10, 2
    add r11, 2
    jmp 1b
2:
    lock inc dword ptr [rip + kirva_fail_stub_failures]
    mov eax, dword ptr [rip + kirva_fail_stub_error]
    ret
3:
    jmp qword ptr [rip + kirva_fail_stub_original]
    .balign 8
    .globl kirva_fail_stub_original
kirva_fail_stub_original: .quad 0
    .globl kirva_fail_stub_calls
kirva_fail_stub_calls: .long 0
    .globl kirva_fail_stub_failures
kirva_fail_stub_failures: .long 0
    .globl kirva_fail_stub_error
kirva_fail_stub_error: .long 0
    .globl kirva_fail_stub_name
kirva_fail_stub_name: .word 0

    .balign 16
    .globl kirva_count_stub_begin
kirva_count_stub_begin:
    lock inc dword ptr [rip + kirva_count_stub_calls]
    jmp qword ptr [rip + kirva_count_stub_original]
    .balign 8
    .globl kirva_count_stub_original
kirva_count_stub_original: .quad 0
    .globl kirva_count_stub_calls
kirva_count_stub_calls: .long 0
    .globl kirva_count_stub_end
kirva_count_stub_end:
    .att_syntax prefix
    .text
)");

namespace kirva::wine {

namespace {

std::size_t OffsetOf(const unsigned char* field, const unsigned char* begin) {
    return static_cast<std::size_t>(field - begin);
}

CImportSlot RequireSlot(HANDLE process, const std::string& functionName) {
    const std::optional<CImportSlot> slot = FindImportSlot(process, functionName);
    if (!slot) {
        throw std::runtime_error("the target's main module does not import " + functionName);
    }
    return *slot;
}

std::uintptr_t AllocateStub(HANDLE process, std::size_t size) {
    void* memory = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    if (memory == nullptr) {
        throw std::runtime_error("VirtualAllocEx failed with error " + std::to_string(GetLastError()));
    }
    return reinterpret_cast<std::uintptr_t>(memory);
}

// Points the IAT slot at the stub; the slot's page may be read-only once the
// loader has filled it in.
void RedirectSlot(HANDLE process, const CImportSlot& slot, std::uintptr_t stub) {
    DWORD oldProtection = 0;
    if (!VirtualProtectEx(process, reinterpret_cast<void*>(slot.address), 8, PAGE_READWRITE, &oldProtection)) {
        throw std::runtime_error("VirtualProtectEx on the import slot failed with error " +
                                 std::to_string(GetLastError()));
    }
    const std::uint64_t target = stub;
    WriteRemote(process, slot.address, &target, sizeof(target));
    VirtualProtectEx(process, reinterpret_cast<void*>(slot.address), 8, oldProtection, &oldProtection);
    if (ReadRemoteAs<std::uint64_t>(process, slot.address) != target) {
        throw std::runtime_error("the import slot did not take the stub's address");
    }
}

} // namespace

CIatHook::CIatHook(HANDLE process, std::uintptr_t callsAt, std::uintptr_t failuresAt, std::string dll)
    : mProcess(process), mCallsAt(callsAt), mFailuresAt(failuresAt), mDll(std::move(dll)) {}

CIatHook CIatHook::FailForValueName(HANDLE process, const std::string& functionName, const std::wstring& valueName,
                                    DWORD errorCode) {
    const CImportSlot slot = RequireSlot(process, functionName);
    const unsigned char* begin = kirva_fail_stub_begin;
    std::vector<unsigned char> code(begin, kirva_fail_stub_name);
    const std::uint64_t original = ReadRemoteAs<std::uint64_t>(process, slot.address);
    std::copy_n(reinterpret_cast<const unsigned char*>(&original), 8,
                code.begin() + static_cast<std::ptrdiff_t>(OffsetOf(kirva_fail_stub_original, begin)));
    std::copy_n(reinterpret_cast<const unsigned char*>(&errorCode), 4,
                code.begin() + static_cast<std::ptrdiff_t>(OffsetOf(kirva_fail_stub_error, begin)));
    const auto* nameBytes = reinterpret_cast<const unsigned char*>(valueName.c_str());
    code.insert(code.end(), nameBytes, nameBytes + (valueName.size() + 1) * sizeof(wchar_t));

    const std::uintptr_t stub = AllocateStub(process, code.size());
    WriteRemote(process, stub, code.data(), code.size());
    FlushInstructionCache(process, reinterpret_cast<void*>(stub), code.size());
    RedirectSlot(process, slot, stub);
    return CIatHook(process, stub + OffsetOf(kirva_fail_stub_calls, begin),
                    stub + OffsetOf(kirva_fail_stub_failures, begin), slot.dll);
}

CIatHook CIatHook::CountCalls(HANDLE process, const std::string& functionName) {
    const CImportSlot slot = RequireSlot(process, functionName);
    const unsigned char* begin = kirva_count_stub_begin;
    std::vector<unsigned char> code(begin, kirva_count_stub_end);
    const std::uint64_t original = ReadRemoteAs<std::uint64_t>(process, slot.address);
    std::copy_n(reinterpret_cast<const unsigned char*>(&original), 8,
                code.begin() + static_cast<std::ptrdiff_t>(OffsetOf(kirva_count_stub_original, begin)));

    const std::uintptr_t stub = AllocateStub(process, code.size());
    WriteRemote(process, stub, code.data(), code.size());
    FlushInstructionCache(process, reinterpret_cast<void*>(stub), code.size());
    RedirectSlot(process, slot, stub);
    return CIatHook(process, stub + OffsetOf(kirva_count_stub_calls, begin), 0, slot.dll);
}

DWORD CIatHook::Calls() const { return ReadRemoteAs<DWORD>(mProcess, mCallsAt); }

DWORD CIatHook::Failures() const { return mFailuresAt == 0 ? 0 : ReadRemoteAs<DWORD>(mProcess, mFailuresAt); }

} // namespace kirva::wine
