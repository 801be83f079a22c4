#include "scenes/game/TutorialLayout.h"

#include <string>

#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "puzzle/tutorial/HelpNewControl.h"
#include "puzzle/tutorial/TutorialSteps.h"
#include "ui/UiBuild.h"

using namespace tl;

namespace {

// Sizes in the play area's units (the board's cell is 56).
constexpr float kHandSize = 96;
constexpr float kRingSize = 100;
constexpr float kHighlightSize = 196;
// The fingertip of art/tutorial/hand.svg, as a pivot: the point the hand shows.
constexpr Vector2 kFingertip{46.0f / 128, 1 - 4.0f / 128};
// Above the lifted rotation button (HelpNewControl::kLiftedOrder), below the popups.
constexpr int kHandsOrder = HelpNewControl::kLiftedOrder + 1;

Image* Picture(const char* name, Transform* parent, const char* art, Vector2 size) {
    return UiBuild::Picture(name, parent, art, {0, 0}, size);
}

Image* Hand(const char* name, Transform* parent) {
    Image* hand = Picture(name, parent, "art/tutorial/hand.svg", {kHandSize, kHandSize});
    hand->transform()->SetPivot(kFingertip);
    return hand;
}

}  // namespace

TutorialParts BuildTutorial(HelpNewControl* help, Transform* playArea, Transform* shapeSlot,
                            GameObject* rotationButton) {
    TutorialParts parts;
    if (!help || !playArea) return parts;
    // The overlay takes every press, so the screen's buttons wait; a press on it still
    // reaches the game controller above it, which picks the tutorial's shape. The game-play
    // layout keeps it covering the screen.
    Image* overlay = Picture("TutorialOverlay", playArea, "art/tutorial/overlay.svg", {1400, 2400});
    overlay->SetRaycastTarget(true);
    overlay->transform()->SetAsFirstSibling();
    GameObject* panel = overlay->gameObject();

    GameObject* highlight = Picture("RotationHighlight", panel->transform(),
                                    "art/tutorial/button-highlight.svg", {kHighlightSize, kHighlightSize})
                                ->gameObject();
    highlight->SetActive(false);

    GameObject* hands = GameObject::Create("TutorialHands", panel->transform());
    Canvas* layer = hands->AddComponent<Canvas>();
    layer->SetOverrideSorting(true);
    layer->SetSortingOrder(kHandsOrder);
    parts.hands = hands->AddComponent<CanvasGroup>();
    parts.overlay = overlay->transform();

    Image* hand = Hand("Hand", hands->transform());

    GameObject* tap = GameObject::Create("HandTap", hands->transform());
    Picture("Ring", tap->transform(), "art/tutorial/tap-ring.svg", {kRingSize, kRingSize});
    Hand("Hand", tap->transform());
    tap->SetActive(false);

    GameObject* point = GameObject::Create("HandRotation", hands->transform());
    Hand("Hand", point->transform());
    point->SetActive(false);

    panel->SetActive(false);

    help->panelBlock = panel;
    help->imgHand = hand;
    help->shapeContainer = shapeSlot;
    parts.buttonRing = highlight->transform();
    parts.buttonHand = point->transform();
    help->rectBtnRotation = highlight;
    help->objHandClickBlock = tap;
    help->objHandBtnRotation = point;
    help->objBtnRotation = rotationButton;
    help->steps = TutorialSteps::Load();
    return parts;
}
