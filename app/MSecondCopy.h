#pragma once

// What a second copy of the tool does when the first one already runs in the
// user's session: it brings the first copy's window to the front and ends.
// The window may not be there yet when both were started in the same instant,
// so the second copy looks for it again for a short while. Kept apart from
// the Windows calls so that the bound is tested without Windows.

#include <chrono>
#include <functional>

namespace kirva {

// How long a second copy waits for the first copy's window at most, and how
// long it pauses between two looks.
inline constexpr std::chrono::milliseconds kFirstCopyWait{2000};
inline constexpr std::chrono::milliseconds kFirstCopyPause{50};

struct SecondCopySteps {
    // Looks for the first copy's window; true once it was found and brought
    // to the front.
    std::function<bool()> bringFirstCopyForward;
    std::function<void(std::chrono::milliseconds)> pause;
    std::function<std::chrono::steady_clock::time_point()> now;
};

// Brings the first copy's window to the front, looking for it until it is
// found or kFirstCopyWait has passed; a last look is taken at the bound.
// True when it was found.
bool BringFirstCopyForwardWithin(const SecondCopySteps& steps);

} // namespace kirva
