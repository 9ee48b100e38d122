#include "IatHook.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "RemoteProcess.h"
#include "StubCode.h"

// The two stubs, as position-independent x64 code with their data right
// behind them (RIP-relative). They are never run in the driver: their bytes
// are copied into the target and the data fields filled in there.
//
// Fail-by-name: Win64 passes the value name in rdx. Only rax, r10 and r11 are
// touched, which the calling convention lets a callee clobber; the original
// function is reached by a tail jump, so it sees the caller's arguments and
// returns straight to the caller.
KIRVA_STUB_LABEL(kirva_fail_stub_original);
KIRVA_STUB_LABEL(kirva_fail_stub_calls);
KIRVA_STUB_LABEL(kirva_fail_stub_failures);
KIRVA_STUB_LABEL(kirva_fail_stub_error);
KIRVA_STUB_LABEL(kirva_fail_stub_name);
KIRVA_STUB(kirva_fail_stub, R"(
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
)");

KIRVA_STUB_LABEL(kirva_count_stub_original);
KIRVA_STUB_LABEL(kirva_count_stub_calls);
KIRVA_STUB(kirva_count_stub, R"(
    lock inc dword ptr [rip + kirva_count_stub_calls]
    jmp qword ptr [rip + kirva_count_stub_original]
    .balign 8
    .globl kirva_count_stub_original
kirva_count_stub_original: .quad 0
    .globl kirva_count_stub_calls
kirva_count_stub_calls: .long 0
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

template <typename T>
void Patch(std::vector<std::uint8_t>& code, std::size_t offset, const T& value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    std::copy_n(bytes, sizeof(T), code.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Fills in the stub's pass-on address with what the slot calls now, places
// the stub in the target and points the slot at it; returns the stub's
// address.
std::uintptr_t InstallStub(HANDLE process, const CImportSlot& slot, std::vector<std::uint8_t> code,
                           std::size_t originalOffset) {
    Patch(code, originalOffset, ReadRemoteAs<std::uint64_t>(process, slot.address));
    const std::uintptr_t stub = PlaceCode(process, code);
    RedirectSlot(process, slot, stub);
    return stub;
}

} // namespace

CIatHook::CIatHook(HANDLE process, std::uintptr_t callsAt, std::uintptr_t failuresAt, std::string dll)
    : mProcess(process), mCallsAt(callsAt), mFailuresAt(failuresAt), mDll(std::move(dll)) {}

CIatHook CIatHook::FailForValueName(HANDLE process, const std::string& functionName, const std::wstring& valueName,
                                    DWORD errorCode) {
    const CImportSlot slot = RequireSlot(process, functionName);
    const unsigned char* begin = kirva_fail_stub_begin;
    // The name goes in place of the empty one that ends the stub.
    std::vector<std::uint8_t> code(begin, kirva_fail_stub_name);
    Patch(code, OffsetOf(kirva_fail_stub_error, begin), errorCode);
    const auto* nameBytes = reinterpret_cast<const std::uint8_t*>(valueName.c_str());
    code.insert(code.end(), nameBytes, nameBytes + (valueName.size() + 1) * sizeof(wchar_t));
    const std::uintptr_t stub = InstallStub(process, slot, code, OffsetOf(kirva_fail_stub_original, begin));
    return CIatHook(process, stub + OffsetOf(kirva_fail_stub_calls, begin),
                    stub + OffsetOf(kirva_fail_stub_failures, begin), slot.dll);
}

CIatHook CIatHook::CountCalls(HANDLE process, const std::string& functionName) {
    const CImportSlot slot = RequireSlot(process, functionName);
    const unsigned char* begin = kirva_count_stub_begin;
    const std::uintptr_t stub = InstallStub(process, slot, {begin, kirva_count_stub_end},
                                            OffsetOf(kirva_count_stub_original, begin));
    return CIatHook(process, stub + OffsetOf(kirva_count_stub_calls, begin), 0, slot.dll);
}

DWORD CIatHook::Calls() const { return ReadRemoteAs<DWORD>(mProcess, mCallsAt); }

DWORD CIatHook::Failures() const { return mFailuresAt == 0 ? 0 : ReadRemoteAs<DWORD>(mProcess, mFailuresAt); }

} // namespace kirva::wine
