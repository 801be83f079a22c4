/*
 * Builds the end-of-game popups as object trees and hands each popup's component the parts it will
 * drive. BuildEndGame makes the card first, then two booster popups that point back to it, then a
 * plain fallback screen that is reached only through GamePlay::fallbackEndGame. BuildCelebration
 * takes the finished card and links the two both ways, so it runs after BuildEndGame. The click
 * lambdas hold a Ref to their popup and test it, so a press that arrives after the popup is gone
 * does nothing.
 */
#include "scenes/game/EndGameScene.h"

#include <cmath>
#include <string>
#include <utility>

#include "flow/GameManager.h"
#include "platform/core/AnimationCurve.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/play/GamePlay.h"
#include "rewards/GameOver.h"
#include "rewards/PopupDoubleScoreBooster.h"
#include "rewards/PopupEndGame.h"
#include "rewards/PopupLeaderboardFake.h"
#include "rewards/PopupTutorialDoubleScore.h"
#include "scenes/game/GameSceneArt.h"
#include "services/AdsControl.h"
#include "sound/GameSounds.h"
#include "ui/ButtonAnim.h"
#include "ui/LocalizedText.h"
#include "ui/NumberFont.h"
#include "ui/UiBuild.h"

using namespace tl;
using namespace UiBuild;

