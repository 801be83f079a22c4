/*
 * Maps game modes to the features they switch on and does the arithmetic for the time bar and bomb
 * timing, keeping no state.
 */
#include "puzzle/rules/ModeRules.h"

#include <algorithm>

namespace ModeRules {

bool HasTimer(GameMode mode) {
    return mode == GameMode::TIMED || mode == GameMode::CHALLENGE;
}

bool HasBombs(GameMode mode) {
    return mode == GameMode::BLAST || mode == GameMode::CHALLENGE;
}

bool RefillsSlotBySlot(GameMode mode) {
    return HasBombs(mode);
}

bool UsesPlusList(GameMode mode) {
    return mode == GameMode::ADVANCE || mode == GameMode::CHALLENGE;
}

float AddSeconds(float remaining, float seconds, int max) {
    // A negative max is raised to 0, because std::clamp needs its lower bound not to exceed the
    // upper.
    return std::clamp(remaining + seconds, 0.0f, float(std::max(max, 0)));
}

bool PlacesBombAt(int m) {
    // Move 0 passes the % 5 test below, so only negative counts are refused here.
    if (m < 0) return false;
    if (m <= 10) return m % 5 == 0;
    if (m <= 30) return m % 4 == 2;
    if (m <= 48) return (m - 30) % 3 == 0;
    return m % 2 == 0;
}

bool IsBombRow(int filledCells, int emptyCells) {
    return filledCells >= 1 && emptyCells > 1;
}

}  // namespace ModeRules
