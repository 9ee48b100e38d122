// The one-copy claim against the real system (under Wine in the cross build):
// the first claim holds the name, a claim while it is held fails and keeps
// nothing, the name is free again once the holder has gone, and a name that
// something else has taken never keeps the tool from starting. And the
// second copy's look for the first copy's window, bounded at 2 s.

#include <gtest/gtest.h>

#include "app/MOneCopy.h"
#include "host/win32/CWinHandle.h"

namespace kirva {
namespace {

TEST(OneCopy, TheFirstClaimHoldsTheNameUntilItGoes) {
    CKernelHandle first;
    ASSERT_TRUE(ClaimOneCopy(first));
    EXPECT_TRUE(first);

    CKernelHandle second;
    EXPECT_FALSE(ClaimOneCopy(second));
    EXPECT_FALSE(second) << "a second copy holds nothing";

    first.Reset();
    CKernelHandle third;
    EXPECT_TRUE(ClaimOneCopy(third)) << "the name is free once the first copy's claim is gone";
    EXPECT_TRUE(third);
}

// The name lies in the namespace of the user's own logon session: a name in
// the machine-wide one could be taken by another user's session first.
TEST(OneCopy, TheClaimIsTheSessionsOwnName) {
    CKernelHandle claim;
    ASSERT_TRUE(ClaimOneCopy(claim));
    const CKernelHandle opened(::OpenMutexW(SYNCHRONIZE, FALSE, L"Local\\KIRVA_pointer"));
    EXPECT_TRUE(opened) << "the claim is the mutex Local\\KIRVA_pointer";
}

TEST(OneCopy, ANameTakenByAnotherKindOfObjectLetsTheToolStart) {
    const CKernelHandle squatter(::CreateEventW(nullptr, FALSE, FALSE, kOneCopyName));
    ASSERT_TRUE(squatter);
    for (int start = 0; start < 2; ++start) {
        CKernelHandle claim;
        EXPECT_TRUE(ClaimOneCopy(claim)) << "start " << start;
        EXPECT_FALSE(claim);
    }
}

// Milliseconds since start, on the clock that the second copy goes by.
ULONGLONG Since(ULONGLONG start) { return ::GetTickCount64() - start; }

TEST(OneCopy, TheLookForTheFirstCopyStopsAtTheFirstFind) {
    int looks = 0;
    EXPECT_TRUE(LookForFirstCopy([&] { return ++looks == 3; }));
    EXPECT_EQ(looks, 3);
}

// A first copy that never shows a window: the second copy gives up after
// 2 s, having looked more than once, and not before.
TEST(OneCopy, TheLookForTheFirstCopyGivesUpAfterTwoSeconds) {
    int looks = 0;
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_FALSE(LookForFirstCopy([&] {
        ++looks;
        return false;
    }));
    EXPECT_GE(Since(start), 2000U);
    EXPECT_GT(looks, 1);
}

// A window that shows only at the bound is still found: the last look is
// taken once the 2 s have passed, not only before.
TEST(OneCopy, TheLastLookForTheFirstCopyIsAtTheBound) {
    const ULONGLONG start = ::GetTickCount64();
    ULONGLONG lastLook = 0;
    EXPECT_TRUE(LookForFirstCopy([&] {
        lastLook = Since(start);
        return lastLook >= 2000;
    })) << "last look at "
        << lastLook << " ms";
}

} // namespace
} // namespace kirva
