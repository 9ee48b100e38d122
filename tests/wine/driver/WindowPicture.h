#pragma once

// The picture of a window for the README: taken only once each of its
// controls shows its own drawing. Under Wine a window's children paint a
// moment after the window itself, and until then their rectangles hold the
// black of an unpainted window.

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "Screen.h"

namespace kirva::wine {

// The first control of window (children and grandchildren, in creation
// order) that image, a capture of the window's rectangle, shows unpainted:
// a quarter or more of its visible pixels black, where a painted control
// has a few black pixels of text and edges (5 % at most here). Its
// description with that share, or nothing when every control has painted.
std::optional<std::wstring> UnpaintedControl(const CImage& image, HWND window);

struct CWindowPicture {
    std::optional<CImage> image; // set once every control has painted
    std::wstring unpainted;      // otherwise, the control that did not
};

// Captures window as it shows on the screen once every control has painted
// and two captures in a row agree, so that no paint is still in progress.
// Waits while the window answers (WaitWhileAnswering) for at least bound.
CWindowPicture CapturePaintedWindow(HWND window, std::chrono::milliseconds bound);

} // namespace kirva::wine
