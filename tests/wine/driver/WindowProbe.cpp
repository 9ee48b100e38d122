#include "WindowProbe.h"

namespace kirva::wine {

namespace {

struct CEnumState {
    DWORD processId;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param) {
    auto* state = reinterpret_cast<CEnumState*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == state->processId) {
        state->windows.push_back(window);
    }
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

CPixelRect FromRect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

} // namespace

std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
    CEnumState state{processId, {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&state));
    return state.windows;
}

std::vector<HWND> FindWindowsOf(DWORD processId, const std::wstring& className, bool visibleOnly) {
    std::vector<HWND> found;
    for (HWND window : TopLevelWindowsOf(processId)) {
        if (ClassOf(window) == className && (!visibleOnly || IsWindowVisible(window))) {
            found.push_back(window);
        }
    }
    return found;
}

std::wstring ClassOf(HWND window) {
    wchar_t buffer[256] = {};
    const int length = GetClassNameW(window, buffer, 256);
    return {buffer, static_cast<std::size_t>(length > 0 ? length : 0)};
}

std::wstring TextOf(HWND window) {
    // GetWindowTextW on another process's window reads its stored text
    // without sending it a message, so it cannot hang on a busy target.
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

LONG StyleOf(HWND window) { return GetWindowLongW(window, GWL_STYLE); }
LONG ExStyleOf(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE); }

std::vector<HWND> DirectChildrenOf(HWND parent) {
    std::vector<HWND> all;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&all));
    std::vector<HWND> direct;
    for (HWND child : all) {
        if (GetAncestor(child, GA_PARENT) == parent) {
            direct.push_back(child);
        }
    }
    return direct;
}

std::wstring Describe(const CPixelRect& rect) {
    return L"(" + std::to_wstring(rect.left) + L", " + std::to_wstring(rect.top) + L", " + std::to_wstring(rect.width) +
           L" x " + std::to_wstring(rect.height) + L")";
}

bool operator==(const CPixelRect& a, const CPixelRect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

CPixelRect WindowRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return FromRect(r);
}

CPixelRect ClientRectOnScreen(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    return FromRect(r);
}

CPixelRect RectInParent(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, GetAncestor(child, GA_PARENT), reinterpret_cast<POINT*>(&r), 2);
    return FromRect(r);
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) {
        return nullptr;
    }
    return info.hwndFocus;
}

std::wstring DescribeWindow(HWND window) {
    if (window == nullptr) {
        return L"(no window)";
    }
    return L"id " + std::to_wstring(GetDlgCtrlID(window)) + L" " + ClassOf(window) + L" \"" + TextOf(window) + L"\"";
}

} // namespace kirva::wine
