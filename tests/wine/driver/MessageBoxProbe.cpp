#include "MessageBoxProbe.h"

#include "Answering.h"
#include "Process.h"
#include "Screen.h"
#include "Wait.h"
#include "WindowProbe.h"

namespace kirva::wine {

namespace {

constexpr int kTextStaticId = 0xFFFF;

bool IsIconStatic(HWND window) {
    return ClassOf(window) == L"Static" && (StyleOf(window) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(window);
}

bool IsStockIconName(const std::wstring& name) {
    return name == L"stop" || name == L"question" || name == L"exclamation" || name == L"information";
}

} // namespace

std::vector<HWND> MessageBoxesOf(DWORD processId) { return FindWindowsOf(processId, kMessageBoxClass, true); }

HWND WaitForMessageBox(const CTargetProcess& process, std::chrono::milliseconds bound) {
    HWND found = nullptr;
    WaitWhileRunning(process, bound, [&] {
        const std::vector<HWND> boxes = MessageBoxesOf(process.Id());
        found = boxes.size() == 1 ? boxes.front() : nullptr;
        return found != nullptr;
    });
    return found;
}

HWND WaitForMessageBoxOf(HWND owner, DWORD processId, std::chrono::milliseconds timeout) {
    HWND found = nullptr;
    WaitWhileAnswering(owner, timeout, [&] {
        const std::vector<HWND> boxes = MessageBoxesOf(processId);
        found = boxes.size() == 1 ? boxes.front() : nullptr;
        return found != nullptr;
    });
    return found;
}

CMessageBoxInfo ReadMessageBox(HWND box) {
    CMessageBoxInfo info;
    info.window = box;
    info.caption = TextOf(box);
    info.owner = GetWindow(box, GW_OWNER);
    info.exStyle = ExStyleOf(box);
    info.focus = FocusOf(box);
    info.icon = L"none";
    for (HWND child : DirectChildrenOf(box)) {
        const int id = GetDlgCtrlID(child);
        if (id == kTextStaticId && ClassOf(child) == L"Static") {
            info.text = TextOf(child);
        } else if (IsIconStatic(child)) {
            // On a busy machine the icon may be painted later than the box
            // appears: look again until it is one of the stock icons.
            WaitWhileAnswering(box, kBoxPaintTimeout, [&] {
                // Each try overwrites the icon's name, so if the time runs out the last
                // description stays in the result and a report can show what was seen.
                info.icon = IdentifyBoxIcon(child);
                return IsStockIconName(info.icon);
            });
        } else if (ClassOf(child) == L"Button" && IsWindowVisible(child)) {
            info.buttons.push_back({id, TextOf(child)});
        }
    }
    return info;
}

bool PressBoxButton(HWND box, int buttonId) {
    HWND button = GetDlgItem(box, buttonId);
    if (button == nullptr || !IsWindowVisible(button)) {
        return false;
    }
    // The click is posted, not sent, so this call does not wait for the box to handle it. True
    // means only that the message was queued; the box may still be open.
    return PostMessageW(button, BM_CLICK, 0, 0) != FALSE;
}

std::wstring DescribeButtons(const std::vector<CBoxButton>& buttons) {
    std::wstring text = L"[";
    for (const CBoxButton& button : buttons) {
        // The opening bracket is already one character, so the separator goes before each button
        // but the first.
        if (text.size() > 1) {
            text += L", ";
        }
        text += std::to_wstring(button.id) + L" " + button.text;
    }
    return text + L"]";
}

} // namespace kirva::wine
