#include "scenes/game/EndGameScene.h"

#include <cmath>
#include <string>
#include <utility>

#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "rewards/PopupEndGame.h"
#include "rewards/PopupLeaderboardFake.h"
#include "scenes/game/GameSceneArt.h"
#include "services/AdsControl.h"
#include "sound/GameSounds.h"
#include "ui/NumberFont.h"
#include "ui/UiBuild.h"

using namespace tl;
using namespace UiBuild;

namespace {

Button* MakeButton(const char* name, Transform* parent, Vector2 pos, const std::string& caption) {
    Image* img = Picture(name, parent, "art/popup/button_green.svg", pos, {520, 170});
    img->SetRaycastTarget(true);
    Button* button = img->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(img);
    Picture("Icon", img->transform(), "art/popup/icon_replay.svg", {-170, 8}, {84, 84});
    Label("Caption", img->transform(), {45, 8}, {320, 120}, caption, 70, Color::white());
    return button;
}

}  // namespace

PopupEndGame* BuildEndGame(Transform* parent, GameManager* gm, AdsControl* /*ads*/) {
    PopupParts p = MakePopup("PopupEndGame", parent, {800, 1040});
    auto* pop = p.root->AddComponent<PopupEndGame>();
    pop->gameManager = gm;
    PopupTitle(p.card, "GAME OVER", 84, Color::white());
    // The turning rays stay on the card, under its title band.
    Transform* light = CardClip("LightClip", p.card, BandCentre(p.card) - kBandHeight / 2);
    Image* rays = Picture("Light", light, "art/popup/rays.svg", {0, 170}, {760, 760});
    pop->imgLight = rays->transform();
    Label("ScoreLabel", p.card, {0, 300}, {600, 70}, "SCORE", 52, kSoftWhite);
    pop->txtScore =
        MakeNumberFont("Score", p.card, {0, 170}, 170, DigitStyle::White, NumberFont::Alignment::Center);
    Label("BestLabel", p.card, {0, 10}, {600, 70}, "BEST", 52, kGold);
    pop->txtBestScore =
        MakeNumberFont("Best", p.card, {0, -90}, 110, DigitStyle::Gold, NumberFont::Alignment::Center);
    Button* replay = MakeButton("Replay", p.card, {0, -340}, "REPLAY");
    Ref<PopupEndGame> ref = pop;
    replay->onClick.AddListener([ref] {
        if (ref) ref->OnClick_Replay();
    });
    return pop;
}

PopupLeaderboardFake* BuildCelebration(Transform* parent, PopupEndGame* endGame) {
    // The crown part: a backdrop of its own, shown before the ranking card.
    GameObject* panel = Stretched("PanelBestScore", parent);
    panel->AddComponent<Image>()->SetColor(kDim);
    Image* burst = Picture("Burst", panel->transform(), "art/popup/rays.svg", {0, 120}, {1000, 1000});
    Image* crown = Picture("Crown", panel->transform(), "art/popup/crown.svg", {0, 160}, {4.8f, 3.6f});
    crown->transform()->SetLocalScale({0, 0, 1});
    Label("NewBest", panel->transform(), {0, -180}, {1000, 140}, "NEW BEST!", 110, kGold);
    for (int i = 0; i < 6; ++i) {
        float a = i * 60.0f * kDeg2Rad;
        Picture("Sparkle", burst->transform(), "art/popup/sparkle.svg",
                {std::cos(a) * 360.0f, std::sin(a) * 300.0f}, {70, 70});
    }
    panel->SetActive(false);

    // The crown rises 70 over the card's top edge; the title band sits under it.
    constexpr float kCrownReach = 70, kBandDown = 100;
    PopupParts p = MakePopup("PopupLeaderboardFake", parent, {800, 1240}, kCrownReach);
    auto* pop = p.root->AddComponent<PopupLeaderboardFake>();
    pop->popEndGame = endGame;
    pop->panelBestScore = panel;
    pop->effectBestScore = burst->gameObject();
    pop->effectVuongMien = crown->transform();
    pop->clipNewBestScore = GameSounds::Get("best");
    pop->effectClipBestScore = GameSounds::Get("praise3");
    Picture("Crown", p.card, "art/popup/crown.svg", {0, 620 + kCrownReach - 90}, {240, 180});
    PopupTitle(p.card, "NEW BEST SCORE", 72, kGold, kBandDown);
    pop->numberScore =
        MakeNumberFont("Score", p.card, {0, 315}, 140, DigitStyle::Gold, NumberFont::Alignment::Center);

    // Rows slide in from the right, seen only on the card; the player's row rests high, then
    // drops into place.
    constexpr float kRowWidth = 660;
    Transform* ranking = CardClip("Ranking", p.card, 255);
    auto row = [&](const char* name, const char* art, float y, Color text) {
        Image* bg = Picture(name, ranking, art, {1200, y}, {kRowWidth, 120});
        bg->SetType(Image::Type::Sliced);
        GameObject* go = bg->gameObject();
        NumberFont* rank = MakeNumberFont("Rank", go->transform(), {-kRowWidth / 2 + 90, 0}, 64,
                                          DigitStyle::White, NumberFont::Alignment::Center);
        Text* score = Label("Score", go->transform(), {kRowWidth / 2 - 180, 0}, {300, 100}, "0", 60, text);
        score->SetAlignment(TextAnchor::MiddleRight);
        return std::pair<GameObject*, std::pair<NumberFont*, Text*>>{go, {rank, score}};
    };
    const float firstY = 130, step = -135;
    auto you = row("PlayerYou", "art/popup/row_you.svg", firstY, Color::FromRGBA8(90, 45, 0));
    auto* playerYou = you.first->AddComponent<PlayerYou>();
    playerYou->numberRank = you.second.first;
    playerYou->txt_score = you.second.second;
    playerYou->startPoint = {1200, firstY + 60};
    playerYou->delayPoint = {0, firstY + 60};
    playerYou->endPoint = {0, firstY};
    pop->playerYou = playerYou;
    for (int i = 0; i < 3; ++i) {
        // The last guest ranks just below the player, so the guests stack upwards.
        float y = firstY + step * (3 - i);
        auto g = row("PlayerGuest", "art/popup/row_guest.svg", y, Color::white());
        auto* guest = g.first->AddComponent<PlayerGuest>();
        guest->numberRank = g.second.first;
        guest->txt_score = g.second.second;
        guest->startPoint = {1200, y};
        guest->endPoint = {0, y};
        pop->playerGuests.push_back(guest);
    }
    Button* ok = MakeButton("OK", p.card, {0, -460}, "OK");
    ok->transform()->Find("Icon")->gameObject()->SetActive(false);
    ok->transform()->Find("Caption")->SetAnchoredPosition({0, 8});
    Ref<PopupLeaderboardFake> ref = pop;
    ok->onClick.AddListener([ref] {
        if (ref) ref->OnClickOk();
    });
    return pop;
}
