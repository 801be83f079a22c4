// Games played through the real binary, as a player would: the scene's own start routine,
// finger drags onto the board, the failure, the end-of-game popups and replays.
#include <algorithm>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "PlayHarness.h"

namespace e2e {
namespace {

// The loading screen fills for 2 s and hides 2 s later; until then it covers the board.
const std::string kLoaded = "wait 4.5\n";
// Games after the first-play tutorial, so a start goes straight to the tray.
const std::string kTutorialDone = "pref IsShowHelpNew int 1\n";
// The debug bag "Block Spawner" 1 deals 18, 7, 14 (big corner, flat line of 5, small
// corner) to every new game, then 11, 4, 5.
const std::string kDebugBag = "pref \"Block Spawner\" int 1\n" + kTutorialDone;
const std::vector<int> kFirstTray{18, 7, 14};
// A failure offers one rescue; its close button comes up a few seconds into the offer and
// declining ends the game.
const std::string kDeclineRescue = "wait 5\n tap RescueClose\n";

std::vector<bool> Usable(const Json& d) {
    if (!d.is_object() || !d.contains("trayUsable") || !d["trayUsable"].is_array()) return {};
    return d["trayUsable"].get<std::vector<bool>>();
}

// ---- the start of a game ----

class FreshStart : public Play, public ::testing::WithParamInterface<int> {};

TEST_P(FreshStart, DealsThreeShapesWhenTheStartRoutineEnds) {
    const int bag = GetParam();
    RunResult r = Tessaloom(kTutorialDone + "pref \"Block Spawner\" int " + std::to_string(bag) +
                            "\n"
                            "wait 1.4\n dump before.json\n"
                            "wait 0.2\n dump dealt.json\n"
                            "wait 2.9\n dump loaded.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    Json before = Dump("before");
    EXPECT_EQ(Ints(before, "tray"), (std::vector<int>{-1, -1, -1}));
    EXPECT_TRUE(Popup(before, "PopupLoadScene"));
    EXPECT_EQ(BoardOf(before), EmptyBoard());

    Json dealt = Dump("dealt");
    std::vector<int> tray = Ints(dealt, "tray");
    ASSERT_EQ(tray.size(), 3u);
    if (bag == 1) {
        EXPECT_EQ(tray, kFirstTray);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(tray[i], 0);
        EXPECT_LE(tray[i], 18);
        EXPECT_EQ(Pref(dealt, "IndexShapeBlockID" + std::to_string(i)), tray[i]) << "saved tray, slot " << i;
    }
    EXPECT_EQ(Usable(dealt), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Int(dealt, "score"), 0);
    EXPECT_EQ(Int(dealt, "shownScore"), 0);
    EXPECT_EQ(Int(dealt, "shownBest"), 0);
    EXPECT_EQ(Int(dealt, "moveCount"), 0);
    EXPECT_EQ(Flag(dealt, "isFailGame", true), false);

    Json loaded = Dump("loaded");
    EXPECT_FALSE(Popup(loaded, "PopupLoadScene"));
    EXPECT_EQ(Ints(loaded, "tray"), tray);
}

INSTANTIATE_TEST_SUITE_P(Bags, FreshStart, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param == 1 ? "DebugBag" : "WeightedBag"; });

// ---- placing and scoring ----

struct Placement {
    const char* name;
    std::vector<Cell> filled;  // stored board, block ID 0
    int startScore;
    int slot, row, col;        // `place SLOT ROW COL`
    int shapeID;               // the shape in that slot
    std::vector<Cell> placed;  // the cells it fills
    std::vector<int> rows, cols;
    int score;
    std::vector<int> countUp;  // what the score display shows, frame after frame
};

std::vector<Cell> Row(int r, int from, int to) {
    std::vector<Cell> out;
    for (int c = from; c <= to; ++c)
        out.push_back({r, c});
    return out;
}
std::vector<Cell> Column(int c, int from, int to) {
    std::vector<Cell> out;
    for (int r = from; r <= to; ++r)
        out.push_back({r, c});
    return out;
}
std::vector<Cell> Join(std::vector<Cell> a, const std::vector<Cell>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Placement kPlacements[] = {
    // Five blocks, no line: 5 x 10.
    {"NoLine",
     {},
     0,
     0,
     0,
     2,
     18,
     {{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}},
     {},
     {},
     50,
     {5, 10, 15, 20, 25, 30, 35, 40, 45, 50}},
    // Three blocks completing the bottom row: 3 x 10 + 100, counted up from a resumed 120.
    {"OneRow",
     Row(7, 0, 5),
     120,
     2,
     6,
     7,
     14,
     {{6, 7}, {7, 6}, {7, 7}},
     {7},
     {},
     250,
     {133, 146, 159, 172, 185, 198, 211, 224, 237, 250}},
    // Three blocks completing row 1 and column 7 at once: 3 x 10 + 300.
    {"RowAndColumn",
     Join(Row(1, 0, 5), Column(7, 2, 7)),
     0,
     2,
     0,
     7,
     14,
     {{0, 7}, {1, 6}, {1, 7}},
     {1},
     {7},
     330,
     {33, 66, 99, 132, 165, 198, 231, 264, 297, 330}},
};

void PrintTo(const Placement& p, std::ostream* os) {
    *os << p.name;
}

class Scoring : public Play, public ::testing::WithParamInterface<Placement> {};

TEST_P(Scoring, PlacementScoresAndTheDisplayCountsUp) {
    const Placement& p = GetParam();
    constexpr int kFrames = 14;
    std::string script = kDebugBag + BoardPrefs(p.filled) + "pref Score int " + std::to_string(p.startScore) +
                         "\n" + kLoaded + "dump before.json\n" + "place " + std::to_string(p.slot) + " " +
                         std::to_string(p.row) + " " + std::to_string(p.col) + "\n";
    for (int i = 0; i < kFrames; ++i)
        script += "dump f" + std::to_string(i) + ".json\nframes 1\n";
    script += "wait 1.5\ndump after.json\n";
    RunResult r = Tessaloom(script);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    Board board = EmptyBoard();
    for (auto [row, col] : p.filled)
        board[row][col] = 0;
    Json before = Dump("before");
    EXPECT_EQ(BoardOf(before), board) << "the stored board is resumed";
    EXPECT_EQ(Int(before, "shownScore"), p.startScore);
    EXPECT_EQ(Ints(before, "tray"), kFirstTray);

    // The stored score jumps at once; the display counts up one value a frame.
    std::vector<int> shown;
    for (int i = 0; i < kFrames; ++i) {
        Json d = Dump("f" + std::to_string(i));
        EXPECT_EQ(Int(d, "score"), p.score) << "frame " << i;
        shown.push_back(Int(d, "shownScore"));
    }
    auto first = std::find_if(shown.begin(), shown.end(), [&](int v) { return v != p.startScore; });
    ASSERT_LE(first - shown.begin(), 2) << "the count-up starts right after the drop";
    ASSERT_GE(shown.end() - first, 12);
    EXPECT_EQ(std::vector<int>(first, first + 10), p.countUp);
    EXPECT_TRUE(std::all_of(first + 10, shown.end(), [&](int v) { return v == p.score; }));

    for (auto [row, col] : p.placed)
        board[row][col] = p.shapeID;
    for (int row : p.rows)
        board[row] = std::vector<int>(8, -1);
    for (int col : p.cols)
        for (auto& line : board)
            line[col] = -1;
    Json after = Dump("after");
    EXPECT_EQ(BoardOf(after), board);
    std::vector<int> tray = kFirstTray;
    tray[p.slot] = -1;
    EXPECT_EQ(Ints(after, "tray"), tray) << "the other two shapes stay, nothing is dealt";
    EXPECT_EQ(Int(after, "moveCount"), 1);
    EXPECT_EQ(Int(after, "shownScore"), p.score);
    EXPECT_EQ(Pref(after, "Score"), p.score);
}

INSTANTIATE_TEST_SUITE_P(Lines, Scoring, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Play, TheTrayRefillsOnlyWhenItsLastShapeIsPlaced) {
    RunResult r = Tessaloom(kDebugBag + kLoaded +
                            "place 0 0 2\n wait 1\n dump one.json\n"
                            "place 1 4 0\n wait 1\n dump two.json\n"
                            "place 2 6 1\n wait 0.2\n dump three.json\n"
                            "wait 0.5\n dump settled.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The shapes left keep their slots and their kinds.
    EXPECT_EQ(Ints(Dump("one"), "tray"), (std::vector<int>{-1, 7, 14}));
    EXPECT_EQ(Ints(Dump("two"), "tray"), (std::vector<int>{-1, -1, 14}));
    Json three = Dump("three");
    EXPECT_EQ(Ints(three, "tray"), (std::vector<int>{11, 4, 5})) << "the bag's next three";
    Json settled = Dump("settled");
    EXPECT_EQ(Usable(settled), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Int(settled, "moveCount"), 3);
    EXPECT_EQ(Int(settled, "score"), 50 + 50 + 30);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Pref(settled, "IndexShapeBlockID" + std::to_string(i)), (std::vector<int>{11, 4, 5})[i]);
}

// ---- the end of a game ----

struct Ending {
    const char* name;
    int score;       // the resumed game's score
    int storedBest;  // -1: none stored
    bool celebrates;
    int best;
};

const Ending kEndings[] = {
    {"ZeroOnAFreshStore", 0, -1, false, 0},
    {"FirstPositiveScore", 250, -1, true, 250},
    {"BelowTheBest", 250, 400, false, 400},
};

void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.name;
}

class NothingFits : public Play, public ::testing::WithParamInterface<Ending> {};

// The checkerboard fails as soon as the tray is dealt (about 1.9 s); the notice follows
// 0.5 s later for 1.5 s, then the rescue offer, declined.
TEST_P(NothingFits, FailsFadesNotifiesAndEndsTheGame) {
    const Ending& e = GetParam();
    std::string script = kDebugBag + kGiftSeen + BoardPrefs(Checkerboard()) + "pref Score int " +
                         std::to_string(e.score) + "\n";
    if (e.storedBest >= 0) script += "pref BestScore_CLASSIC int " + std::to_string(e.storedBest) + "\n";
    script +=
        "wait 2.2\n dump failed.json\n"
        "wait 0.5\n tap Alert\n" +  // the notice is up, or the script stops here
        kDeclineRescue +
        "wait 0.3\n dump over.json\n";
    if (e.celebrates)
        script +=
            "wait 0.5\n dump celebrating.json\n"
            "wait 1.5\n dump ranking.json\n tap OK\n";
    script += "wait 1\n dump card.json\n tap Replay\n wait 2.5\n dump fresh.json\n";
    RunResult r = Tessaloom(script);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    Json failed = Dump("failed");
    EXPECT_EQ(Flag(failed, "isFailGame"), true);
    EXPECT_EQ(Pref(failed, "IsSetFade"), 1) << "the board is faded";
    EXPECT_EQ(Ints(failed, "tray"), kFirstTray);
    EXPECT_EQ(Int(failed, "score"), e.score) << "not ended before the notice";
    EXPECT_FALSE(Popup(failed, "PopupEndGame"));

    Json over = Dump("over");
    EXPECT_EQ(LogCount(over, "requested at 'GameOver'"), 1);
    EXPECT_EQ(Pref(over, "Score"), 0);
    EXPECT_FALSE(Popup(over, "PopupLeaderboardFake"));

    if (e.celebrates) {
        Json celebrating = Dump("celebrating");
        EXPECT_EQ(Pref(celebrating, "BestScore_CLASSIC"), e.score) << "the new best is stored first";
        EXPECT_FALSE(Popup(celebrating, "PopupLeaderboardFake"));
        EXPECT_FALSE(Popup(celebrating, "PopupEndGame"));
        Json ranking = Dump("ranking");
        EXPECT_TRUE(Popup(ranking, "PopupLeaderboardFake"));
        EXPECT_TRUE(HasButton(ranking, "OK"));
    }

    Json card = Dump("card");
    EXPECT_TRUE(Popup(card, "PopupEndGame"));
    EXPECT_FALSE(Popup(card, "PopupLeaderboardFake"));
    EXPECT_TRUE(HasButton(card, "Replay"));
    EXPECT_EQ(Pref(card, "CurrentLevel"), 1);
    EXPECT_EQ(Pref(card, "BestScore_CLASSIC", 0), e.best);
    EXPECT_TRUE((card.is_object() && card["board"].is_null())) << "the finished game is gone";

    Json fresh = Dump("fresh");
    EXPECT_EQ(BoardOf(fresh), EmptyBoard());
    EXPECT_EQ(Ints(fresh, "tray"), kFirstTray);
    EXPECT_EQ(Usable(fresh), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Flag(fresh, "isFailGame", true), false);
    EXPECT_EQ(Int(fresh, "score"), 0);
    EXPECT_EQ(Int(fresh, "shownScore"), 0);
    EXPECT_EQ(Int(fresh, "shownBest"), e.best);
    EXPECT_EQ(Int(fresh, "moveCount"), 0);
    EXPECT_FALSE(Popup(fresh, "PopupEndGame"));
    EXPECT_EQ(Pref(fresh, "CurrentLevel"), 1);
}

INSTANTIATE_TEST_SUITE_P(Scores, NothingFits, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the flat line fits; once it is down the two corners left fit nowhere, and the
// failure comes from the fit check after the placement, with the board in view.
TEST_F(Play, APlacementThatLeavesNothingFittingFails) {
    std::vector<Cell> cells = Checkerboard();
    std::erase_if(cells, [](Cell c) { return c.first == 0 && c.second <= 4; });
    RunResult r = Tessaloom(kDebugBag + BoardPrefs(cells) + kLoaded +
                            "dump before.json\n place 1 0 0\n wait 0.3\n dump failed.json\n"
                            "wait 0.5\n tap Alert\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json before = Dump("before");
    EXPECT_FALSE(Flag(before, "isFailGame", true));
    Json failed = Dump("failed");
    EXPECT_TRUE(Flag(failed, "isFailGame"));
    EXPECT_EQ(Pref(failed, "IsSetFade"), 1);
    EXPECT_EQ(Ints(failed, "tray"), (std::vector<int>{18, -1, 14}));
    EXPECT_EQ(Int(failed, "score"), 50);
}

TEST_F(Play, TheFailureNoticeGoesAfterItsTime) {
    RunResult r =
        Tessaloom(kDebugBag + BoardPrefs(Checkerboard()) + "pref Score int 250\nwait 4.2\ntap Alert\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("no active object named 'Alert'"), std::string::npos) << r.output;
}

// Five games per scene load: replays one to four build a new game in place, the fifth
// reloads the scene behind the loading screen.
TEST_F(Play, TheFifthReplayReloadsTheScene) {
    // Each game must end within seconds: while its failure notice is up, the store is told
    // that no new game is due, so the board cells go back to the pool with the checkerboard
    // and the next game resumes it and fails again. The fifth game is left as it is.
    const std::string keepBoard = "pref IsSetFade int 0\n";
    std::string script = kDebugBag + kGiftSeen + BoardPrefs(Checkerboard()) + "wait 3\n" + keepBoard +
                         "wait 4.7\n tap RescueClose\n wait 1.5\n";
    for (int g = 1; g <= 5; ++g) {
        script += "dump end" + std::to_string(g) + ".json\n";
        script += "tap Replay\nwait 0.7\ndump replay" + std::to_string(g) + ".json\n";
        if (g < 4) script += "wait 2.5\n" + keepBoard + "wait 5\n tap RescueClose\n wait 1.5\n";
        if (g == 4) script += "wait 7.5\n tap RescueClose\n wait 1.5\n";
    }
    script += "wait 3\ndump reloaded.json\n";
    RunResult r = Tessaloom(script);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const std::string banner = "requested at 'GameManager_Init'";
    for (int g = 1; g <= 5; ++g) {
        SCOPED_TRACE("game " + std::to_string(g));
        Json end = Dump("end" + std::to_string(g));
        EXPECT_TRUE(Popup(end, "PopupEndGame"));
        EXPECT_EQ(Pref(end, "CurrentLevel"), g);
        Json replay = Dump("replay" + std::to_string(g));
        EXPECT_FALSE(Popup(replay, "PopupEndGame"));
        EXPECT_EQ(Popup(replay, "PopupLoadScene"), g == 5) << "only the fifth replay reloads";
        EXPECT_EQ(LogCount(replay, banner), 2) << "one game manager so far";
    }
    Json reloaded = Dump("reloaded");
    EXPECT_EQ((reloaded.is_object() ? reloaded.value("scene", "") : ""), "Game");
    EXPECT_GT(LogCount(reloaded, banner), 2) << "a new game manager started";
    EXPECT_EQ(BoardOf(reloaded), EmptyBoard());
    EXPECT_EQ(Ints(reloaded, "tray"), kFirstTray);
    EXPECT_EQ(Int(reloaded, "score"), 0);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The scripts that take the screenshots of docs/images keep running: each one plays to its
// end and writes every PNG it names.
TEST_F(Play, ScreenshotScriptsWriteTheirImages) {
    const fs::path scripts = fs::path(TL_TEST_RESOURCES).parent_path() / "tests" / "e2e" / "scripts";
    int count = 0;
    for (const auto& entry : fs::directory_iterator(scripts)) {
        if (entry.path().extension() != ".txt") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++count;
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove_all(dir / "data");  // each script starts from a fresh store
        RunResult r = Tessaloom(text);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("screenshot ", 0) != 0) continue;
            std::ifstream png(dir / line.substr(11), std::ios::binary);
            char magic[4] = {};
            png.read(magic, 4);
            EXPECT_EQ(std::string(magic + 1, 3), "PNG") << line;
        }
    }
    EXPECT_GT(count, 0) << scripts;
}

}  // namespace
}  // namespace e2e
