#include "app/MSecondCopy.h"

#include <algorithm>

namespace kirva {

bool BringFirstCopyForwardWithin(const SecondCopySteps& steps) {
    const auto deadline = steps.now() + kFirstCopyWait;
    for (;;) {
        if (steps.bringFirstCopyForward()) {
            return true;
        }
        const auto now = steps.now();
        if (now >= deadline) {
            return false;
        }
        // The last pause ends with the bound, to the millisecond.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        steps.pause(std::min(kFirstCopyPause, left));
    }
}

} // namespace kirva
