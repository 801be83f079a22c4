// The first-play tutorial's part of the game-play template: the overlay, the three hands
// and the rotation-button highlight, and the steps of resources/data/tutorial.json.
#pragma once

namespace tl {
class CanvasGroup;
class GameObject;
class Transform;
}  // namespace tl
class HelpNewControl;

// Builds the tutorial's objects into the play area (the overlay goes below the board and
// the tray, so those stay bright while the rest of the screen dims) and wires `help`:
// its steps, the slot it deals into and the rotation button it lifts in the last step
// (may be null).
struct TutorialParts {
    tl::Transform* overlay = nullptr;     // the dimming overlay
    tl::CanvasGroup* hands = nullptr;     // the hands' layer
    tl::Transform* buttonRing = nullptr;  // the ring placed on the rotation button
    tl::Transform* buttonHand = nullptr;  // the hand pointing at it
};
TutorialParts BuildTutorial(HelpNewControl* help, tl::Transform* playArea, tl::Transform* shapeSlot,
                            tl::GameObject* rotationButton);
