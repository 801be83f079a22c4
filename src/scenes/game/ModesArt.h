// The art of the timed and bomb modes on the game-play template: the time bar between the
// board and the tray, and each cell's bomb counter.
#pragma once

namespace tl {
class GameObject;
class Transform;
}  // namespace tl
class Block;
class GamePlay;

// The bar in the play area's units, `y` its centre; hidden until a timed game shows it.
void BuildTimerBar(tl::Transform* playArea, GamePlay* play, float y, float width);
// The counter label over a cell's piece (hidden unless the cell holds a bomb).
void AddBombCounter(tl::GameObject* cell, Block* block, float cellSize);
