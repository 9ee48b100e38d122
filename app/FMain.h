#pragma once

// The program's only window: a green title band and three buttons. It loads
// the settings beside the executable before it is first shown, and keeps them
// for its whole life; closing it ends the program.

#include <array>
#include <memory>

#include "app/FMainLayout.h"
#include "app/MWindowColours.h"
#include "host/win32/CWin32Host.h"
#include "host/win32/CWinHandle.h"
#include "host/win32/MWinAPI.h"
#include "settings/CINIFile.h"

namespace kirva {

class FMain {
public:
    FMain(CWin32Host& host, HINSTANCE instance) noexcept;
    FMain(const FMain&) = delete;
    FMain& operator=(const FMain&) = delete;
    ~FMain();

    // Creates the window hidden, with all its controls, runs the start-up
    // steps and then shows it, centred, with the focus on cmdSetToMyPointer.
    // False when the program has to end at once: the start-up failed and its
    // error box has been confirmed; the window was never shown.
    bool Start();

    // Runs the window's messages until it has closed. Returns the exit code.
    int Run();

private:
    // What the window shows at a given dpi: fonts and icons. Rebuilt whole
    // when the dpi changes, and swapped in only after the controls and the
    // window use the new set, so nothing is ever left with a deleted font or
    // icon.
    struct Visuals {
        // By the row of layout::kControls; empty for a control without a
        // font of its own.
        std::array<CFontHandle, layout::kControls.size()> fonts;
        CIconHandle smallIcon;
        CIconHandle bigIcon;
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    void RegisterWindowClasses();
    bool IsEnterKey(const MSG& message) const;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCreate();
    void OnCommand(int id, int notification, HWND control);
    bool OnSetCursor(HWND over, UINT hitTest);
    void OnActivate(bool active);
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    // The system's colours or its High Contrast setting changed: reads them
    // again and repaints.
    void OnSystemColoursChanged();
    void PaintBackground(HDC dc) const;
    void OnDestroy();

    // The load handler: finds and reads the settings file. False after the
    // failure has been shown in the error box.
    bool Load();

    void CreateControl(const layout::ControlRow& row);
    // The control of a row's id; null before it is created.
    HWND Control(int id) const;
    Visuals CreateVisuals(UINT dpi) const;
    // Places the controls and sets their fonts and the window's icons for dpi.
    void Layout(UINT dpi);
    SIZE WindowSizeForDpi(UINT dpi) const;
    void CenterOnWorkArea();

    CWin32Host& mHost;
    HINSTANCE mInstance;
    HWND mWindow = nullptr;
    // By the row of layout::kControls.
    std::array<HWND, layout::kControls.size()> mControls{};
    Visuals mVisuals;
    // What the background, the band and the title are painted with: the fixed
    // look, or the theme's colours under High Contrast.
    WindowColours mColours = kFixedColours;

    // The control that had the focus when the window was last deactivated,
    // given it back on activation.
    HWND mLastFocus = nullptr;
    // A switch operation is running: its boxes pump messages, and a click or
    // a close request that arrives meanwhile must not start a second switch
    // or destroy the window under the first; the close waits for its end.
    bool mBusy = false;
    bool mCloseRequested = false;
    // WM_CREATE failed and already told the user why.
    bool mCreateFailureShown = false;

    std::unique_ptr<CINIFile> mSettings;
};

} // namespace kirva