namespace {

// A 520 by 170 green button with the replay icon left of its caption; the picture is both the
// button's face and the area that takes touches. The celebration's OK button looks up the children
// by the names Icon and Caption, so those names have to stay.
Button* MakeButton(const char* name, Transform* parent, Vector2 pos, const std::string& caption) {
    Image* img = Picture(name, parent, "art/popup/button_green.svg", pos, {520, 170});
    img->SetRaycastTarget(true);
    Button* button = img->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(img);
    MirrorForRtl(
        Picture("Icon", img->transform(), "art/popup/icon_replay.svg", {-170, 8}, {84, 84})->gameObject());
    MirrorForRtl(
        Localize(Label("Caption", img->transform(), {45, 8}, {320, 120}, "", 70, Color::white()), caption)
            ->gameObject());
    return button;
}

// The card's layout, in its own units from its centre.
constexpr float kCardW = 860, kCardH = 1440;
// Heights are measured upwards from the card's centre, so a card 1440 high ends at -720. The round
// buttons' captions end at -265 - 130 - 30 = -425, above the replay button's top at -545 + 85 =
// -460; its bottom at -630 leaves 90 to the card's edge.
constexpr float kRowY = -265, kReplayY = -545, kRoundSize = 190;
constexpr Color kDoubledPink = Color::FromRGBA8(255, 143, 210);
constexpr Color kBadgeText = Color::FromRGBA8(90, 45, 0);

// A square button of the card's row: its face, an icon and a caption under it.
Button* RoundButton(const char* name, Transform* parent, const char* face, const char* icon,
                    const std::string& caption) {
    // Each round button starts at the row's centre, so they lie on top of one another until the
    // row is laid out.
    Image* img = Picture(name, parent, face, {0, 0}, {kRoundSize, kRoundSize});
    img->SetRaycastTarget(true);
    Button* button = img->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(img);
    // The test reads the first character, so a button without an icon needs an empty path; a null
    // pointer would crash here.
    if (*icon) Picture("Icon", img->transform(), icon, {0, 8}, {110, 110});
    Localize(Label("Caption", img->transform(), {0, -130}, {kRoundSize + 60, 60}, "", 42, kSoftWhite),
             caption);
    return button;
}

// A pill button of the small popups: an icon left of its caption.
Button* Pill(const char* name, Transform* parent, Vector2 pos, const char* face, const char* icon,
             const std::string& caption) {
    Image* img = Picture(name, parent, face, pos, {560, 170});
    img->SetRaycastTarget(true);
    Button* button = img->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(img);
    // Without an icon the caption stays centred on the pill; with one it moves 45 to the right to
    // make room for the icon at -185.
    float x = 0;
    if (*icon) {
        MirrorForRtl(Picture("Icon", img->transform(), icon, {-185, 8}, {88, 88})->gameObject());
        x = 45;
    }
    Text* text =
        Localize(Label("Caption", img->transform(), {x, 8}, {380, 120}, "", 64, Color::white()), caption);
    text->SetOutlineWidth(2);
    MirrorForRtl(text->gameObject());
    return button;
}

// The popup with the free doubling, given the end-game card so that its handlers can reach it. Its
// one button carries two handlers, with the sound registered before the action.
void BuildTutorialPopup(Transform* parent, PopupEndGame* card) {
    PopupParts p = MakePopup("PopupTutorialDoubleScore", parent, {800, 980});
    auto* pop = p.root->AddComponent<PopupTutorialDoubleScore>();
    pop->popupEndgame = card;
    Localize(PopupTitle(p.card, "", 80, kGold), "txt-double-score")->SetOutlineWidth(3);
    Picture("Token", p.card, "art/endgame/token_x2.svg", {0, 175}, {320, 320});
    Localize(Label("Message", p.card, {0, -60}, {680, 150}, "", 46, kSoftWhite), "txt-booster-first-free");
    Button* free = Pill("FreeX2", p.card, {0, -300}, "art/popup/button_green.svg", "", "txt-free-x2");
    OnClick(free, pop, &PopupTutorialDoubleScore::_OnclickButtonSound);
    OnClick(free, pop, &PopupTutorialDoubleScore::_OnclickFreeX2);
}

// The popup that offers two ways to a booster, a watched video or the daily gift, and a close
// button. The daily gift's object is also handed over as btnShowDaily, so the popup can show or
// hide that choice on its own.
void BuildBoosterPopup(Transform* parent, PopupEndGame* card) {
    PopupParts p = MakePopup("PopupDoubleScoreBooster", parent, {800, 1100});
    auto* pop = p.root->AddComponent<PopupDoubleScoreBooster>();
    pop->popupEndgame = card;
    Localize(PopupTitle(p.card, "", 72, kGold, kBandInset, kCloseRoom), "txt-no-booster")->SetOutlineWidth(3);
    Image* close = PopupClose("BoosterClose", p.card);
    close->SetRaycastTarget(true);
    Button* closeButton = close->gameObject()->AddComponent<Button>();
    closeButton->SetTargetGraphic(close);
    OnClick(closeButton, pop, &PopupDoubleScoreBooster::_OnclickClose);
    Picture("Token", p.card, "art/endgame/token_x2.svg", {0, 240}, {280, 280});
    Localize(Label("Message", p.card, {0, 30}, {720, 150}, "", 46, kSoftWhite), "txt-booster-how");
    OnClick(Pill("BoosterWatch", p.card, {0, -170}, "art/popup/button_green.svg", "art/popup/icon_video.svg",
                 "txt-watch"),
            pop, &PopupDoubleScoreBooster::_OnclickReward);
    Button* daily = Pill("BoosterDailyGift", p.card, {0, -375}, "art/pause/button_orange.svg",
                         "art/endgame/icon_gift.svg", "txt-daily-gift");
    OnClick(daily, pop, &PopupDoubleScoreBooster::_OnclickShowDaily);
    pop->btnShowDaily = daily->gameObject();
}

// The older end screen: a plain card over the finished board, for a game with no end handler.
void BuildFallbackScreen(Transform* parent, GameManager* gm) {
    GameObject* root = Stretched("GameOver", parent);
    root->AddComponent<Image>()->SetColor(kDim);  // takes every touch
    auto* screen = root->AddComponent<GameOver>();
    Image* card = Picture("Card", root->transform(), "art/popup/card.svg", {0, 0}, {760, 900});
    card->SetType(Image::Type::Sliced);
    // A sliced image stretches only what lies inside its borders, so the corners keep their shape
    // at 760 by 900. With no sprite there is nothing to set borders on, and the step is skipped.
    if (auto s = card->sprite()) s->SetBorder({100, 110, 100, 100});
    Transform* c = card->transform();
    Localize(Label("Title", c, {0, 340}, {680, 110}, "", 84, Color::white()), "txt-game-over");
    Localize(Label("ScoreLabel", c, {0, 220}, {600, 60}, "", 48, kSoftWhite), "txt-score");
    screen->txtScore = Label("Score", c, {0, 140}, {680, 110}, "0", 96, Color::white());
    Localize(Label("BestLabel", c, {0, 50}, {600, 60}, "", 48, kGold), "txt-best");
    screen->txtBestScore = Label("Best", c, {0, -20}, {680, 90}, "0", 72, kGold);
    Localize(Label("CoinLabel", c, {-60, -120}, {300, 70}, "", 48, kSoftWhite), "txt-coins");
    screen->txtCoinReward = Label("Coins", c, {110, -120}, {160, 70}, "0", 56, kGold);
    Button* replay = MakeButton("GameOverReplay", c, {0, -280}, "txt-replay");
    OnClick(replay, screen, &GameOver::OnClick_Replay);
    Ref<GameManager> gmRef = gm;
    // The finished game is destroyed before the next one is asked for. The lambda keeps a Ref
    // because the manager may be gone by the time the button is pressed.
    screen->onReplay = [gmRef] {
        if (!gmRef) return;
        gmRef->DestroyCurrentGamePlay();
        gmRef->Replay(0.5f);
    };
    root->SetActive(false);
    Ref<GameOver> ref = screen;
    // The handler is stored in a static member and so outlives this scene. It holds a Ref instead
    // of a plain pointer and does nothing once the screen is destroyed; building the scene again
    // replaces it with one for the new screen. The screen is switched on before SetLevelScore, so
    // that call runs on an active object.
    GamePlay::fallbackEndGame = [ref](int score) {
        if (!ref) return;
        ref->gameObject()->SetActive(true);
        ref->SetLevelScore(score, GameOver::kCoinReward);
    };
}

}  // namespace

