// The tutorial's step data: the shipped steps keep the tutorial's rules, and the check
// catches each way a designer could break them.
#include <gtest/gtest.h>

#include <functional>

#include "puzzle/tray/ShapeTable.h"
#include "puzzle/tutorial/TutorialSteps.h"

namespace {

const ShapeTable& Shapes() {
    return ShapeTable::Default();
}

TEST(TutorialSteps, ShippedStepsKeepTheRules) {
    ASSERT_FALSE(Shapes().empty());
    std::vector<HelpNewStep> steps = TutorialSteps::Load();
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(TutorialSteps::Check(steps, Shapes(), 8, 8), "");
    // The last step teaches a turn: its shape has a turned form.
    EXPECT_TRUE(steps.back().turn);
    const ShapeDef* last = Shapes().Find(steps.back().blockSpawner);
    ASSERT_TRUE(last);
    EXPECT_GE(last->next, 0);
}

TEST(TutorialSteps, CheckNamesTheBrokenRule) {
    const std::vector<HelpNewStep> good = TutorialSteps::Load();
    ASSERT_EQ(TutorialSteps::Check(good, Shapes(), 8, 8), "");
    struct Case {
        const char* fault;
        std::function<void(std::vector<HelpNewStep>&)> breakIt;
        const char* expected;
    };
    const Case cases[] = {
        {"no steps", [](auto& s) { s.clear(); }, "there are no steps"},
        {"no turn step", [](auto& s) { s[3].turn = false; }, "no step teaches a turn"},
        {"hand elsewhere",
         [](auto& s) {
             s[1].handTagetBlock = {0, 0};
         },
         "step 2: the hand aims at (0, 0)"},
        {"piece on a filled cell",
         [](auto& s) {
             s[0].items.push_back({{5, 1}, 0});
         },
         "step 1: the pattern piece at (5, 1)"},
        {"piece off the board",
         [](auto& s) {
             s[2].items.push_back({{7, 7}, 9});
         },
         "step 3: the pattern piece at (7, 7)"},
        {"pattern fills a line",
         [](auto& s) {
             s[0].items.push_back({{5, 3}, 1});
         },
         "step 1: the pattern completes a line"},
        {"unknown shape", [](auto& s) { s[1].blockSpawner = 99; }, "step 2: unknown shape 99"},
        {"placement clears nothing",
         [](auto& s) {
             s[0].placeTagetBlock = s[0].handTagetBlock = {0, 0};
         },
         "step 1: the placement completes no line"},
        {"last shape does not turn", [](auto& s) { s[3].blockSpawner = 9; },
         "step 4: the turn step's shape does not turn"},
        // The upright four is the turned form: dealt as it is, no turn is needed.
        {"last step needs no turn", [](auto& s) { s[3].blockSpawner = 6; },
         "step 4: the turn step can be done without"},
        {"shape too big for the gap", [](auto& s) { s[0].blockSpawner = 3; },
         "step 1: the shape does not fit at the target"},
    };
    for (const Case& c : cases) {
        std::vector<HelpNewStep> steps = good;
        c.breakIt(steps);
        std::string why = TutorialSteps::Check(steps, Shapes(), 8, 8);
        EXPECT_EQ(why.rfind(c.expected, 0), 0u) << c.fault << ": got \"" << why << "\"";
    }
}

// A step after the turn step: row 1 with a gap of two at its end, for the pair.
HelpNewStep FifthStep() {
    HelpNewStep step;
    step.blockSpawner = 1;
    step.placeTagetBlock = step.handTagetBlock = {1, 6};
    step.items = {{{1, 0}, 3}, {{1, 3}, 3}};
    return step;
}

TEST(TutorialSteps, AStepAfterTheTurnStepKeepsTheRules) {
    std::vector<HelpNewStep> steps = TutorialSteps::Load();
    steps.push_back(FifthStep());
    EXPECT_EQ(TutorialSteps::Check(steps, Shapes(), 8, 8), "");
}

TEST(TutorialSteps, DealtShapeThatFitsNowhereIsRefused) {
    // Only the diagonal of a 3 x 3 board is free: a pair fits nowhere, so the tray check
    // would stall on it.
    HelpNewStep step;
    step.blockSpawner = 1;
    step.placeTagetBlock = step.handTagetBlock = {0, 0};
    step.items = {{{0, 1}, 1}, {{1, 0}, 0}, {{1, 2}, 0}, {{2, 0}, 1}};
    HelpNewStep turn = step;
    turn.turn = true;
    std::string why = TutorialSteps::Check({step, step, step, turn}, Shapes(), 3, 3);
    EXPECT_EQ(why, "step 1: the dealt shape fits nowhere");
}

TEST(TutorialSteps, ParseReadsStepsAndRefusesMalformedText) {
    auto steps = TutorialSteps::Parse(
        R"({"steps": [{"shape": 4, "target": [3, 5], "turn": true, "pattern": [{"at": [0, 5], "shape": 2}]}]})");
    ASSERT_TRUE(steps);
    ASSERT_EQ(steps->size(), 1u);
    const HelpNewStep& s = steps->front();
    EXPECT_EQ(s.blockSpawner, 4);
    EXPECT_EQ(s.placeTagetBlock, (BoardCoord{3, 5}));
    EXPECT_EQ(s.handTagetBlock, (BoardCoord{3, 5}));  // the hand aims at the target by default
    EXPECT_TRUE(s.turn);
    ASSERT_EQ(s.items.size(), 1u);
    EXPECT_EQ(s.items[0].vector, (BoardCoord{0, 5}));
    EXPECT_EQ(s.items[0].shape, 2);

    for (const char* bad :
         {"", "[]", R"({"steps": 3})", R"({"steps": [{"shape": 1}]})",
          R"({"steps": [{"shape": 1, "target": [1]}]})", R"({"steps": [{"shape": "one", "target": [1, 2]}]})",
          R"({"steps": [{"shape": 1, "target": [1, 2], "pattern": [{"shape": 0}]}]})"}) {
        std::string why;
        EXPECT_FALSE(TutorialSteps::Parse(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

}  // namespace
