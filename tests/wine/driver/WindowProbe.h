#pragma once

// Reading another process's windows: finding them by process id and reading
// class, text, styles, geometry, children and keyboard focus. All of these
// work across processes under Wine as on Windows.

#include <windows.h>

#include <string>
#include <vector>

namespace kirva::wine {

std::vector<HWND> TopLevelWindowsOf(DWORD processId);
// The top-level windows of processId with this class; visibleOnly skips
// hidden ones.
std::vector<HWND> FindWindowsOf(DWORD processId, const std::wstring& className, bool visibleOnly);

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);
LONG StyleOf(HWND window);
LONG ExStyleOf(HWND window);

// The window's direct children (EnumChildWindows also yields grandchildren).
std::vector<HWND> DirectChildrenOf(HWND parent);

struct CPixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
std::wstring Describe(const CPixelRect& rect);
bool operator==(const CPixelRect& a, const CPixelRect& b);

CPixelRect WindowRectOf(HWND window);
CPixelRect ClientRectOnScreen(HWND window);
// A child's rectangle in its parent's client coordinates.
CPixelRect RectInParent(HWND child);

// The window with the keyboard focus in window's GUI thread, or null.
HWND FocusOf(HWND window);

// The control id, class and text of a window, for reports.
std::wstring DescribeWindow(HWND window);

} // namespace kirva::wine
