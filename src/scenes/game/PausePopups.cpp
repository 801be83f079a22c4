/*
 * Puts together the continue popup, the pause popup and the pause button, whose presses go to
 * PopupContinue, PopupPause and GamePlayUI. The continue popup has to be built before the pause
 * popup, which stores a pointer to it beside the game manager and the ads control. PillButton and
 * Switch return their component so that the caller can attach the handler, while the theme button
 * is wired up entirely where it is built. The news badge exists twice, once on the chooser button
 * for the popup and once on the pause button for GamePlay.
 */
#include "scenes/game/PausePopups.h"

#include <string>

#include "flow/AudioManager.h"
#include "flow/GameManager.h"
#include "flow/PopupContinue.h"
#include "flow/PopupPause.h"
#include "platform/core/Scene.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/play/GamePlayUI.h"
#include "services/AdsControl.h"
#include "ui/ButtonSwitch.h"
#include "ui/LocalizedText.h"
#include "ui/MenuAnim.h"
#include "ui/ThemeManager.h"
#include "ui/UiBuild.h"

using namespace tl;

using namespace UiBuild;

namespace {

// A pill button with an icon before its caption (its left, or its right in a right-to-left
// language); caption is a text tag.
Button* PillButton(const char* name, Transform* parent, Vector2 pos, const char* art, const char* icon,
                   const std::string& caption) {
    Image* img = Picture(name, parent, art, pos, {600, 170});
    img->SetRaycastTarget(true);
    Button* button = img->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(img);
    // Icon and caption are mirrored as a pair. The icon spans -230 to -150 and the caption -145 to
    // 255; mirroring just one of them would lay it over the other.
    MirrorForRtl(Picture("Icon", img->transform(), icon, {-190, 8}, {80, 80})->gameObject());
    Text* text =
        Localize(Label("Caption", img->transform(), {55, 8}, {400, 120}, "", 68, Color::white()), caption);
    text->SetOutlineWidth(2);
    MirrorForRtl(text->gameObject());
    return button;
}

// The round buttons of the pause card, side by side.
constexpr float kRoundSize = 180, kRoundStep = 205, kRoundY = 280;
// Neighbouring captions keep a gap: a long word shrinks before it meets the next one.
constexpr float kCaptionWidth = kRoundStep - 20;
// The pills below them.
constexpr float kContinueY = -60, kReplayY = -255, kLanguageY = -450;

ButtonSwitch* Switch(const char* name, Transform* parent, Vector2 pos, const char* caption, const char* on,
                     const char* off) {
    Image* img = Picture(name, parent, "", pos, {kRoundSize, kRoundSize});
    img->SetRaycastTarget(true);
    auto* sw = img->gameObject()->AddComponent<ButtonSwitch>();
    sw->imgAvatar = img;
    sw->avatarActive = Sprite::Load(on);
    sw->avatarDeactive = Sprite::Load(off);
    // The picture is created without art, so both sprites have to be loaded before this call gives
    // the switch its first look.
    sw->UpdateActive();
    Button* button = img->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(img);
    Ref<ButtonSwitch> ref = sw;
    // A press only reaches the ButtonSwitch here. What the change means for the game is left to
    // the listeners that the caller adds to the switch's own OnClick event.
    button->onClick.AddListener([ref] {
        if (ref) ref->OnClick_ChangeState();
    });
    // The caption hangs from the button, so mirroring the button takes it along. It starts 15
    // below the button's lower edge.
    Localize(Label("Caption", img->transform(), {0, -145}, {kCaptionWidth, 80}, "", 52, kSoftWhite), caption);
    return sw;
}

// The theme switch, last in the row of round buttons.
void BuildThemeButton(Transform* card, Vector2 pos) {
    Image* img =
        Picture("ThemeSwitch", card, "art/pause/switch_theme_dark.svg", pos, {kRoundSize, kRoundSize});
    img->SetRaycastTarget(true);
    Button* button = img->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(img);
    // ThemeButton gets the button and the image through its fields, so no press listener is added
    // here.
    auto* theme = img->gameObject()->AddComponent<ThemeButton>();
    theme->btnTheme = button;
    theme->btnThemeImage = img;
    theme->nightModeOnSprite = Sprite::Load("art/pause/switch_theme_dark.svg");
    theme->nightModeOffSprite = Sprite::Load("art/pause/switch_theme_light.svg");
    // The sound is passed in as a function, and the AudioManager is looked up at the moment of the
    // call, not while the popup is being built.
    theme->onClickSound = [] { AudioManager::Instance()->PlayButtonClickSound(); };
    Localize(Label("Caption", img->transform(), {0, -145}, {kCaptionWidth, 80}, "", 52, kSoftWhite),
             "txt-theme");
}

}  // namespace

