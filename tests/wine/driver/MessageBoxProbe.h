#pragma once

// Message boxes of another process: a dialog of class #32770 whose text is the
// static with id 0xFFFF, whose buttons are its visible Button children, and
// whose icon is an SS_ICON static (present only when an icon was asked for).

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "Process.h"

namespace kirva::wine {

inline constexpr wchar_t kMessageBoxClass[] = L"#32770";

struct CBoxButton {
    int id = 0;
    std::wstring text;
};

struct CMessageBoxInfo {
    HWND window = nullptr;
    std::wstring caption;
    std::wstring text;
    // L"stop", L"question", L"exclamation", L"information", L"none", or a
    // description of an icon that matches none of them.
    std::wstring icon;
    std::vector<CBoxButton> buttons;
    HWND owner = nullptr;
    LONG exStyle = 0;
    HWND focus = nullptr;
};

// The visible message boxes of the process.
std::vector<HWND> MessageBoxesOf(DWORD processId);

// Waits for exactly one visible message box of a process that shows no other
// window, as WaitWhileRunning; null when none came.
HWND WaitForMessageBox(const CTargetProcess& process, std::chrono::milliseconds bound);
// The same while asking owner, the window the box is to come from, for
// answers (see Answering.h): past the timeout only once owner has answered
// meanwhile, and at once when it stops answering.
HWND WaitForMessageBoxOf(HWND owner, DWORD processId, std::chrono::milliseconds timeout);

// Reads everything a user sees of the box; waits (bounded) for its icon to
// be painted.
CMessageBoxInfo ReadMessageBox(HWND box);

// Clicks the box's button with this id, as a user's click would.
bool PressBoxButton(HWND box, int buttonId);

// "[1 OK, 2 キャンセル]", for reports.
std::wstring DescribeButtons(const std::vector<CBoxButton>& buttons);

} // namespace kirva::wine
