// The rules of a move as tables: cells a shape fills, lines that completes, the cost of a
// placement, the rescue band and the fit check over turned forms and the hold slot.
#include <gtest/gtest.h>

#include "puzzle/rules/BoardRules.h"

namespace {

using namespace BoardRules;

// Blocks are (row, column) offsets, and in these three shapes the anchor is the entry listed
// first. The target cell takes the anchor, and the other blocks keep their distance from it.
const Blocks kPair{{0, 0}, {0, 1}};
const Blocks kCorner{{0, 1}, {1, 0}, {1, 1}};  // anchor (0,1): the cell under it takes that block
const Blocks kSquare{{0, 0}, {0, 1}, {1, 0}, {1, 1}};

// CellsFilled either returns a cell for each block, in block order, or an empty list. One blocked
// or outside cell refuses the whole shape, so there is no partial result to handle.
TEST(BoardRules, CellsFilledOffsetsFromTheAnchor) {
    // '#' marks a filled cell, here only (1,2). A pair at (1,1) hits it with its second block, and
    // a pair at (1,2) with the anchor itself.
    const Grid g = Grid::FromRows({"....", "..#.", "....", "...."});
    struct Case {
        const char* what;
        // A reference is enough because the shapes are namespace constants that outlive the table.
        const Blocks& blocks;
        Cell at;
        std::vector<Cell> cells;
    } cases[] = {
        {"pair on free cells", kPair, {0, 0}, {{0, 0}, {0, 1}}},
        {"pair off the right edge", kPair, {0, 3}, {}},
        {"pair onto a filled cell", kPair, {1, 1}, {}},
        {"anchor on a filled cell", kPair, {1, 2}, {}},
        {"corner hangs left of its anchor", kCorner, {2, 1}, {{2, 1}, {3, 0}, {3, 1}}},
        {"corner off the left edge", kCorner, {0, 0}, {}},
        {"anchor outside the board", kPair, {-1, 0}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellsFilled(g, c.blocks, c.at), c.cells) << c.what;
    EXPECT_TRUE(FitsAnywhere(g, kSquare));
    // Four cells are free here, but no two of them are side by side in a row, so counting free
    // cells would not answer the question.
    EXPECT_FALSE(FitsAnywhere(Grid::FromRows({"#.#", ".#.", "#.#"}), kPair));
}

// The grid is the state before the move and the cells are the ones being added. In "a row", row 0
// already holds columns 0 and 1, so adding 2 and 3 completes it, while adding 2 alone does not.
TEST(BoardRules, CompletedLinesRunThroughTheNewCells) {
    struct Case {
        const char* what;
        Grid grid;
        std::vector<Cell> cells;
        // Rows come first, then columns: {{0}, {3}} means row 0 and column 3. Order within each
        // list matters to the comparison, so {2, 1} would not match {1, 2}.
        Lines lines;
    } cases[] = {
        {"nothing completes", Grid::FromRows({"##..", "....", "....", "...."}), {{0, 2}}, {}},
        {"a row", Grid::FromRows({"##..", "....", "....", "...."}), {{0, 2}, {0, 3}}, {{0}, {}}},
        {"a row and a column through one cell",
         Grid::FromRows({"###.", "...#", "...#", "...#"}),
         {{0, 3}},
         {{0}, {3}}},
        {"two rows, in the order the cells name them",
         Grid::FromRows({"....", "###.", "###.", "...."}),
         {{2, 3}, {1, 3}},
         {{2, 1}, {}}},
        // A line full before the placement but not through its cells is not this move's.
        {"an old full row elsewhere", Grid::FromRows({"####", "....", "....", "...."}), {{3, 0}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompletedLines(c.grid, c.cells), c.lines) << c.what;
}

TEST(BoardRules, PlacementCostAndRescueBand) {
    EXPECT_EQ(PlacementCost(5, 5, true), 0);    // as dealt
    EXPECT_EQ(PlacementCost(5, 6, true), 1);    // turned
    EXPECT_EQ(PlacementCost(-1, 6, false), 0);  // not from a slot
    // The band is four lines starting at size / 2 - 2: 8 and 9 both start at 2, and 10 starts at
    // 3.
    EXPECT_EQ(RescueLines(8), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(RescueLines(9), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(RescueLines(10), (std::vector<int>{3, 4, 5, 6}));
    // For size 3 the same sum starts at -1, giving -1 to 2, and cutting off what lies outside the
    // board leaves 0 to 2.
    EXPECT_EQ(RescueLines(3), (std::vector<int>{0, 1, 2}));  // a small board keeps what exists
}

// The verdict covers the whole tray while canAction is per shape. In these rows a shape can act if
// it fits, if turning is on or if the hold slot is empty, so even a stuck shape gets true when
// turning is on.
TEST(BoardRules, FitCheckOverTurnedFormsAndTheHoldSlot) {
    const ShapeFit fits{true, false}, turnedOnly{false, true}, stuck{false, false};
    struct Case {
        const char* what;
        std::vector<ShapeFit> shapes;
        bool canTurn, holdEmpty;
        // HoldHint is expected only for a single stuck shape with the hold slot empty. With two
        // stuck shapes the verdict is NothingFits, although canAction stays true for both.
        Verdict verdict;
        std::vector<bool> canAction;
    } cases[] = {
        {"one shape fits", {stuck, fits}, false, false, Verdict::Playable, {false, true}},
        {"fits only turned, turning on", {stuck, turnedOnly}, true, false, Verdict::Playable, {true, true}},
        {"fits only turned, turning off",
         {stuck, turnedOnly},
         false,
         false,
         Verdict::NothingFits,
         {false, false}},
        {"one stuck shape, hold empty", {stuck}, false, true, Verdict::HoldHint, {true}},
        {"two stuck shapes, hold empty", {stuck, stuck}, false, true, Verdict::NothingFits, {true, true}},
        {"one stuck shape, hold full", {stuck}, false, false, Verdict::NothingFits, {false}},
        {"no shapes", {}, false, true, Verdict::Playable, {}},
    };
    for (const Case& c : cases) {
        FitCheck check = CheckFit(c.shapes, c.canTurn, c.holdEmpty);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.canAction, c.canAction) << c.what;
        // This has to be fatal, since the loop below indexes canPlace by the size of shapes.
        ASSERT_EQ(check.canPlace.size(), c.shapes.size()) << c.what;
        // canPlace reports the form as it lies now, so a shape that fits only when turned still
        // gets false, even with turning on.
        for (size_t i = 0; i < c.shapes.size(); ++i)
            EXPECT_EQ(check.canPlace[i], c.shapes[i].fits) << c.what;
    }
}

}  // namespace
