// Script commands and dump fields of the puzzle's features, for the headless runner and the
// end-to-end tests (docs/testing.md). Each feature registers its own beside its code; the
// scene calls RegisterPuzzleHooks once.
#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/script/ScriptRunner.h"

class GamePlay;
class ShapeInfo;

void RegisterPuzzleHooks();

namespace PuzzleHooks {

void RegisterPlay();
void RegisterRotation();
void RegisterHold();
void RegisterTutorial();
void RegisterRescue();
void RegisterModes();

// The running game's controller, or null.
GamePlay* Play();
// The shape in tray slot "0", "1", "2" or in "hold", or null.
ShapeInfo* SlotShape(GamePlay* play, const std::string& slot);
// Where a finger presses to pick the shape (window pixels).
tl::Vector2 PressPixel(ShapeInfo* shape);
// A finger pressing at `from`, moving in `frames` steps to `to` (window pixels), releasing there.
constexpr int kDragFrames = 12;
tl::script::CommandResult FingerDrag(tl::Vector2 from, tl::Vector2 to, int frames = kDragFrames);
// A finger dragging the shape of tray slot `slot` onto the hold slot.
tl::script::CommandResult Park(int slot);

}  // namespace PuzzleHooks
