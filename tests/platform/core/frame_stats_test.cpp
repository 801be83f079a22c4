/*
 * Checks frame-time statistics at two levels. The table test feeds FrameStats lists of known
 * durations and compares its median, 99th percentile and maximum with worked-out values. The
 * engine tests run whole steps and read the counters those steps leave behind, including the
 * separate count of drawn frames, which a render hook has to report itself.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"

using namespace tl;
using std::chrono::microseconds;

namespace {

// Quantiles are read to one 10 µs bin.
constexpr double kBinMs = 0.0101;

struct StatsCase {
    const char* name;
    std::vector<int> framesUs;
    // Expected values in milliseconds, while framesUs is in microseconds: 1234 goes in and 1.234
    // comes out.
    double median, p99, max;
};

// Builds n equal frames followed by the odd ones: Repeat(1000, 99, {30000}) is a hundred frames
// with the slow one last.
std::vector<int> Repeat(int us, int n, std::vector<int> then = {}) {
    std::vector<int> v(static_cast<size_t>(n), us);
    v.insert(v.end(), then.begin(), then.end());
    return v;
}

class FrameStatsTable : public ::testing::TestWithParam<StatsCase> {};

TEST_P(FrameStatsTable, ReadsQuantilesAndTheExactMaximum) {
    const StatsCase& c = GetParam();
    FrameStats s;
    for (int us : c.framesUs)
        s.Add(microseconds(us));
    EXPECT_EQ(s.frames(), c.framesUs.size());
    EXPECT_NEAR(s.median(), c.median, kBinMs);
    EXPECT_NEAR(s.p99(), c.p99, kBinMs);
    EXPECT_DOUBLE_EQ(s.max(), c.max);
    // A quantile taken from a bin's edge could land above the longest frame; this rules that out.
    EXPECT_LE(s.p99(), s.max());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameStatsTable,
    ::testing::Values(
        StatsCase{"none", {}, 0, 0, 0}, StatsCase{"one frame reads as itself", {1234}, 1.234, 1.234, 1.234},
        StatsCase{"one slow frame in a hundred stays out of p99", Repeat(1000, 99, {30000}), 1, 1, 30},
        StatsCase{"two slow frames in a hundred make p99", Repeat(1000, 98, {20000, 20000}), 1, 20, 20},
        StatsCase{"the median of an even count is the lower middle", {2000, 4000, 6000, 8000}, 4, 8, 8},
        StatsCase{"order does not matter", {9000, 100, 5000, 300, 700}, 0.7, 9, 9},
        StatsCase{"frames past the last bin read as the maximum", {500, 150000, 250000}, 250, 250, 250},
        StatsCase{"a negative time counts as zero", {-5, 10}, 0, 0.01, 0.01}),
    [](const ::testing::TestParamInfo<StatsCase>& i) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so the
        // spaces in the case names become underscores.
        std::string n;
        for (const char* p = i.param.name; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

TEST(FrameStats, ResetForgetsEveryFrame) {
    FrameStats s;
    s.Add(microseconds(40000));
    s.Add(microseconds(200000));
    s.Reset();
    EXPECT_EQ(s.frames(), 0u);
    EXPECT_EQ(s.max(), 0);
    // If the earlier frames had stayed in the bins, the median of 3, 40 and 200 would read 40.
    s.Add(microseconds(3000));
    EXPECT_NEAR(s.median(), 3, kBinMs);
    EXPECT_DOUBLE_EQ(s.max(), 3);
}

TEST(EngineFrameStats, CountsEveryStepSinceTheLastReset) {
    Engine engine;
    engine.Run(5);
    EXPECT_EQ(engine.frameStats().frames(), 5u);
    engine.ResetFrameStats();
    EXPECT_EQ(engine.frameStats().frames(), 0u);
    engine.Run(2);
    EXPECT_EQ(engine.frameStats().frames(), 2u);
}

TEST(EngineFrameStats, DrawnFramesAreTheStepsARenderHookReported) {
    Engine engine;
    int step = 0;
    engine.AddHook(Phase::Render, [&] {
        // The increment comes first in the condition, so every step counts; draws fall on steps 3,
        // 5 and 7.
        if (++step >= 3 && step % 2 == 1) engine.NoteFrameDrawn();
    });
    engine.Run(2);
    EXPECT_EQ(engine.framesDrawn(), 0u);
    // A negative time means no frame has been drawn yet.
    EXPECT_LT(engine.firstFrameMs(), 0);
    engine.Run(4);  // steps 3 and 5 draw
    EXPECT_EQ(engine.framesDrawn(), 2u);
    const double first = engine.firstFrameMs();
    EXPECT_GE(first, 0);
    engine.ResetFrameStats();
    EXPECT_EQ(engine.framesDrawn(), 0u);
    engine.Run(2);  // step 7 draws
    EXPECT_EQ(engine.framesDrawn(), 1u);
    // The reset clears the drawn count but keeps the first frame's time, and the draw at step 7
    // does not replace it.
    EXPECT_EQ(engine.firstFrameMs(), first);
}

}  // namespace
