/*
 * Builds the two audio sources and the music chooser, and connects the chooser's rows and buttons
 * to the handlers of PopupMusic. BuildMusicScene makes the players first, sizes the card by the
 * number of tracks, then places its parts from the top edge down. A track is known by its index:
 * the same number picks its title, its clip and its place in lstTogglePopupMusicMain, and it is
 * what the row handlers receive. Creation order is drawing order, so the hint's parts have to come
 * after the rows and the other buttons.
 */
#include "scenes/game/MusicScene.h"

#include <string>

#include "flow/BackgroundMusic.h"
#include "flow/PopupMusic.h"
#include "flow/TogglePopupMusic.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "sound/GameSounds.h"
#include "ui/LocalizedText.h"
#include "ui/UiBuild.h"

using namespace tl;

using namespace UiBuild;

namespace {

// The rows as placed: every track ticked, so a fresh install plays them all.
constexpr bool kRowsTicked = true;

// The card, in its own units (its centre at 0, 0).
constexpr float kCardWidth = 860;
// Rows of 120 placed every 138 leave a gap of 18.
constexpr float kRowWidth = 740, kRowHeight = 120, kRowStep = 138;
// The two choices stand at -195 and 195; at 380 wide they leave 10 between them and span 770 of
// the card's 860.
constexpr float kChoiceWidth = 380, kChoiceHeight = 130, kChoiceX = 195;
constexpr float kOkHeight = 150;

// A caption kept on one line, shrinking to its rectangle when too long.
Text* OneLine(Text* text, float fontSize) {
    // A size of 46 may shrink to 27.6 and no further, so a very long translation can still be
    // wider than its rectangle. The text is returned so that calls can be chained.
    text->SetWrap(false);
    text->SetResizeTextMaxSize(fontSize);
    text->SetResizeTextMinSize(fontSize * 0.6f);
    text->SetResizeTextForBestFit(true);
    return text;
}

Button* MakeButton(Image* img) {
    img->SetRaycastTarget(true);
    Button* button = img->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(img);
    return button;
}

// A choice pill with the slot of its check mark at the left; returns the mark.
Image* Choice(const char* name, Transform* card, float x, float y, const char* caption, PopupMusic* pop,
              void (PopupMusic::*handler)()) {
    Image* img = Picture(name, card, "art/music/choice.svg", {x, y}, {kChoiceWidth, kChoiceHeight});
    OnClick(MakeButton(img), pop, handler);
    // The slot stays visible under the mark at the same spot, so showing or hiding the mark is all
    // that a change of choice needs.
    const Vector2 slot{-kChoiceWidth / 2 + 62, 5};
    Picture("Slot", img->transform(), "art/music/choice_slot.svg", slot, {72, 72});
    Image* mark = Picture("Mark", img->transform(), "art/music/choice_mark.svg", slot, {72, 72});
    mark->gameObject()->SetActive(false);
    // The caption is 260 wide around 45, so it starts at -85, just right of the slot, which ends
    // at -92.
    OneLine(Localize(Label("Caption", img->transform(), {45, 6}, {kChoiceWidth - 120, 100}, "", 46,
                           Color::white()),
                     caption),
            46)
        ->SetOutlineWidth(2);
    return mark;
}

// One track row: the box (the whole row takes the tap), the note, the title, the preview.
TogglePopupMusic* Row(Transform* rows, int index, float y, PopupMusic* pop) {
    // The index goes into the object names, MusicRow0 and so on, so the parts of different rows
    // can be told apart.
    const std::string id = std::to_string(index);
    Image* bg =
        Picture(("MusicRow" + id).c_str(), rows, "art/music/row.svg", {0, y}, {kRowWidth, kRowHeight});
    bg->SetType(Image::Type::Sliced);
    if (auto s = bg->sprite()) s->SetBorder({30, 30, 30, 30});
    bg->SetRaycastTarget(true);
    GameObject* go = bg->gameObject();
    auto* row = go->AddComponent<TogglePopupMusic>();
    row->imgBgToggle = bg;

    const float left = -kRowWidth / 2;
    Image* box =
        Picture(("MusicBox" + id).c_str(), go->transform(), "art/music/box.svg", {left + 70, 0}, {84, 84});
    Image* tick = Picture("Tick", box->transform(), "art/music/tick.svg", {0, 0}, {84, 84});
    // The toggle sits on the row object, whose background takes the raycasts. The box is only its
    // target graphic, and the tick is the graphic that follows the on state.
    auto* toggle = go->AddComponent<Toggle>();
    toggle->SetTargetGraphic(box);
    toggle->SetGraphic(tick);
    // Set silently and before the listener is added, so OnValueChangeToggleMain does not run while
    // the popup's list of rows is still being filled.
    toggle->SetIsOnWithoutNotify(kRowsTicked);
    Ref<PopupMusic> ref = pop;
    // The new value is dropped: the popup gets just the index and can read the state from the
    // row's toggle.
    toggle->onValueChanged.AddListener([ref, index](bool) {
        if (ref) ref->OnValueChangeToggleMain(index);
    });
    row->toggle = toggle;

    row->imgItem = Picture("Note", go->transform(), "art/music/note.svg", {left + 160, 0}, {64, 64});
    // The title's rectangle runs from -170 to 220, and the preview button starts at 254. Left
    // alignment keeps the titles in one column whatever their length.
    OneLine(Label("Title", go->transform(), {left + 200 + 195, 2}, {390, 90}, GameSounds::MusicTitle(index),
                  54, Color::white()),
            54)
        ->SetAlignment(TextAnchor::MiddleLeft);

    Image* preview = Picture(("MusicPreview" + id).c_str(), go->transform(), "art/music/preview_play.svg",
                             {kRowWidth / 2 - 66, 0}, {100, 100});
    MakeButton(preview)->onClick.AddListener([ref, index] {
        if (ref) ref->_OnclickBtnPlay(index);
    });
    // The row keeps this image so that its picture can be swapped between sprClickPlay, which it
    // starts with, and sprClickStop.
    row->imgClick = preview;
    return row;
}

// The object has no parent, so hiding the chooser does not switch the players off with it.
BackgroundMusic* BuildPlayers() {
    GameObject* go = GameObject::Create("BackgroundMusic");
    auto* music = go->AddComponent<BackgroundMusic>();
    // Both sources sit on the same object and start with the same volume; the loop writes each one
    // straight into its field of BackgroundMusic.
    for (Ref<AudioSource>* slot : {&music->CurrentAudioSource, &music->BgSourceFake}) {
        auto* source = go->AddComponent<AudioSource>();
        source->SetVolume(GameSounds::kMusicVolume);
        *slot = source;
    }
    // BackgroundMusic reaches the tracks through these two functions, and nothing is prepared or
    // loaded until it calls them.
    music->prepareClips = [] { GameSounds::PrepareMusic(); };
    music->loadClips = [] {
        // The clips go in by track index, so clip 2 belongs to row 2; another order would play a
        // different track from the one ticked.
        std::vector<AudioClipPtr> clips;
        for (int i = 0; i < static_cast<int>(GameSounds::MusicNames().size()); ++i)
            clips.push_back(GameSounds::Music(i));
        return clips;
    };
    return music;
}

}  // namespace

