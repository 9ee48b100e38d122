#include "RemoteFont.h"

#include <cstddef>
#include <stdexcept>

#include "RemoteCall.h"
#include "StubCode.h"

// The code run in the target. Its one argument points at a CFontCall block:
//   font = SendMessageW(block->window, WM_GETFONT, 0, 0);
//   block->font = font; return GetObjectW(font, sizeof(LOGFONTW), &block->logFont);
// rbx is saved because the code keeps the block in it across the calls;
// 32 bytes of shadow space keep the stack 16-byte aligned at each call.
KIRVA_STUB(kirva_font_stub, R"(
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
)");

namespace kirva::wine {

namespace {

// Laid out as the code reads it: offsets 0, 8, 16, 24, 32.
struct CFontCall {
    std::uint64_t window;
    std::uint64_t sendMessageW;
    std::uint64_t getObjectW;
    std::uint64_t font;
    LOGFONTW logFont;
};
static_assert(offsetof(CFontCall, logFont) == 32 && sizeof(LOGFONTW) == 92);

} // namespace

std::optional<LOGFONTW> ReadRemoteFont(HANDLE process, HWND control) {
    CFontCall call{};
    call.window = reinterpret_cast<std::uintptr_t>(control);
    call.sendMessageW = RemoteProcAddress(process, L"user32.dll", "SendMessageW");
    call.getObjectW = RemoteProcAddress(process, L"gdi32.dll", "GetObjectW");
    const CRemoteResult<CFontCall> result = RunInTarget(process, kirva_font_stub_begin, kirva_font_stub_end, call);
    if (result.block.font == 0) {
        return std::nullopt;
    }
    if (result.exitCode != sizeof(LOGFONTW)) {
        throw std::runtime_error("GetObjectW in the target did not return a LOGFONTW");
    }
    return result.block.logFont;
}

} // namespace kirva::wine
