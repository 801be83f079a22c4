// The rules of the timed and bomb modes that need no scene: what each mode turns on, the
// time bar's bounds, when a bomb is placed and which rows may take one.
#pragma once

#include "puzzle/play/GameController.h"

namespace ModeRules {

inline constexpr int kMaxSeconds = 60;       // a full time bar
inline constexpr float kTick = 0.1f;         // the bar counts down in steps of this
inline constexpr int kSecondsPerLine = 5;    // each cleared line gives time back
inline constexpr int kTimeOverRescue = 30;   // a rescue after the time ran out
inline constexpr int kBombStartCounter = 9;  // board checks a new bomb lasts

bool HasTimer(GameMode mode);           // TIMED, CHALLENGE
bool HasBombs(GameMode mode);           // BLAST, CHALLENGE
bool RefillsSlotBySlot(GameMode mode);  // BLAST, CHALLENGE
bool UsesPlusList(GameMode mode);       // ADVANCE, CHALLENGE

// Seconds left after adding `seconds` (negative takes away): never above `max`, never below 0.
float AddSeconds(float remaining, float seconds, int max = kMaxSeconds);
// Whether the bomb cycle after `moveCount` placements places a new bomb: every 5th move up to
// 10, then moves 14, 18 ... 30, every 3rd move up to 48, then every even move.
bool PlacesBombAt(int moveCount);
// A row may take a bomb when it has at least one filled cell and more than one empty cell.
bool IsBombRow(int filledCells, int emptyCells);

}  // namespace ModeRules