PopupContinue* BuildContinuePopup(Transform* parent, GameManager* gm) {
    auto [root, card] = MakePopup("PopupContinue", parent, {800, 900});
    auto* pop = root->AddComponent<PopupContinue>();
    // The popup keeps a plain pointer, so the manager has to outlive its use here.
    pop->gameManager = gm;
    Localize(PopupTitle(card, "", 84, kGold), "txt-welcome-back")->SetOutlineWidth(3);
    Localize(Label("Message", card, {0, 160}, {700, 120}, "", 54, kSoftWhite), "txt-game-waiting");
    OnClick(PillButton("ContinueGo", card, {0, -40}, "art/popup/button_green.svg",
                       "art/pause/icon_continue.svg", "txt-continue"),
            pop, &PopupContinue::_OnclickContinue);
    // The same art and replay handler name as in the pause popup, but worded as a new game, since
    // the player is only just coming back.
    OnClick(PillButton("ContinueReplay", card, {0, -250}, "art/pause/button_orange.svg",
                       "art/popup/icon_replay.svg", "txt-new-game"),
            pop, &PopupContinue::_OnclickReplay);
    return pop;
}

PopupPause* BuildPausePopup(Transform* parent, GameManager* gm, AdsControl* ads,
                            PopupContinue* popupContinue) {
    auto [root, card] = MakePopup("PopupPause", parent, {900, 1240});
    auto* pop = root->AddComponent<PopupPause>();
    pop->gameManager = gm;
    pop->adsControl = ads;
    pop->popupContinue = popupContinue;
    Localize(PopupTitle(card, "", 96, kGold), "txt-paused")->SetOutlineWidth(3);
    // The four round buttons stand at -307.5, -102.5, 102.5 and 307.5. At 180 wide they leave gaps
    // of 25, and the row spans 795 of the card's 900.
    pop->btnMusic = Switch("MusicSwitch", card, {-1.5f * kRoundStep, kRoundY}, "txt-music",
                           "art/pause/switch_music_on.svg", "art/pause/switch_music_off.svg");
    // The music chooser, beside the music switch, with its news badge.
    Image* chooser = Picture("ChooseMusic", card, "art/music/button_tracks.svg",
                             {-0.5f * kRoundStep, kRoundY}, {kRoundSize, kRoundSize});
    chooser->SetRaycastTarget(true);
    // A plain button and not a Switch, because it opens the chooser and has no on or off state to
    // show.
    Button* choose = chooser->gameObject()->AddComponent<Button>();
    choose->SetTargetGraphic(chooser);
    OnClick(choose, pop, &PopupPause::_OnclickBtnChooseMusic);
    Localize(Label("Caption", chooser->transform(), {0, -145}, {kCaptionWidth, 80}, "", 52, kSoftWhite),
             "txt-tracks");
    // The badge overhangs the button's upper right corner by 8. The popup gets the object itself,
    // so it can show or hide the badge without touching the button.
    pop->imgNotifical =
        Picture("ChooseMusicBadge", chooser->transform(), "art/pause/badge.svg", {68, 68}, {60, 60})
            ->gameObject();
    pop->btnSound = Switch("SoundSwitch", card, {0.5f * kRoundStep, kRoundY}, "txt-sound",
                           "art/pause/switch_sound_on.svg", "art/pause/switch_sound_off.svg");
    BuildThemeButton(card, {1.5f * kRoundStep, kRoundY});
    // A right-to-left reader meets the row from the right.
    for (const char* name : {"MusicSwitch", "ChooseMusic", "SoundSwitch", "ThemeSwitch"})
        if (Transform* round = card->Find(name)) MirrorForRtl(round->gameObject());
    Ref<PopupPause> ref = pop;
    // These listen to the switches' own event and not to their Button, which already drives the
    // switch. The Ref makes a late event harmless once the popup is destroyed.
    pop->btnMusic->OnClick.AddListener([ref] {
        if (ref) ref->OnClick_Music();
    });
    pop->btnSound->OnClick.AddListener([ref] {
        if (ref) ref->OnClick_Sound();
    });
    // The pills are 195 apart and 170 high, which leaves 25 between them. The first one's top edge
    // is at 25, clear of the round buttons' captions, which end at 95; the last one ends 85 above
    // the card's bottom.
    OnClick(PillButton("PauseContinue", card, {0, kContinueY}, "art/popup/button_green.svg",
                       "art/pause/icon_continue.svg", "txt-continue"),
            pop, &PopupPause::OnClick_Continue);
    OnClick(PillButton("PauseReplay", card, {0, kReplayY}, "art/pause/button_orange.svg",
                       "art/popup/icon_replay.svg", "txt-replay"),
            pop, &PopupPause::OnClick_Replay);
    OnClick(PillButton("PauseLanguage", card, {0, kLanguageY}, "art/language/button_language.svg",
                       "art/language/icon_globe.svg", "txt-language"),
            pop, &PopupPause::_OnclickBtnLanguage);
    return pop;
}

void BuildPauseButton(Transform* parent, GamePlayUI* ui, GamePlay* play) {
    Image* img = Picture("PauseButton", parent, "art/pause/button_pause.svg", {-420, 830}, {150, 150});
    // Only the button's image is made a raycast target here; the badge added below is its child
    // and gets no handler of its own.
    img->SetRaycastTarget(true);
    Button* button = img->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(img);
    OnClick(button, ui, &GamePlayUI::OnPauseButtonPressed);
    Image* badge = Picture("Notifical", img->transform(), "art/pause/badge.svg", {58, 58}, {54, 54});
    // The controller may be null. The badge is then still drawn, but it is handed to nobody who
    // could switch it.
    if (play) {
        play->imgNotifical = badge->gameObject();
        play->hasMusicNews = true;  // the music chooser in the pause popup
    }
}
