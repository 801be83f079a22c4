/*
 * Pins the arithmetic of the puzzle rules (cell positions, points, count-up values), the order of
 * the shape bag and the checks made when the shape table is parsed. Random draws come in as a
 * callback that takes a size n and returns an index below n, so a test decides the draw itself.
 * Debug bag 7 keeps its list between calls, and the shipped table is read from the test resources
 * once their root is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "platform/core/Resources.h"
#include "puzzle/rules/PuzzleRules.h"
#include "puzzle/tray/ShapeTable.h"

TEST(BoardLayout, EightByEightDefaultCells) {
    // Cells sit 56 + 5 = 61 apart, so the outer centres span 7 * 61 = 427. Halving that in
    // integers drops the .5: the start is -213 and the far column is -213 + 427 = 214. The first
    // index is the row, and y falls as it grows.
    BoardLayout l = BoardLayout::Compute(8, 8, 56, 56, 5, 1.0f);
    EXPECT_EQ(l.startPosx, -213);
    EXPECT_EQ(l.startPosy, 213);
    EXPECT_EQ(l.CellPosition(0, 7), (tl::Vector2{214, 213}));
    EXPECT_EQ(l.CellPosition(7, 0), (tl::Vector2{-213, -214}));
}

TEST(BoardLayout, BlockSizeTruncatesCellSize) {
    BoardLayout l = BoardLayout::Compute(3, 5, 56, 56, 5, 1.3f);
    EXPECT_EQ(l.blockWidth, 72);  // 72.8 truncated
    // The gap of 5 is not scaled, so the pitch is 72 + 5 = 77. The x start counts the steps
    // between 5 columns, the y start those between 3 rows.
    EXPECT_EQ(l.startPosx, -(4 * 77) / 2);
    EXPECT_EQ(l.startPosy, (2 * 77) / 2);
}

TEST(Scoring, PlacementPointsOfTheRules) {
    struct Case {
        int blocks, lines, points;
    };
    // Points are 10 per block plus a line bonus: 3 blocks with 2 lines give 30 + 300 = 330. The
    // bonus runs 100, 300, 600, 1000, 1500, and a sixth line adds only 300 more, for 1800.
    for (Case c :
         {Case{4, 0, 40}, {3, 1, 130}, {3, 2, 330}, {3, 3, 630}, {4, 4, 1040}, {5, 5, 1550}, {6, 6, 1860}})
        EXPECT_EQ(PuzzleRules::PlacementPoints(c.blocks, c.lines), c.points)
            << c.blocks << " blocks " << c.lines;
}

TEST(Scoring, CountUpShowsTenthsThenTheExactValue) {
    auto up = PuzzleRules::CountUpValues(120, 250);
    // The step is (250 - 120) / 10 = 13, so the ninth value is 120 + 9 * 13 = 237 and the tenth is
    // set to the target itself.
    EXPECT_EQ(up[0], 133);
    EXPECT_EQ(up[1], 146);
    EXPECT_EQ(up[8], 237);
    EXPECT_EQ(up[9], 250);
    auto small = PuzzleRules::CountUpValues(40, 45);  // step 0: the old value nine times
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(small[i], 40);
    EXPECT_EQ(small[9], 45);
}

TEST(ShapeBag, WeightsTimesPoolCountInListOrder) {
    auto bag = ShapeBag::Weighted({{5, 1}, {9, 3}}, 1);
    EXPECT_EQ(bag, (std::vector<int>{5, 9, 9, 9}));
    // Two pools double the content: 2 * (1 + 3) = 8 entries.
    EXPECT_EQ(ShapeBag::Weighted({{5, 1}, {9, 3}}, 2).size(), 8u);
}

TEST(ShapeBag, ShuffleSwapsFromTheBackAndKeepsTheContent) {
    std::vector<int> bag{0, 1, 2, 3};
    // k always 0: swap(0,3), swap(0,2), swap(0,1) -> 1 2 3 0... computed by hand:
    // [0,1,2,3] -> [3,1,2,0] -> [2,1,3,0] -> [1,2,3,0]
    ShapeBag::Shuffle(bag, [](int) { return 0; });
    EXPECT_EQ(bag, (std::vector<int>{1, 2, 3, 0}));
    std::vector<int> seen;
    // Returning n - 1 swaps an element with itself, so this pass only records the sizes asked for.
    // No draw is made for the last single element.
    ShapeBag::Shuffle(bag, [&](int n) {
        seen.push_back(n);
        return n - 1;
    });
    EXPECT_EQ(seen, (std::vector<int>{4, 3, 2}));  // ranges shrink from the full length
    std::sort(bag.begin(), bag.end());
    EXPECT_EQ(bag, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ShapeBag, SavedTrayOverwritesTheFront) {
    std::vector<int> bag{1, 2, 3, 4, 5};
    // The -1 is copied like the other entries, so a saved entry keeps its place in the tray.
    ShapeBag::RestoreSaved(bag, {5, -1, 9});
    EXPECT_EQ(bag, (std::vector<int>{5, -1, 9, 4, 5}));
}

TEST(ShapeBag, DebugBags) {
    auto never = [](int) -> int {
        ADD_FAILURE() << "fixed bags draw nothing";
        return 0;
    };
    EXPECT_EQ(*ShapeBag::DebugBag(1, never), (std::vector<int>{18, 7, 14, 11, 4, 5, 8, 10, 13}));
    EXPECT_EQ(ShapeBag::DebugBag(5, never)->size(), 21u);
    EXPECT_FALSE(ShapeBag::DebugBag(0, never));
    EXPECT_FALSE(ShapeBag::DebugBag(8, never));
    int next = 0;
    // The running counter modulo n stays inside whatever range is asked for and makes the draws
    // repeatable.
    auto seven = *ShapeBag::DebugBag(7, [&](int n) { return next++ % n; });
    ASSERT_EQ(seven.size(), 100u);
    EXPECT_TRUE(std::all_of(seven.begin(), seven.end(), [](int id) { return id >= 0 && id <= 18; }));
    // Drawn once per run: a second request gives the same list without drawing.
    EXPECT_EQ(*ShapeBag::DebugBag(7, never), seven);
}

TEST(ShapeTable, TheShippedSetIsConsistent) {
    tl::Resources::SetRoot(TL_TEST_RESOURCES);
    auto text = tl::Resources::LoadText("data/shapes.json");
    ASSERT_TRUE(text);
    std::string why;
    auto table = ShapeTable::Parse(*text, &why);
    ASSERT_TRUE(table) << why;
    ASSERT_EQ(table->shapes().size(), 19u);
    std::map<std::string, std::string> colourOfFigure;
    for (const ShapeDef& s : table->shapes()) {
        // A chain is a cycle of one figure, each link a quarter turn clockwise of the same blocks count.
        if (s.next >= 0) {
            const ShapeDef* n = table->Find(s.next);
            ASSERT_TRUE(n);
            EXPECT_EQ(n->figure, s.figure);
            EXPECT_EQ(n->blocks.size(), s.blocks.size());
            int steps = 0;
            // Follows the links until they return to the starting shape. The limit of 8 ends the
            // walk when a chain loops without passing through that shape, and the check in the
            // body stops at a chain's open end before its missing link is looked up.
            for (const ShapeDef* k = n; k->id != s.id && steps < 8; k = table->Find(k->next), ++steps)
                ASSERT_GE(k->next, 0);
            EXPECT_LT(steps, 8);
        }
        EXPECT_FALSE(s.art.empty());
    }
    EXPECT_EQ(table->Find(10)->blocks.size(), 9u);
    EXPECT_EQ(table->Find(14)->blocks.front(), (BlockOffset{0, 1}));  // the anchor is the first listed block
    EXPECT_EQ(table->Find(9)->weight, 3);
}

TEST(ShapeTable, RejectsBrokenData) {
    EXPECT_FALSE(ShapeTable::Parse("not json"));
    // The link names shape 4, which is not in the list.
    EXPECT_FALSE(ShapeTable::Parse(
        R"({"figures":{"a":{}},"shapes":[{"id":0,"figure":"a","blocks":[[0,0]],"next":4}]})"));
    // The shape uses a figure that is not defined.
    EXPECT_FALSE(
        ShapeTable::Parse(R"({"figures":{"a":{}},"shapes":[{"id":0,"figure":"b","blocks":[[0,0]]}]})"));
    // A shape without blocks is refused, as it would have no first block to serve as anchor.
    EXPECT_FALSE(ShapeTable::Parse(R"({"figures":{"a":{}},"shapes":[{"id":0,"figure":"a","blocks":[]}]})"));
}

TEST(Scoring, PointsSaturateInsteadOfWrapping) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int a, b, sum;
    };
    // Sums past the largest int stay there and negative sums become 0. The last pair adds up to
    // -4000000000, which does not fit an int, so the sum needs a wider type before it is limited.
    for (Case c : {Case{120, 30, 150},
                   {kMax - 100, 100, kMax},
                   {kMax - 100, 150, kMax},
                   {kMax, kMax, kMax},
                   {kMax, 1, kMax},
                   {0, -5, 0},
                   {-2000000000, -2000000000, 0}})
        EXPECT_EQ(PuzzleRules::AddPoints(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(PuzzleRules::ClampPoints(-1), 0);
    // This value is 2 to the power 32, whose low 32 bits are zero. Narrowing it to an int before
    // the comparison would give 0 points instead of the maximum.
    EXPECT_EQ(PuzzleRules::ClampPoints(4294967296LL), kMax);
    EXPECT_EQ(PuzzleRules::PlacementPoints(kMax, 3), kMax);
    EXPECT_EQ(PuzzleRules::LineBonus(kMax), kMax);
}

TEST(Scoring, CountUpBetweenFarApartValuesStaysBetweenThem) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // From the smallest to the largest int the distance itself overflows an int, so the step has
    // to be worked out in a wider type.
    for (auto [last, current] : {std::pair{kMin, kMax}, {kMax, kMin}, {0, kMax}, {kMax - 150, kMax}}) {
        auto up = PuzzleRules::CountUpValues(last, current);
        for (int i = 0; i < 9; ++i) {
            EXPECT_GE(up[i], std::min(last, current)) << last << " to " << current << " at " << i;
            EXPECT_LE(up[i], std::max(last, current)) << last << " to " << current << " at " << i;
            if (i > 0) {
                // This needs a step other than zero when counting up; the closest pair here is 150
                // apart, which gives a step of 15.
                EXPECT_EQ(up[i] > up[i - 1], current > last) << "moves one way, at " << i;
            }
        }
        EXPECT_EQ(up[9], current);
    }
}
