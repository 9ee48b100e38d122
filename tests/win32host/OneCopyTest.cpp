// The one-copy claim against the real system (under Wine in the cross build):
// the first claim holds the name, a claim while it is held fails and keeps
// nothing, the name is free again once the holder has gone, and a name that
// something else has taken never keeps the tool from starting.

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

TEST(OneCopy, ANameTakenByAnotherKindOfObjectLetsTheToolStart) {
    const CKernelHandle squatter(::CreateEventW(nullptr, FALSE, FALSE, kOneCopyName));
    ASSERT_TRUE(squatter);
    for (int start = 0; start < 2; ++start) {
        CKernelHandle claim;
        EXPECT_TRUE(ClaimOneCopy(claim)) << "start " << start;
        EXPECT_FALSE(claim);
    }
}

} // namespace
} // namespace kirva
