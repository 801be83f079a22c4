// The game-play template "TLM/GamePlay": the board, the tray of three slots, the hold
// slot, the score header and the controller components, plus the cell template
// "TLM/Cell" and one "TLM/Shape/<id>" per kind of resources/data/shapes.json.
#pragma once

// Registers the templates (idempotent).
void RegisterGamePlayTemplate();

// Collision layers of the play area.
inline constexpr int kLayerCells = 8;
inline constexpr int kLayerHold = 9;
inline constexpr int kLayerShapes = 10;
