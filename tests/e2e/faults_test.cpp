// Faults found in play, each through the real binary: a shape taken right after a deal is
// as dealt, a lost game stays lost even when a drag was cut short, a cell filled again
// before its clear sweep keeps its piece, and an unknown stored shape draws no blank square.
#include <string>
#include <vector>

#include "PlayHarness.h"

namespace e2e {
namespace {

// The tutorial is done and the debug bag deals 18, 7, 14, then 11, 4, 5.
const std::string kSetup =
    "pref IsShowHelpNew int 1\n"
    "pref \"Block Spawner\" int 1\n"
    "pref Rotation_Number int 5\n";
const std::string kReady = "wait 4.5\n";
// The first tray placed without a clear; the second one is dealt at once.
const std::string kFirstTray = "place 0 0 2\nplace 1 4 0\nplace 2 6 1\n";

using Faults = Play;

TEST_F(Faults, AShapeTakenRightAfterTheDealIsAsDealt) {
    // Placed while the new tray still slides in: no turn is spent.
    RunResult placed =
        Tessaloom(kSetup + kReady + kFirstTray + "dump dealt.json\nplace 0 0 5\nwait 1\ndump placed.json\n");
    ASSERT_EQ(placed.exitCode, 0) << placed.output;
    Json dealt = Dump("dealt");
    EXPECT_EQ(Ints(dealt, "slotRecords"), Ints(dealt, "tray")) << "the deal is recorded at once";
    EXPECT_EQ(Ints(dealt, "tray"), (std::vector<int>{11, 4, 5}));
    Json after = Dump("placed");
    EXPECT_EQ(Int(after, "moveCount"), 4);
    EXPECT_EQ(Int(after, "rotations"), 5);

    // Parked as quickly: the hold slot records the kind, and it is there after a restart.
    fs::remove_all(dir / "data");
    RunResult parked = Tessaloom(kSetup + kReady + kFirstTray + "park 0\nwait 1\ndump parked.json\nquit\n");
    ASSERT_EQ(parked.exitCode, 0) << parked.output;
    EXPECT_EQ(Int(Dump("parked"), "holdRecord"), 11);
    RunResult again = Tessaloom(kReady + "dump again.json\n");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(Int(Dump("again"), "hold"), 11);
}

// Every cell is cut off from its neighbours but for a five-cell gap in row 7 and a corner at
// the top right: the line of five and the small corner fit, nothing else.
std::vector<Cell> Stuck() {
    const char* rows[8] = {"#.#.#.#.", "##.#.#..", "#.#.#.##", ".#.#.#.#",
                           "#.#.#.#.", ".#.#.###", "######.#", ".....#.#"};
    std::vector<Cell> cells;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (rows[r][c] == '#') cells.push_back({r, c});
    return cells;
}

TEST_F(Faults, ALostGameStaysLostWhenTheFailureCutsADragShort) {
    // The two shapes that fit are placed; the stuck corner is parked, and while the held shape is
    // dragged the new tray arrives: nothing fits, the drag is cut short, the game is lost.
    RunResult r = Tessaloom(kSetup + BoardPrefs(Stuck()) + kReady +
                            "place 1 7 0\nplace 2 0 7\npark 0\nframes 15\nplace hold 3 3\n"
                            "wait 0.5\ndump failed.json\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json failed = Dump("failed");
    ASSERT_TRUE(failed.value("isFailGame", false)) << r.output;
    EXPECT_EQ(Pref(failed, "IsSetFade"), 1);

    // Closed before any button: the next start is a new game, not the dead board again.
    RunResult again = Tessaloom(kReady + "dump again.json\n");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    Json d = Dump("again");
    EXPECT_EQ(BoardOf(d), EmptyBoard());
    EXPECT_FALSE(d.value("isFailGame", true));
}

TEST_F(Faults, ACellFilledBeforeItsClearSweepKeepsItsPiece) {
    // The line of five completes row 7; the small corner lands on its last two cells at once,
    // before the sweep reaches them.
    RunResult r = Tessaloom(kSetup + BoardPrefs({{7, 5}, {7, 6}, {7, 7}}) + kReady +
                            "place 1 7 0\nplace 2 6 7\nwait 1.5\ndump swept.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json d = Dump("swept");
    Board board = BoardOf(d);
    ASSERT_EQ(board[7][7], 14);
    ASSERT_EQ(board[7][6], 14);
    const Json& looks = d["cellLooks"];
    EXPECT_EQ(looks[7][7], 1) << "the piece shows";
    EXPECT_EQ(looks[7][6], 1) << "the piece shows";
    EXPECT_EQ(looks[7][5], 0) << "the cleared cell is empty";
}

TEST_F(Faults, AnUnknownStoredShapeDrawsNoBlankSquare) {
    RunResult r =
        Tessaloom(kSetup + "pref blockID5 int 99\npref IsFilled5 int 1\n" + kReady + "dump d.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json d = Dump("d");
    EXPECT_NE(d["cellLooks"][0][5], 2);
    EXPECT_EQ(LogCount(d, "cell 5 holds unknown shape 99"), 1);
}

}  // namespace
}  // namespace e2e
