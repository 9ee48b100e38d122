#include "RemoteCursor.h"

#include <cstddef>
#include <stdexcept>

#include "RemoteCall.h"
#include "StubCode.h"

// The code run in the target: return GetIconInfoExW(block->cursor, &block->info).
// The mask and colour bitmaps that the call makes stay in the target; two
// GDI objects per question do no harm there.
KIRVA_STUB(kirva_cursor_stub, R"(
    sub rsp, 40
    mov rax, rcx
    mov rcx, qword ptr [rax]
    lea rdx, [rax + 16]
    call qword ptr [rax + 8]
    add rsp, 40
    ret
)");

namespace kirva::wine {

namespace {

struct CCursorCall {
    std::uint64_t cursor;
    std::uint64_t getIconInfoExW;
    ICONINFOEXW info;
};
static_assert(offsetof(CCursorCall, info) == 16);

} // namespace

CCursorOrigin CurrentCursorOrigin(HANDLE process) {
    CURSORINFO shown{};
    shown.cbSize = sizeof(shown);
    if (!GetCursorInfo(&shown) || shown.hCursor == nullptr) {
        throw std::runtime_error("GetCursorInfo gave no pointer");
    }
    CCursorCall call{};
    call.cursor = reinterpret_cast<std::uintptr_t>(shown.hCursor);
    call.getIconInfoExW = RemoteProcAddress(process, L"user32.dll", "GetIconInfoExW");
    call.info.cbSize = sizeof(ICONINFOEXW);
    const CRemoteResult<CCursorCall> result = RunInTarget(process, kirva_cursor_stub_begin, kirva_cursor_stub_end,
                                                          call);
    if (result.exitCode == 0) {
        throw std::runtime_error("GetIconInfoExW in the target failed for the shown pointer");
    }
    return {result.block.info.wResID, result.block.info.szModName};
}

} // namespace kirva::wine
