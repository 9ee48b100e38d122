// What only the target's own process can answer: GDI and cursor handles mean
// something only in the process that made them, so these reads run there.

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "tests/wine/probe/ProbeCalls.h"

namespace {

// The last error, or fallback where the failed call did not set one.
DWORD LastErrorOr(DWORD fallback) {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}

} // namespace

extern "C" __declspec(dllexport) DWORD WINAPI KirvaProbeReadFont(void* parameter) {
    auto& request = *static_cast<kirva::probe::CFontRequest*>(parameter);
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.window));
    auto* font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    request.hasFont = font != nullptr;
    if (font == nullptr) {
        return ERROR_SUCCESS;
    }
    if (GetObjectW(font, sizeof(LOGFONTW), &request.font) != sizeof(LOGFONTW)) {
        return LastErrorOr(ERROR_INVALID_HANDLE);
    }
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) DWORD WINAPI KirvaProbeReadCursor(void* parameter) {
    auto& request = *static_cast<kirva::probe::CCursorRequest*>(parameter);
    CURSORINFO shown{};
    shown.cbSize = sizeof(shown);
    if (!GetCursorInfo(&shown)) {
        return LastErrorOr(ERROR_INVALID_CURSOR_HANDLE);
    }
    if (shown.hCursor == nullptr) {
        return ERROR_INVALID_CURSOR_HANDLE;
    }
    ICONINFOEXW info{};
    info.cbSize = sizeof(info);
    if (!GetIconInfoExW(shown.hCursor, &info)) {
        return LastErrorOr(ERROR_INVALID_CURSOR_HANDLE);
    }
    // The call makes copies of the cursor's bitmaps for the caller.
    DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr) {
        DeleteObject(info.hbmColor);
    }
    request.resourceId = info.wResID;
    std::copy(std::begin(info.szModName), std::end(info.szModName), request.module);
    request.module[std::size(request.module) - 1] = L'\0';
    return ERROR_SUCCESS;
}