PopupMusic* BuildMusicScene(Transform* popupParent) {
    BuildPlayers();

    const int count = static_cast<int>(GameSounds::MusicNames().size());
    // Title band, choices, the rows, OK, top to bottom.
    const float height = 628 + count * kRowStep;
    const float top = height / 2;
    auto [root, card] = MakePopup("PopupMusic", popupParent, {kCardWidth, height});
    auto* pop = root->AddComponent<PopupMusic>();
    pop->sprClickPlay = Sprite::Load("art/music/preview_play.svg");
    pop->sprClickStop = Sprite::Load("art/music/preview_stop.svg");
    Localize(PopupTitle(card, "", 90, kGold), "txt-music")->SetOutlineWidth(3);

    // Each position is derived from the one above it, so another track only lengthens the card.
    // With three tracks the height is 1042 and the top 521: the choices are at 256, the rows at
    // 81, -57 and -195, and OK at -380, which leaves 66 below it.
    const float choiceY = top - 265;
    const float firstRowY = choiceY - kChoiceHeight / 2 - 50 - kRowHeight / 2;
    // The container stays at the card's centre, so the rows in it can use the card's coordinates.
    GameObject* rows = GameObject::Create("MusicRows", card);
    rows->transform()->SetSizeDelta({kRowWidth, count * kRowStep});
    for (int i = 0; i < count; ++i)
        pop->lstTogglePopupMusicMain.push_back(Row(rows->transform(), i, firstRowY - i * kRowStep, pop));

    pop->imgCheckMarkNone =
        Choice("MusicCustom", card, kChoiceX, choiceY, "txt-custom", pop, &PopupMusic::_OnclickNone);
    const float okY = firstRowY - (count - 1) * kRowStep - kRowHeight / 2 - 50 - kOkHeight / 2;
    Image* ok = Picture("MusicOK", card, "art/popup/button_green.svg", {0, okY}, {440, kOkHeight});
    OnClick(MakeButton(ok), pop, &PopupMusic::_OnclickBtnOK);
    Localize(Label("Caption", ok->transform(), {0, 7}, {400, 110}, "", 68, Color::white()), "txt-ok")
        ->SetOutlineWidth(2);

    // The hint dims the whole screen, and takes every touch, but for the all-tracks choice
    // drawn above it.
    Image* dim = Picture("MusicHintDim", card, "", {0, 0}, {8000, 8000});
    // The dimmer is a child of the card, so it is made far larger than the card, 4000 units each
    // way, to reach past the screen's edges.
    dim->SetColor(Color{0.03f, 0.02f, 0.10f, 0.6f});
    dim->SetRaycastTarget(true);
    dim->gameObject()->SetActive(false);
    // The dimmer and the hint are separate objects because the all-tracks choice is drawn between
    // them, so the popup holds each in its own field.
    pop->imgTutorialBG = dim;
    pop->imgCheckMarkAll =
        Choice("MusicAll", card, -kChoiceX, choiceY, "txt-all-tracks", pop, &PopupMusic::_OnclickAll);

    GameObject* hint = GameObject::Create("MusicHint", card);
    const float allBottom = choiceY - kChoiceHeight / 2;
    // The hand's fingertip, 18 left of and 60 above its picture's centre, on the choice's edge.
    Picture("Hand", hint->transform(), "art/tutorial/hand.svg", {-kChoiceX + 18, allBottom + 6 - 60},
            {128, 128});
    // With three tracks the choice's lower edge is at 191, so the bubble covers -99 to 81 and lies
    // over the first two rows while it is shown.
    Image* bubble = Picture("Bubble", hint->transform(), "art/music/hint_bubble.svg",
                            {-kChoiceX + 105, allBottom - 200}, {600, 180});
    OneLine(Localize(Label("Caption", bubble->transform(), {0, -14}, {540, 100}, "", 46,
                           Color::FromRGBA8(60, 36, 120)),
                     "txt-music-hint"),
            46);
    hint->SetActive(false);
    pop->allTutoriall = hint;
    return pop;
}
