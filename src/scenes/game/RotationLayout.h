// The rotation feature's and the hold slot's part of the game-play template: the rotation
// button with its mode rings, the stock counter and its floating markers, a badge on every
// slot, the hold slot's highlighted frame, the offer popup and the hold-slot hint's hand.
#pragma once

#include "platform/core/Math.h"

namespace tl {
class CanvasGroup;
class GameObject;
class Transform;
}  // namespace tl
class HelpSaveBlock;
class ShapeParent;
class ShapeRotationControl;

struct RotationParts {
    tl::GameObject* button = nullptr;  // the rotation button (the tutorial lifts it)
    tl::Transform* counter = nullptr;  // the stock counter beside it
    tl::CanvasGroup* hand = nullptr;   // the hold-slot hint's hand
};

// Builds into `root` (the game-play object, layout units), whose "PlayArea" holds "Tray"
// (the slots of rotation->shapeParents) and "HoldArea" (with "HoldFrame"), and wires
// `rotation`, `helpSave` and the hold slot's `holdParent`; the button goes at `buttonAt` in
// the play area. Call it after the tray and the hold slot exist; the popup and the hand it
// adds draw above everything built before.
RotationParts BuildRotationParts(tl::Transform* root, ShapeRotationControl* rotation, HelpSaveBlock* helpSave,
                                 ShapeParent* holdParent, tl::Vector2 buttonAt);
