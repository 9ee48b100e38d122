#pragma once

// For the start-up benchmark's programs: tells a message loop that the window
// it has just shown is painted, so that the process can end there and its run
// measures process creation to window painted.

#include <windows.h>

namespace kirva::bench {

// True once the thread has no message waiting and no window left to paint.
// The system keeps QS_PAINT set while any window of the thread, the buttons
// included, has an update region, and a message loop sees WM_PAINT only when
// nothing else is queued; so after the window is shown, the first time this
// holds every part of it has been painted once.
inline bool FirstPaintDone() { return HIWORD(::GetQueueStatus(QS_ALLINPUT)) == 0; }

} // namespace kirva::bench