// The component sits on the popup's root, while the visible parts hang from p.card. Parts are
// stored in the component as they are made, so a new part that the popup drives needs both its
// creation and its assignment here. The returned component is what BuildCelebration expects.
PopupEndGame* BuildEndGame(Transform* parent, GameManager* gm, AdsControl* ads) {
    PopupParts p = MakePopup("PopupEndGame", parent, {kCardW, kCardH});
    auto* pop = p.root->AddComponent<PopupEndGame>();
    pop->gameManager = gm;
    pop->adsControl = ads;
    pop->clipPunch = GameSounds::Get("punch");
    pop->timeInit = 1.0f;
    pop->animcurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    Ref<PopupEndGame> ref = pop;
    Localize(PopupTitle(p.card, "", 84, Color::white()), "txt-game-over");
    // The turning rays stay on the card, under its title band.
    Transform* light = CardClip("LightClip", p.card, BandCentre(p.card) - kBandHeight / 2);
    Image* rays = Picture("Light", light, "art/popup/rays.svg", {0, 330}, {760, 760});
    pop->imgLight = rays->transform();

    Text* point = Localize(Label("ScoreLabel", p.card, {0, 480}, {600, 70}, "", 52, kSoftWhite), "txt-score");
    point->SetOutlineColor(Color::FromRGBA8(36, 26, 99));
    point->SetOutlineWidth(3);
    pop->txtPoint = point;
    // The score label's two colours: the soft white it is built with, and the pink that the
    // doubled figure in the invitation also uses, so that pink stands for a doubled score in both
    // places.
    pop->colorTxtPointDefault = kSoftWhite;
    pop->colorTxtPointX2Click = kDoubledPink;
    pop->txtScore =
        MakeNumberFont("Score", p.card, {0, 350}, 170, DigitStyle::White, NumberFont::Alignment::Center);
    Image* labelX2 = Picture("LabelX2", p.card, "art/endgame/label_x2.svg", {300, 465}, {180, 135});
    labelX2->transform()->SetLocalRotation(-12);
    // This sticker, the invitation frame, the count badge, the hint and the pointing hand are all
    // built switched off and handed over as objects, so the popup can turn on each one when it
    // applies.
    labelX2->gameObject()->SetActive(false);
    pop->imgLabelX2 = labelX2->gameObject();
    Localize(Label("BestLabel", p.card, {0, 200}, {600, 70}, "", 52, kGold), "txt-best");
    pop->txtBestScore =
        MakeNumberFont("Best", p.card, {0, 110}, 110, DigitStyle::Gold, NumberFont::Alignment::Center);

    // The invitation: twice this score would beat the best.
    Image* frame = Picture("InviteFrame", p.card, "art/endgame/frame_invite.svg", {0, -50}, {720, 150});
    frame->SetType(Image::Type::Sliced);
    if (auto s = frame->sprite()) s->SetBorder({40, 40, 40, 40});
    Transform* f = frame->transform();
    Localize(Label("Caption", f, {0, 36}, {660, 60}, "", 40, kGold), "txt-double-it");
    // The score as it stands goes left of the arrow and twice that score right of it, as in 300
    // and 600. Both read 0 as built.
    pop->txtScoreFake = Label("Now", f, {-190, -20}, {260, 80}, "0", 62, Color::white());
    Picture("Arrow", f, "art/endgame/arrow.svg", {0, -20}, {80, 60});
    pop->txtBestScoreFake = Label("Doubled", f, {190, -20}, {260, 80}, "0", 62, kDoubledPink);
    frame->gameObject()->SetActive(false);
    pop->imgFrameNewBest = frame->gameObject();

    // The round buttons: double, daily gift, leaderboard, more games (spaced among those shown).
    GameObject* row = GameObject::Create("Buttons", p.card);
    row->transform()->SetAnchoredPosition({0, kRowY});
    row->transform()->SetSizeDelta({kCardW - 2 * kCardRim, kRoundSize});
    pop->buttonRow = row->transform();
    // The distance between the centres of neighbouring buttons. A caption box is kRoundSize + 60 =
    // 250 wide, so at this step neighbouring captions meet without overlapping, and the faces, 190
    // wide, keep 60 between them. Longer captions or larger buttons need a larger step.
    pop->buttonRowStep = 250;
    Button* x2 = RoundButton("DoubleScore", row->transform(), "art/endgame/button_x2.svg", "", "txt-double");
    // The sound is registered before the doubling, as two listeners. Each tests the Ref for
    // itself, so the second is still guarded if the popup goes away during the first.
    x2->onClick.AddListener([ref] {
        if (ref) ref->_OnclickBtnSoundX2Score();
    });
    x2->onClick.AddListener([ref] {
        if (ref) ref->_OnclickDoubleScore();
    });
    // Handed over as the Button itself, while the other three round buttons go over as objects to
    // be shown or hidden whole. It is also the only one of the four that is not switched off
    // below.
    pop->btnDoubleScore = x2;
    // The badge overhangs the button's top right corner: its centre is 72 out and its half size is
    // 38, so it reaches 110, which is 15 past the button's edge at 95.
    Image* badge = Picture("Badge", x2->transform(), "art/endgame/badge_count.svg", {72, 72}, {76, 76});
    pop->txtValueDoubleScore = Label("Count", badge->transform(), {0, 3}, {76, 60}, "0", 40, kBadgeText);
    badge->gameObject()->SetActive(false);
    pop->imgCircleValueX2 = badge->gameObject();
    Button* gift = RoundButton("DailyGift", row->transform(), "art/endgame/button_round.svg",
                               "art/endgame/icon_gift.svg", "txt-gift");
    AddVibrate(gift->gameObject(), 8, 160, 2, 4);
    gift->onClick.AddListener([ref] {
        if (ref) ref->_OnclickBtnDailyGIft();
    });
    pop->btnDailyGift = gift->gameObject();
    Button* board = RoundButton("LeaderboardButton", row->transform(), "art/endgame/button_round.svg",
                                "art/endgame/icon_leaderboard.svg", "txt-ranking");
    board->onClick.AddListener([ref] {
        if (ref) ref->OnClick_Leaderboard();
    });
    pop->btnLeaderboard = board->gameObject();
    Button* more = RoundButton("MoreGame", row->transform(), "art/endgame/button_round.svg", "", "txt-more");
    more->onClick.AddListener([ref] {
        if (ref) ref->OnClick_MoreGame();
    });
    pop->btnMoreGame = more->gameObject();
    // The promoted game's icon fills the button once one is given.
    pop->imgMoreGame = Picture("Icon", more->transform(), "", {0, 8}, {110, 110});
    // Hidden until the card has a reason to show them (Show lays the row out).
    for (GameObject* hidden : {gift->gameObject(), board->gameObject(), more->gameObject()})
        hidden->SetActive(false);

    // The hint on the double button before its first press: a ring and a bubble.
    GameObject* hint = GameObject::Create("TutorialX2", x2->transform());
    // The hint and the hand are children of the double button, so they follow it wherever the row
    // places it. The ring is 300 across around a button of 190, which leaves 55 on each side.
    hint->transform()->SetSizeDelta({kRoundSize, kRoundSize});
    Image* ring = Picture("Ring", hint->transform(), "art/tutorial/button-highlight.svg", {0, 0}, {300, 300});
    AddHeartBeat(ring->gameObject(), {1.1f, 0.96f}, 0.6f, 0.8f);  // breathes, then rests
    Image* bubble = Picture("Bubble", hint->transform(), "art/endgame/tag_free.svg", {0, 170}, {200, 100});
    Localize(Label("Word", bubble->transform(), {0, 10}, {180, 60}, "", 44, Color::white()), "txt-free");
    hint->SetActive(false);
    pop->TutorialX2 = hint;
    // The hand that points at the double button with the invitation.
    // Left of the button, pointing at it across the row.
    constexpr Vector2 kHandHome{-170, -30};
    Image* hand = Picture("Hand", x2->transform(), "art/tutorial/hand.svg", kHandHome, {150, 150});
    // The turn and the direction of the tap below belong together: 0.97 and 0.26 are the cosine
    // and sine of 15 degrees, and 90 - 75 = 15. The tap is 24 long, so the hand moves from (-170,
    // -30) to about (-146.7, -23.8). Change the angle and the direction together.
    hand->transform()->SetLocalRotation(-75);
    // A tap toward the button, back, and a rest.
    AddRepeat(hand->gameObject(), kHandHome, kHandHome + Vector2{0.97f, 0.26f} * 24, 60, 0.6f);
    hand->gameObject()->SetActive(false);
    pop->imgHandClickDouble = hand->gameObject();

    Button* replay = MakeButton("Replay", p.card, {0, kReplayY}, "txt-replay");
    AddHeartBeat(replay->gameObject(), {1.07f, 0.98f}, 0.5f, 1.6f);
    replay->onClick.AddListener([ref] {
        if (ref) ref->OnClick_Replay();
    });

    // The two booster popups store a pointer to the card, so they are built once it exists; the
    // fallback screen needs only the manager.
    BuildTutorialPopup(parent, pop);
    BuildBoosterPopup(parent, pop);
    BuildFallbackScreen(parent, gm);
    return pop;
}

