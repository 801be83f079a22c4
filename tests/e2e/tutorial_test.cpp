// The first-play tutorial through the real binary: a fresh store starts it, a finger
// plays its four steps (the last one through the rotation button and a tap that turns
// the shape), nothing is scored, the rotation stock ends where it began, and the game
// goes on as a normal game on the board the tutorial left.
#include <fstream>
#include <string>
#include <vector>

#include "PlayHarness.h"

namespace e2e {
namespace {

// The loading screen covers the board for its first 4 s.
const std::string kLoaded = "wait 4.5\n";
// A placement's lines clear for 1.2 s; the next step's board and shape follow 0.5 s later.
const std::string kNextStep = "wait 2.5\n";
// Seven turns in stock: above the daily top-up, so the day's first start leaves them alone.
const std::string kStock = "pref Rotation_Number int 7\n";
const char* kRotationButton = "RotationButton";

struct Piece {
    std::vector<Cell> cells;
    int id;
};

Board BoardWith(const std::vector<Piece>& pieces) {
    Board b = EmptyBoard();
    for (const Piece& p : pieces)
        for (auto [r, c] : p.cells)
            b[r][c] = p.id;
    return b;
}

// The first step's pattern: row 5 with a gap of two, a square and a single.
const std::vector<Piece> kStep1{{{{5, 0}, {5, 1}, {5, 2}, {5, 5}, {5, 6}, {5, 7}}, 3},
                                {{{6, 0}, {6, 1}, {7, 0}, {7, 1}}, 9},
                                {{{4, 7}}, 0}};
// What the four steps leave: the corner square of step 1 and two singles.
const std::vector<Piece> kLeftover{{{{6, 0}, {6, 1}, {7, 0}, {7, 1}}, 9}, {{{4, 7}, {0, 7}}, 0}};

Json Tutorial(const Json& d) {
    return d.is_object() && d.contains("tutorial") ? d["tutorial"] : Json();
}

class TutorialPlay : public Play {
  protected:
    // The whole tutorial, with a dump after every moment worth looking at.
    std::string WholeTutorial() const {
        return kStock + kLoaded +
               "dump step1.json\n"
               // Anywhere but the target: no preview, the shape goes back to its slot.
               "place 1 0 0\nwait 0.5\ndump astray.json\n"
               "place 1 5 3\n" +
               kNextStep +
               "dump step2.json\n"
               "place 1 3 5\n" +
               kNextStep +
               "dump step3.json\n"
               "place 1 2 3\n" +
               kNextStep +
               "dump step4.json\n"
               // Before the rotation button is pressed the shape cannot be picked up.
               "place 1 0 0\nwait 0.5\ndump locked.json\n"
               "tap " +
               kRotationButton +
               "\nwait 0.2\ndump pressed.json\n"
               "tapshape 1\nwait 0.6\ndump turned.json\n"
               "place 1 4 2\n" +
               kNextStep + "dump done.json\n";
    }
};

TEST_F(TutorialPlay, FirstStartPlaysFourStepsScoresNothingAndKeepsTheStock) {
    RunResult r = Tessaloom(WholeTutorial());
    ASSERT_EQ(r.exitCode, 0) << r.output;

    Json s1 = Dump("step1");
    EXPECT_EQ(Tutorial(s1)["stepIndex"], 0);
    EXPECT_EQ(Tutorial(s1)["isHelpDone"], false);
    EXPECT_EQ(Tutorial(s1)["done"], false);
    EXPECT_EQ(BoardOf(s1), BoardWith(kStep1));
    EXPECT_EQ(Ints(s1, "tray"), (std::vector<int>{-1, 1, -1}));
    EXPECT_EQ(Int(s1, "hold"), -1);

    Json astray = Dump("astray");
    EXPECT_EQ(BoardOf(astray), BoardOf(s1));
    EXPECT_EQ(Ints(astray, "tray"), (std::vector<int>{-1, 1, -1}));
    EXPECT_EQ(Tutorial(astray)["stepIndex"], 0);

    // Each step: the pattern of the next one on what the last left, its shape dealt.
    Json s2 = Dump("step2");
    EXPECT_EQ(Tutorial(s2)["stepIndex"], 1);
    EXPECT_EQ(Tutorial(s2)["isHelpDone"], false);
    EXPECT_EQ(Ints(s2, "tray"), (std::vector<int>{-1, 4, -1}));
    EXPECT_EQ(BoardOf(s2), BoardWith({{{{0, 5}, {1, 5}, {2, 5}}, 4},
                                      {{{6, 5}, {7, 5}}, 2},
                                      {{{6, 0}, {6, 1}, {7, 0}, {7, 1}}, 9},
                                      {{{4, 7}, {0, 7}}, 0}}));
    Json s3 = Dump("step3");
    EXPECT_EQ(Tutorial(s3)["stepIndex"], 2);
    EXPECT_EQ(Ints(s3, "tray"), (std::vector<int>{-1, 9, -1}));
    Json s4 = Dump("step4");
    EXPECT_EQ(Tutorial(s4)["stepIndex"], 3);
    EXPECT_EQ(Ints(s4, "tray"), (std::vector<int>{-1, 5, -1}));
    EXPECT_EQ(BoardOf(s4), BoardWith({{{{0, 2}, {1, 2}, {2, 2}, {3, 2}}, 6}, kLeftover[0], kLeftover[1]}));

    Json locked = Dump("locked");
    EXPECT_EQ(BoardOf(locked), BoardOf(s4));
    EXPECT_EQ(Tutorial(locked)["isTutClickRotation"], false);

    // The button press lends the turn the step teaches (shown, never stored); the tap turns
    // the flat four upright.
    Json pressed = Dump("pressed");
    EXPECT_EQ(Tutorial(pressed)["isTutClickRotation"], true);
    EXPECT_EQ(Int(pressed, "rotations"), 8);
    EXPECT_EQ(Pref(pressed, "Rotation_Number"), 7);
    Json turned = Dump("turned");
    EXPECT_EQ(Tutorial(turned)["isClickedRotation"], true);
    EXPECT_EQ(Ints(turned, "tray"), (std::vector<int>{-1, 6, -1}));
    EXPECT_EQ(Int(turned, "rotations"), 8);

    // Placed turned: the turn is spent, the tutorial is over, a normal tray is dealt.
    Json done = Dump("done");
    EXPECT_EQ(Tutorial(done)["done"], true);
    EXPECT_EQ(Tutorial(done)["stepIndex"], 4);
    EXPECT_EQ(Tutorial(done)["isHelpDone"], true);
    EXPECT_EQ(Pref(done, "IsShowHelpNew"), 1);
    EXPECT_EQ(Pref(done, "Rotation_Number"), 7);
    EXPECT_EQ(BoardOf(done), BoardWith(kLeftover));
    std::vector<int> tray = Ints(done, "tray");
    ASSERT_EQ(tray.size(), 3u);
    for (int id : tray)
        EXPECT_GE(id, 0);
    for (const Json* d : {&s1, &s2, &s3, &s4, &turned, &done}) {
        EXPECT_EQ(Int(*d, "score"), 0);
        EXPECT_EQ(Int(*d, "shownScore"), 0);
    }
    EXPECT_EQ(Int(done, "moveCount"), 4);
}

// A fifth step in the data after the turn step plays through with no change to the game:
// row 1 with a gap of two at its end, filled by the pair.
TEST_F(TutorialPlay, AFifthStepInTheDataPlaysThrough) {
    std::ifstream in(fs::path(TL_TEST_RESOURCES) / "data" / "tutorial.json");
    Json data = Json::parse(in);
    data["steps"].push_back({{"shape", 1},
                             {"target", {1, 6}},
                             {"pattern", {{{"at", {1, 0}}, {"shape", 3}}, {{"at", {1, 3}}, {"shape", 3}}}}});
    OverrideResource("data/tutorial.json", data.dump(2));

    RunResult r = Tessaloom(WholeTutorial() + "place 1 1 6\n" + kNextStep + "dump five.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    Json fifth = Dump("done");  // what the turn step leaves: the fifth step waits
    EXPECT_EQ(Tutorial(fifth)["stepIndex"], 4);
    EXPECT_EQ(Tutorial(fifth)["isHelpDone"], false);
    EXPECT_EQ(Tutorial(fifth)["done"], false);
    EXPECT_EQ(Ints(fifth, "tray"), (std::vector<int>{-1, 1, -1}));
    EXPECT_EQ(BoardOf(fifth),
              BoardWith({{{{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}, 3}, kLeftover[0], kLeftover[1]}));

    Json done = Dump("five");
    EXPECT_EQ(Tutorial(done)["done"], true);
    EXPECT_EQ(Tutorial(done)["stepIndex"], 5);
    EXPECT_EQ(Pref(done, "IsShowHelpNew"), 1);
    EXPECT_EQ(Pref(done, "Rotation_Number"), 7);
    EXPECT_EQ(BoardOf(done), BoardWith(kLeftover));
    EXPECT_EQ(Int(done, "score"), 0);
    EXPECT_EQ(Int(done, "moveCount"), 5);
    for (int id : Ints(done, "tray"))
        EXPECT_GE(id, 0);
}

TEST_F(TutorialPlay, ClosedMidwayItStartsAgainFromTheFirstStep) {
    RunResult first = Tessaloom(kStock + kLoaded + "place 1 5 3\n" + kNextStep + "dump midway.json\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(Tutorial(Dump("midway"))["stepIndex"], 1);

    RunResult again = Tessaloom(kLoaded + "dump again.json\n");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    Json d = Dump("again");
    EXPECT_EQ(Tutorial(d)["stepIndex"], 0);
    EXPECT_EQ(Tutorial(d)["done"], false);
    // The first step's own pattern, not the board the first run stored.
    EXPECT_EQ(BoardOf(d), BoardWith(kStep1));
    EXPECT_EQ(Ints(d, "tray"), (std::vector<int>{-1, 1, -1}));
}

// Closing the game on the rotation step, after its turn was lent, keeps the stock as it was,
// however often the tutorial is started again.
TEST_F(TutorialPlay, AbortedOnTheRotationStepTheStockStaysAsFound) {
    const std::string toRotationStep = kLoaded + "place 1 5 3\n" + kNextStep + "place 1 3 5\n" + kNextStep +
                                       "place 1 2 3\n" + kNextStep + "tap " + kRotationButton +
                                       "\nwait 0.2\ndump lent.json\nquit\n";
    for (int run = 0; run < 2; ++run) {
        RunResult r = Tessaloom((run == 0 ? kStock : "") + toRotationStep);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Json lent = Dump("lent");
        ASSERT_EQ(Tutorial(lent)["isTutClickRotation"], true) << "run " << run;
        EXPECT_EQ(Int(lent, "rotations"), 8) << "run " << run;
        EXPECT_EQ(Pref(lent, "Rotation_Number"), 7) << "run " << run;
    }
}

TEST_F(TutorialPlay, AfterTheTutorialTheNextStartResumesItsBoard) {
    RunResult first = Tessaloom(WholeTutorial() + "quit\n");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    std::vector<int> tray = Ints(Dump("done"), "tray");

    RunResult again = Tessaloom(kLoaded + "dump again.json\n");
    ASSERT_EQ(again.exitCode, 0) << again.output;
    Json d = Dump("again");
    EXPECT_EQ(Tutorial(d)["done"], true);
    EXPECT_EQ(Tutorial(d)["isHelpDone"], true);
    EXPECT_EQ(BoardOf(d), BoardWith(kLeftover));
    EXPECT_EQ(Ints(d, "tray"), tray);
}

}  // namespace
}  // namespace e2e
