#include "app/MSecondCopy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace kirva {
namespace {

using std::chrono::milliseconds;

// A second copy on a clock of the test's own: the first copy's window shows
// after a given time (or never), and each look may take time of its own.
struct SecondCopyRun {
    explicit SecondCopyRun(milliseconds shownAt, milliseconds eachLook = milliseconds{0})
        : windowShownAt(shownAt), lookTakes(eachLook) {}

    milliseconds windowShownAt;
    milliseconds lookTakes;

    std::chrono::steady_clock::time_point clock{};
    std::vector<milliseconds> looks;
    std::vector<milliseconds> pauses;

    milliseconds Elapsed() const { return std::chrono::duration_cast<milliseconds>(clock.time_since_epoch()); }

    bool Run() {
        return BringFirstCopyForwardWithin({
            .bringFirstCopyForward =
                [this] {
                    looks.push_back(Elapsed());
                    clock += lookTakes;
                    return looks.back() >= windowShownAt;
                },
            .pause =
                [this](milliseconds time) {
                    pauses.push_back(time);
                    clock += time;
                },
            .now = [this] { return clock; },
        });
    }
};

TEST(SecondCopy, BringsTheFirstWindowForwardAsSoonAsItIsShown) {
    SecondCopyRun shown(milliseconds{0});
    EXPECT_TRUE(shown.Run());
    EXPECT_EQ(shown.looks.size(), 1U);
    EXPECT_TRUE(shown.pauses.empty());

    SecondCopyRun later(milliseconds{120});
    EXPECT_TRUE(later.Run());
    EXPECT_EQ(later.looks.back(), milliseconds{150}) << "found at the first look after it was shown";
    EXPECT_EQ(later.pauses, (std::vector<milliseconds>(3, kFirstCopyPause)));
}

// A window that never shows (the first copy is still loading, or shows its
// start-up error box) ends the wait at 2 s, with a last look at the bound;
// slow looks do not stretch it.
TEST(SecondCopy, GivesUpAfterTwoSecondsWithALastLookAtTheBound) {
    const struct {
        const char* name;
        milliseconds lookTakes;
    } cases[] = {
        {"quick looks", milliseconds{0}}, {"looks of 35 ms", milliseconds{35}}, {"a look of 3 s", milliseconds{3000}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SecondCopyRun never(milliseconds::max(), c.lookTakes);
        EXPECT_FALSE(never.Run());
        // Over at most one look after the bound, the last look taken at it
        // unless a single look outlasts the wait.
        EXPECT_LE(never.Elapsed(), kFirstCopyWait + c.lookTakes);
        EXPECT_EQ(never.looks.back(), c.lookTakes < kFirstCopyWait ? kFirstCopyWait : milliseconds{0});
        for (const milliseconds pause : never.pauses) {
            EXPECT_GT(pause, milliseconds{0});
            EXPECT_LE(pause, kFirstCopyPause);
        }
    }

    SecondCopyRun atTheBound(kFirstCopyWait);
    EXPECT_TRUE(atTheBound.Run()) << "a window shown just at the bound is still found";
}

} // namespace
} // namespace kirva
