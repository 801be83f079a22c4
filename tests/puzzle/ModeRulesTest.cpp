/*
 * Checks the mode switches, the seconds added to the timer, the moves that bring bombs and the
 * rows that may take one. The tests walk small tables of inputs and expected results through
 * static calls, so none depends on another.
 */
#include <gtest/gtest.h>

#include <vector>

#include "puzzle/rules/ModeRules.h"

TEST(ModeRules, WhatEachModeTurnsOn) {
    struct Case {
        GameMode mode;
        bool timer, bombs, slotBySlot, plus;
    };
    for (Case c : {Case{GameMode::CLASSIC, false, false, false, false},
                   {GameMode::TIMED, true, false, false, false},
                   {GameMode::BLAST, false, true, true, false},
                   {GameMode::ADVANCE, false, false, false, true},
                   {GameMode::CHALLENGE, true, true, true, true}}) {
        SCOPED_TRACE(GameModeName(c.mode));
        EXPECT_EQ(ModeRules::HasTimer(c.mode), c.timer);
        EXPECT_EQ(ModeRules::HasBombs(c.mode), c.bombs);
        EXPECT_EQ(ModeRules::RefillsSlotBySlot(c.mode), c.slotBySlot);
        EXPECT_EQ(ModeRules::UsesPlusList(c.mode), c.plus);
        EXPECT_EQ(GameModeFromName(GameModeName(c.mode)), c.mode);
    }
    // A name that matches no mode gives an empty result instead of falling back to a default mode.
    EXPECT_FALSE(GameModeFromName("timed"));
    EXPECT_FALSE(GameModeFromName(""));
}

TEST(ModeRules, AddedSecondsStayWithinTheBar) {
    struct Case {
        float left, add, expected;
    };
    // The sum is held between 0 and 60: 58 + 10 = 68 is cut to 60, and 2 - 5 = -3 is raised to 0.
    for (Case c : {Case{3, 10, 13}, {58, 10, 60}, {2, -5, 0}, {0, 30, 30}, {60, 5, 60}, {12.5f, 5, 17.5f}})
        EXPECT_FLOAT_EQ(ModeRules::AddSeconds(c.left, c.add), c.expected) << c.left << " + " << c.add;
}

TEST(ModeRules, BombsComeOnTheirMoves) {
    std::vector<int> placed;
    for (int m = 0; m <= 56; ++m)
        if (ModeRules::PlacesBombAt(m)) placed.push_back(m);
    // The gap between bombs shrinks as the game goes on: 5 moves up to move 10, 4 up to 30, 3 up
    // to 48, then 2.
    EXPECT_EQ(placed,
              (std::vector<int>{0, 5, 10, 14, 18, 22, 26, 30, 33, 36, 39, 42, 45, 48, 50, 52, 54, 56}));
}

TEST(ModeRules, ARowTakesABombWithAPieceAndTwoFreeCells) {
    struct Case {
        int filled, empty;
        bool row;
    };
    for (Case c :
         {Case{1, 1, false}, {1, 2, true}, {0, 8, false}, {6, 2, true}, {7, 1, false}, {8, 0, false}})
        EXPECT_EQ(ModeRules::IsBombRow(c.filled, c.empty), c.row)
            << c.filled << " filled " << c.empty << " empty";
}