// Builds two stages under one parent, a full-screen panel with the crown and then the ranking
// card, and gives both to one component. endGame may be null: the celebration then has no card to
// go back to, and only the link from the card is skipped.
PopupLeaderboardFake* BuildCelebration(Transform* parent, PopupEndGame* endGame) {
    // The crown part: a backdrop of its own, shown before the ranking card.
    GameObject* panel = Stretched("PanelBestScore", parent);
    panel->AddComponent<Image>()->SetColor(kDim);
    Image* burst = Picture("Burst", panel->transform(), "art/popup/rays.svg", {0, 120}, {1000, 1000});
    Image* crown = Picture("Crown", panel->transform(), "art/popup/crown.svg", {0, 160}, {4.8f, 3.6f});
    // The crown starts at scale 0 and is only 4.8 by 3.6 units, so its visible size comes from the
    // scale set later through effectVuongMien. At a scale of 100 it would be 480 by 360; a change
    // of size here has to match that scale.
    crown->transform()->SetLocalScale({0, 0, 1});
    Localize(Label("NewBest", panel->transform(), {0, -180}, {1000, 140}, "", 110, kGold), "txt-new-best");
    for (int i = 0; i < 6; ++i) {
        // Six sparkles stand 60 degrees apart on an ellipse with half axes 360 and 300: i = 1
        // lands at about (180, 260). They hang from the burst, so they turn and disappear with it.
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
    if (endGame) endGame->popupLeaderFake = pop;
    pop->panelBestScore = panel;
    pop->effectBestScore = burst->gameObject();
    pop->effectVuongMien = crown->transform();
    pop->clipNewBestScore = GameSounds::Get("best");
    pop->effectClipBestScore = GameSounds::Get("praise3");
    // The card's top edge is at 620, half of 1240, and 90 is half the crown's height. The centre
    // is therefore 620 + 70 - 90 = 600 and the crown's top 690, just kCrownReach above the edge.
    Picture("Crown", p.card, "art/popup/crown.svg", {0, 620 + kCrownReach - 90}, {240, 180});
    Localize(PopupTitle(p.card, "", 72, kGold, kBandDown), "txt-new-best-score");
    pop->numberScore =
        MakeNumberFont("Score", p.card, {0, 315}, 140, DigitStyle::Gold, NumberFont::Alignment::Center);

    // Rows slide in from the right, seen only on the card; the player's row rests high, then
    // drops into place.
    constexpr float kRowWidth = 660;
    Transform* ranking = CardClip("Ranking", p.card, 255);
    // Makes one row parked off to the right and returns its object with the rank and score inside
    // a nested pair, because the player and the guests put different components on it. At x = 1200
    // a row 660 wide begins at 870, well past the card's half width of 400.
    auto row = [&](const char* name, const char* art, float y, Color text) {
        Image* bg = Picture(name, ranking, art, {1200, y}, {kRowWidth, 120});
        bg->SetType(Image::Type::Sliced);
        GameObject* go = bg->gameObject();
        NumberFont* rank = MakeNumberFont("Rank", go->transform(), {-kRowWidth / 2 + 90, 0}, 64,
                                          DigitStyle::White, NumberFont::Alignment::Center);
        Text* score = Label("Score", go->transform(), {kRowWidth / 2 - 180, 0}, {300, 100}, "0", 60, text);
        // The score box is centred at 330 - 180 = 150 and is 300 wide, so its right edge is at
        // 300, 30 inside the row's end. Right alignment keeps scores of different lengths lined up
        // there.
        score->SetAlignment(TextAnchor::MiddleRight);
        return std::pair<GameObject*, std::pair<NumberFont*, Text*>>{go, {rank, score}};
    };
    const float firstY = 130, step = -135;
    auto you = row("PlayerYou", "art/popup/row_you.svg", firstY, Color::FromRGBA8(90, 45, 0));
    auto* playerYou = you.first->AddComponent<PlayerYou>();
    playerYou->numberRank = you.second.first;
    playerYou->txt_score = you.second.second;
    // The player's row has three stops: it comes in at height 190, halts there at x = 0, then
    // drops 60 to its place at 130. A guest has only a start and an end, both at one height.
    playerYou->startPoint = {1200, firstY + 60};
    playerYou->delayPoint = {0, firstY + 60};
    playerYou->endPoint = {0, firstY};
    pop->playerYou = playerYou;
    for (int i = 0; i < 3; ++i) {
        // The last guest ranks just below the player, so the guests stack upwards.
        float y = firstY + step * (3 - i);
        // The heights are 130 - 405 = -275 for i = 0, then -140 and -5. Rows 120 high at a step of
        // 135 keep 15 between them. playerGuests is therefore ordered from the lowest row to the
        // highest, and code that fills in the ranks depends on that order.
        auto g = row("PlayerGuest", "art/popup/row_guest.svg", y, Color::white());
        auto* guest = g.first->AddComponent<PlayerGuest>();
        guest->numberRank = g.second.first;
        guest->txt_score = g.second.second;
        guest->startPoint = {1200, y};
        guest->endPoint = {0, y};
        pop->playerGuests.push_back(guest);
    }
    Button* ok = MakeButton("OK", p.card, {0, -460}, "txt-ok");
    // MakeButton comes with a replay icon, which does not suit OK. It is switched off, and the
    // caption, set 45 to the right to make room for it, goes back to the middle.
    ok->transform()->Find("Icon")->gameObject()->SetActive(false);
    ok->transform()->Find("Caption")->SetAnchoredPosition({0, 8});
    Ref<PopupLeaderboardFake> ref = pop;
    ok->onClick.AddListener([ref] {
        if (ref) ref->OnClickOk();
    });
    return pop;
}
