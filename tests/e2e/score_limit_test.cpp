// The score never wraps: at the integer limit a placement leaves it at the limit, the display
// counts up to the same number, and a stored score out of range is read back into it.
#include <climits>
#include <string>

#include "PlayHarness.h"

namespace e2e {
namespace {

// The tutorial is done, the debug bag deals 18, 7, 14, and row 7 lacks its first five cells:
// the line of five in slot 1 completes it (50 + 100 points), the small corner in slot 2 then
// lands at the top left (its anchor is its top block) without a line (30 points).
std::string Game(const std::string& storedScore) {
    return "pref IsShowHelpNew int 1\n"
           "pref \"Block Spawner\" int 1\n"
           "pref Score int " +
           storedScore + "\n" + BoardPrefs({{7, 5}, {7, 6}, {7, 7}}) +
           "wait 4.5\n"
           "dump start.json\n"
           "place 1 7 0\n"
           "wait 1\n"
           "dump line.json\n"
           "place 2 0 1\n"
           "wait 1\n"
           "dump corner.json\n";
}

using ScoreLimit = Play;

TEST_F(ScoreLimit, AScoreAtTheLimitStaysThereAfterPlacements) {
    RunResult r = Tessaloom(Game("2147483600"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Int(Dump("start"), "score"), 2147483600) << "the stored game was resumed";
    for (const char* name : {"line", "corner"}) {
        SCOPED_TRACE(name);
        Json d = Dump(name);
        EXPECT_EQ(Int(d, "score"), INT_MAX);
        EXPECT_EQ(Int(d, "shownScore"), INT_MAX);
    }
    EXPECT_EQ(Int(Dump("corner"), "moveCount"), 2) << "both shapes were placed";
}

TEST_F(ScoreLimit, ANegativeStoredScoreReadsAsZero) {
    RunResult r = Tessaloom(Game("-2147483648"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Int(Dump("start"), "shownScore"), 0);
    Json line = Dump("line");
    EXPECT_EQ(Int(line, "score"), 150);
    EXPECT_EQ(Int(line, "shownScore"), 150);
    EXPECT_EQ(Int(Dump("corner"), "score"), 180);
}

}  // namespace
}  // namespace e2e
