// The test offset moves the device clock and the unbiased clock forward together, and only
// forward.
#include <gtest/gtest.h>

#include "platform/device/Clock.h"

using namespace tl;

TEST(Clock, TheTestOffsetMovesBothClocksForwardTogether) {
    int64_t device = DateTime::FromParts(2026, 5, 1, 23, 59, 0).ticks;
    Clock::SetUtcSource([&] { return device; });
    Clock::ResetUnbiased();
    DateTime utc = Clock::UtcNow(), unbiased = Clock::UnbiasedUtcNow();
    Clock::AdvanceForTests(120);
    Clock::AdvanceForTests(-5000);  // never backwards
    Clock::AdvanceForTests(0);
    EXPECT_EQ((Clock::UtcNow() - utc).TotalSeconds(), 120);
    double moved = (Clock::UnbiasedUtcNow() - unbiased).TotalSeconds();
    EXPECT_GE(moved, 120);
    EXPECT_LT(moved, 125);
    EXPECT_EQ(Clock::UtcNow().Day(), 2);
    EXPECT_EQ(Clock::TestOffsetTicks(), 120 * TimeSpan::TicksPerSecond);
    Clock::ResetTestOffset();
    EXPECT_EQ(Clock::UtcNow().ticks, device);
    Clock::SetUtcSource(nullptr);
    Clock::ResetUnbiased();
}
