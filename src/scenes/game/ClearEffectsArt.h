// Art and layout of the clear effects: each board cell's burst, the praise banners over
// the board with their dimming layer, and the two floating-score templates.
#pragma once

#include "platform/core/Math.h"

namespace tl {
class GameObject;
class Transform;
}  // namespace tl
class Block;
class GamePlay;
class ScoreManager;

// Gives a board cell its burst object (inactive until the cell clears) and plays it
// from the cell's clear sweep. Cells are pooled, so this runs once per cell object.
void AddCellBurst(tl::GameObject* cell, Block* block);

struct ClearEffectsParts {
    tl::Transform* banners = nullptr;  // the banners' holder, for the layout to centre on the board
};
// Builds the effect layer of a game-play object: the praise banners (given to play)
// and the floating-score templates (given to score), which stay inside `board`.
ClearEffectsParts BuildClearEffects(tl::Transform* root, tl::Transform* board, GamePlay* play,
                                    ScoreManager* score);
