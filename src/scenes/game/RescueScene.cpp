/*
 * Lays out the second-chance popup and connects it to PopupRescue. The time and score numbers and
 * the close button are handed over through fields, and presses come back through OnClick_Rescue
 * and OnClick_Close. The close button starts hidden, so until it is switched on the rescue button
 * is the only one on the card.
 */
#include "scenes/game/RescueScene.h"

#include <string>

#include "platform/core/Scene.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/rescue/PopupRescue.h"
#include "scenes/game/GameSceneArt.h"
#include "services/AdsControl.h"
#include "sound/GameSounds.h"
#include "ui/ButtonAnim.h"
#include "ui/LocalizedText.h"
#include "ui/MenuAnim.h"
#include "ui/UiBuild.h"

using namespace UiBuild;

namespace {

// Takes any function, so each caller has to guard against a destroyed popup itself, as both
// listeners below do with their Ref.
tl::Button* MakeButton(tl::Image* img, std::function<void()> onClick) {
    img->SetRaycastTarget(true);
    auto* button = img->gameObject()->AddComponent<tl::Button>();
    button->SetTargetGraphic(img);
    button->onClick.AddListener(std::move(onClick));
    return button;
}

}  // namespace

PopupRescue* BuildRescuePopup(tl::Transform* parent, AdsControl* ads) {
    auto [root, card] = MakePopup("PopupRescue", parent, {860, 1040});

    auto* pop = root->AddComponent<PopupRescue>();
    pop->adsControl = ads;
    pop->clipClock = GameSounds::Get("tick");
    tl::Ref<PopupRescue> ref(pop);

    Localize(PopupTitle(card, "", 68, kGold, kBandInset, kCloseRoom), "txt-second-chance");
    Picture("Clock", card, "art/popup/clock_ring.svg", {0, 170}, {300, 300});
    // The number shares the ring's centre and is created after it, so it is drawn inside the ring
    // and on top.
    pop->txtTime =
        MakeNumberFont("Time", card, {0, 170}, 150, DigitStyle::White, NumberFont::Alignment::Center);
    Localize(Label("ScoreLabel", card, {0, -40}, {600, 70}, "", 52, kSoftWhite), "txt-score");
    pop->txtScore =
        MakeNumberFont("Score", card, {0, -130}, 96, DigitStyle::Gold, NumberFont::Alignment::Center);

    tl::Image* rescue = Picture("RescueButton", card, "art/popup/button_green.svg", {0, -340}, {560, 170});
    MakeButton(rescue, [ref] {
        if (ref) ref->OnClick_Rescue();
    });
    // The effect goes on the button's object, so the icon and caption, its children, move with it.
    AddHeartBeat(rescue->gameObject(), {1.08f, 0.97f}, 0.6f, 0.9f);
    MirrorForRtl(
        Picture("Icon", rescue->transform(), "art/popup/icon_video.svg", {-170, 8}, {96, 96})->gameObject());
    MirrorForRtl(
        Localize(Label("Caption", rescue->transform(), {50, 8}, {380, 120}, "", 70, tl::Color::white()),
                 "txt-rescue")
            ->gameObject());

    tl::Image* close = PopupClose("RescueClose", card);
    MakeButton(close, [ref] {
        if (ref) ref->OnClick_Close();
    });
    // The popup gets the whole object and not just the Button, so switching it on brings back
    // picture and press together.
    pop->btnClose = close->gameObject();
    close->gameObject()->SetActive(false);
    return pop;
}
