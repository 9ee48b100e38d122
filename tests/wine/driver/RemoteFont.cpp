#include "RemoteFont.h"

#include <psapi.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "Handles.h"
#include "RemoteProcess.h"
#include "Text.h"

// The remote thread's routine, as position-independent x64 code. Its one
// argument points at a CFontCall block in the target:
//   hwnd = block->window; font = SendMessageW(hwnd, WM_GETFONT, 0, 0);
//   block->font = font; return GetObjectW(font, sizeof(LOGFONTW), &block->logFont);
// rbx is saved because the routine keeps the block in it across the calls;
// 32 bytes of shadow space keep the stack 16-byte aligned at each call.
extern "C" {
extern const unsigned char kirva_font_stub_begin[];
extern const unsigned char kirva_font_stub_end[];
}

asm(R"(
    .section .rdata,"dr"
    .intel_syntax noprefix
    .balign 16
    .globl kirva_font_stub_begin
kirva_font_stub_begin:
    push rbx
    sub rsp, 32
    mov rbx, rcx
    mov rcx, qword ptr [rbx]
    mov edx, 0x31
    xor r8d, r8d
    xor r9d, r9d
    call qword ptr [rbx + 8]
    mov qword ptr [rbx + 24], rax
    mov rcx, rax
    mov edx, 92
    lea r8, [rbx + 32]
    call qword ptr [rbx + 16]
    add rsp, 32
    pop rbx
    ret
    .globl kirva_font_stub_end
kirva_font_stub_end:
    .att_syntax prefix
    .text
)");

namespace kirva::wine {

namespace {

// Laid out as the stub reads it: offsets 0, 8, 16, 24, 32.
struct CFontCall {
    std::uint64_t window;
    std::uint64_t sendMessageW;
    std::uint64_t getObjectW;
    std::uint64_t font;
    LOGFONTW logFont;
};
static_assert(offsetof(CFontCall, logFont) == 32 && sizeof(LOGFONTW) == 92);

constexpr DWORD kRemoteCallTimeoutMs = 5000;

// The address of a function in the target: the same offset into the same DLL
// as in the driver, from the DLL's load address in the target.
std::uint64_t RemoteProcAddress(HANDLE process, const wchar_t* dll, const char* function) {
    HMODULE local = GetModuleHandleW(dll);
    const auto address = reinterpret_cast<std::uintptr_t>(reinterpret_cast<void*>(GetProcAddress(local, function)));
    if (local == nullptr || address == 0) {
        throw std::runtime_error(std::string("the driver has no ") + function);
    }
    std::vector<HMODULE> modules(512);
    DWORD needed = 0;
    if (!EnumProcessModulesEx(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed,
                              LIST_MODULES_ALL)) {
        throw std::runtime_error("EnumProcessModulesEx failed with error " + std::to_string(GetLastError()));
    }
    modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
    for (HMODULE module : modules) {
        wchar_t name[MAX_PATH] = {};
        GetModuleBaseNameW(process, module, name, MAX_PATH);
        if (EqualsNoCase(name, dll)) {
            return reinterpret_cast<std::uintptr_t>(module) + (address - reinterpret_cast<std::uintptr_t>(local));
        }
    }
    throw std::runtime_error("the target has not loaded " + Utf8(dll));
}

} // namespace

std::optional<LOGFONTW> ReadRemoteFont(HANDLE process, HWND control) {
    const std::vector<unsigned char> code(kirva_font_stub_begin, kirva_font_stub_end);
    CFontCall call{};
    call.window = reinterpret_cast<std::uintptr_t>(control);
    call.sendMessageW = RemoteProcAddress(process, L"user32.dll", "SendMessageW");
    call.getObjectW = RemoteProcAddress(process, L"gdi32.dll", "GetObjectW");

    const std::size_t size = sizeof(CFontCall) + code.size();
    void* memory = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    if (memory == nullptr) {
        throw std::runtime_error("VirtualAllocEx failed with error " + std::to_string(GetLastError()));
    }
    const auto block = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t entry = block + sizeof(CFontCall);
    WriteRemote(process, block, &call, sizeof(call));
    WriteRemote(process, entry, code.data(), code.size());
    FlushInstructionCache(process, reinterpret_cast<void*>(entry), code.size());

    CHandle thread(CreateRemoteThread(process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(entry), memory, 0,
                                      nullptr));
    if (!thread.IsValid()) {
        throw std::runtime_error("CreateRemoteThread failed with error " + std::to_string(GetLastError()));
    }
    if (WaitForSingleObject(thread.Get(), kRemoteCallTimeoutMs) != WAIT_OBJECT_0) {
        // The memory stays: the thread may still be running in it.
        throw std::runtime_error("the font query in the target did not finish within 5 s");
    }
    DWORD copied = 0;
    GetExitCodeThread(thread.Get(), &copied);
    const auto result = ReadRemoteAs<CFontCall>(process, block);
    VirtualFreeEx(process, memory, 0, MEM_RELEASE);
    if (result.font == 0) {
        return std::nullopt;
    }
    if (copied != sizeof(LOGFONTW)) {
        throw std::runtime_error("GetObjectW in the target did not return a LOGFONTW");
    }
    return result.logFont;
}

} // namespace kirva::wine
