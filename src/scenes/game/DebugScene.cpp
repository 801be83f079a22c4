/*
 * Builds the debug panel behind an invisible corner button, the overlay with the frame counter and
 * log console, and the list of ad networks. Taps go from the corner button to HackCode, which
 * holds the panel; the panel's rows call PopupHack, which holds the tools it controls and a
 * callback that restarts the game. BuildDebugTools also wraps the game manager's wireGamePlay
 * hook, so that a game-play object wired later gets a capture on failure and a hold condition on
 * its timer. It therefore has to run before the manager wires the first one.
 */
#include "scenes/game/DebugScene.h"

#include <string>
#include <vector>

#include "debug/CaptureScreen.h"
#include "debug/HackCode.h"
#include "debug/LogConsole.h"
#include "debug/PopupAdNetworks.h"
#include "debug/PopupHack.h"
#include "debug/ShowFPS.h"
#include "flow/GameManager.h"
#include "flow/PopupContinue.h"
#include "flow/PopupLoadScene.h"
#include "flow/PopupPause.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/modes/Timer.h"
#include "puzzle/play/GameController.h"
#include "puzzle/play/GamePlay.h"
#include "ui/FixResolutionCanvas.h"
#include "ui/UiBuild.h"

using namespace tl;
using namespace UiBuild;
using namespace Tessaloom::UI::Hack;

namespace {

// Alpha 214 of 255, about 84 percent, so the game stays visible through the panels.
constexpr Color kPanelInk = Color::FromRGBA8(28, 22, 70, 214);
constexpr Color kButtonTint = Color::FromRGBA8(96, 78, 210);

GameObject* Box(const char* name, Transform* parent, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetAnchoredPosition(pos);
    go->transform()->SetSizeDelta(size);
    return go;
}

// The position is the rectangle's centre, not where the text begins: a row caption at -180, 440
// wide, starts at -400 and ends at 40, ten short of its button.
Text* LeftLabel(const char* name, Transform* parent, Vector2 pos, Vector2 size, const std::string& text,
                float font, Color color) {
    Text* t = Label(name, parent, pos, size, text, font, color);
    t->SetAlignment(TextAnchor::MiddleLeft);
    return t;
}

Image* ButtonArt(GameObject* go) {
    Image* art = go->AddComponent<Image>();
    art->SetSprite(std::string("art/ui/button.svg"));
    art->SetType(Image::Type::Sliced);
    art->SetColor(kButtonTint);
    art->SetRaycastTarget(true);
    return art;
}

// A switch row: its caption on the left, a button showing the state on the right.
Text* SwitchRow(Transform* card, float y, const char* caption, const char* button, PopupHack* panel,
                void (PopupHack::*handler)()) {
    // The state label starts empty and is returned for the panel to keep, since its text depends
    // on settings this builder does not read.
    LeftLabel("Caption", card, {-180, y}, {440, 90}, caption, 44, kSoftWhite);
    GameObject* go = Box(button, card, {220, y}, {340, 104});
    auto* b = go->AddComponent<Button>();
    b->SetTargetGraphic(ButtonArt(go));
    OnClick(b, panel, handler);
    return Label("State", go->transform(), {0, 4}, {300, 90}, "", 44, Color::white());
}

// Two labels are involved: the row's fixed caption at the left, and the empty one inside the
// button that the dropdown uses to show its choice.
Dropdown* DropdownRow(Transform* card, float y, const char* caption, const char* name,
                      std::vector<std::string> options) {
    LeftLabel("Caption", card, {-180, y}, {440, 90}, caption, 44, kSoftWhite);
    GameObject* go = Box(name, card, {220, y}, {340, 104});
    Image* art = ButtonArt(go);
    Text* shown = Label("Caption", go->transform(), {0, 4}, {300, 90}, "", 40, Color::white());
    auto* d = go->AddComponent<Dropdown>();
    d->SetTargetGraphic(art);
    d->SetCaptionText(shown);
    d->listSprite = "art/ui/button.svg";
    d->listColor = Color::FromRGBA8(44, 34, 110);
    d->selectedItemColor = Color::FromRGBA8(255, 255, 255, 36);
    // Eight bags at this height make a list 672 tall.
    d->itemHeight = 84;
    d->SetOptions(std::move(options));
    return d;
}

Button* CardButton(Transform* card, const char* name, Vector2 pos, const char* caption,
                   std::function<void()> fn) {
    GameObject* go = Box(name, card, pos, {340, 110});
    auto* b = go->AddComponent<Button>();
    b->SetTargetGraphic(ButtonArt(go));
    b->onClick.AddListener(std::move(fn));
    Label("Caption", go->transform(), {0, 4}, {300, 90}, caption, 46, Color::white());
    return b;
}

Canvas* OverlayCanvas() {
    // No parent is given: the counter and console stay up when a game or popup canvas is switched
    // off.
    GameObject* go = GameObject::Create("DebugCanvas");
    Canvas* canvas = go->AddComponent<Canvas>();
    canvas->SetSortingOrder(30);  // over the popups and the loading screen, under a full-screen ad
    go->AddComponent<CanvasScaler>()->SetReferenceResolution({1080, 1920});
    // As the game's canvases: phones fit the width, from 2:3 on the height.
    go->AddComponent<FixResolutionCanvas>()->factors = {{"Tall", 9.0f / 21, 0},
                                                        {"Reference 9:16", 0.5625f, 0},
                                                        {"Phone 2:3", 2.0f / 3, 1},
                                                        {"Landscape", 21.0f / 9, 1}};
    return canvas;
}

// A panel hanging from the top edge of its canvas, `top` layout units down.
GameObject* TopPanel(const char* name, Transform* parent, float top, Vector2 size, float x = 0) {
    // Anchor and pivot are both the top centre, so the distance from the top edge holds on any
    // screen height. The frame counter covers 240 to 350 and the console starts at 360, which
    // leaves 10 between them.
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetAnchors({0.5f, 1}, {0.5f, 1});
    go->transform()->SetPivot({0.5f, 1});
    go->transform()->SetAnchoredPosition({x, -top});
    go->transform()->SetSizeDelta(size);
    Image* back = go->AddComponent<Image>();
    back->SetColor(kPanelInk);
    back->SetRaycastTarget(false);
    return go;
}

ShowFPS* BuildFrameCounter(Transform* overlay) {
    GameObject* go = TopPanel("FrameCounter", overlay, 240, {560, 110}, -240);
    auto* fps = go->AddComponent<ShowFPS>();
    fps->txtFPS =
        LeftLabel("Fps", go->transform(), {0, 24}, {520, 50}, "", 34, Color::FromRGBA8(140, 255, 170));
    fps->txtWork = LeftLabel("Work", go->transform(), {0, -26}, {520, 50}, "", 30, kSoftWhite);
    go->SetActive(false);
    return fps;
}

GameObject* BuildConsole(Transform* overlay) {
    constexpr int kRows = 14;
    constexpr float kRow = 40;
    // 14 rows of 40 and 24 spare: 584 tall, with 12 free above and below the rows.
    GameObject* go = TopPanel("LogConsole", overlay, 360, {1040, kRows * kRow + 24});
    // Cuts off what sticks out, which matters since the rows do not wrap.
    go->AddComponent<RectMask2D>();
    // Only a strip along the right edge takes the drags that scroll it: every other touch goes
    // through to the game and the popups under the console.
    GameObject* strip = Box("LogScroll", go->transform(), {520 - 40, 0}, {80, kRows * kRow});
    Image* grip = strip->AddComponent<Image>();
    grip->SetColor(Color::FromRGBA8(255, 255, 255, 28));
    grip->SetRaycastTarget(true);
    auto* console = go->AddComponent<LogConsole>();
    // Centre of the first row: 280 - 20 = 260. The last is at 260 - 13 * 40 = -260, so the rows
    // fill the middle 560 exactly.
    float top = (kRows * kRow) / 2 - kRow / 2;
    for (int i = 0; i < kRows; ++i) {
        // Spans -500 to 420, which stays clear of the scroll strip that begins at 440.
        Text* row = LeftLabel("Row", go->transform(), {-40, top - i * kRow}, {920, kRow}, "", 26, kSoftWhite);
        row->SetWrap(false);
        console->rows.emplace_back(row);
    }
    console->rowHeight = kRow;
    go->SetActive(false);
    return go;
}

PopupAdNetworks* BuildAdNetworks(Transform* popups) {
    auto [root, card] = MakePopup("PopupAdNetworks", popups, {1000, 1000});
    auto* pop = root->AddComponent<PopupAdNetworks>();
    PopupTitle(card, "AD NETWORKS", 60, kGold, kBandInset, kCloseRoom);
    Label("Note", card, {0, 250}, {900, 60}, "Stand-ins until the ad networks are built", 34, kSoftWhite);
    for (int i = 0; i < 6; ++i) {
        Text* row = LeftLabel("Row", card, {0, 150 - i * 100.0f}, {900, 96}, "", 30, Color::white());
        pop->rows.emplace_back(row);
    }
    Image* close = PopupClose("AdNetworksClose", card);
    close->SetRaycastTarget(true);
    auto* b = close->gameObject()->AddComponent<Button>();
    b->SetTargetGraphic(close);
    OnClick(b, pop, &PopupAdNetworks::OnClick_Close);
    return pop;
}

PopupHack* BuildPanel(Transform* popups, HackCode* code) {
    auto [root, card] = MakePopup("PopupHack", popups, {920, 1480});
    auto* panel = root->AddComponent<PopupHack>();
    PopupTitle(card, "DEBUG", 64, kGold, kBandInset, kCloseRoom);
    // A cursor that moves down one step before each new row: the bag is at 520, the mode at 390
    // and the last switch at -260. Another row needs its own step, and pushes the two buttons
    // below it further down the 1480 tall card.
    float y = 520;
    constexpr float kStep = 130;
    Dropdown* bag = DropdownRow(card, y, "Spawn bag", "HackBag",
                                {"Normal", "Bag 1", "Bag 2", "Bag 3", "Bag 4", "Bag 5", "Bag 6", "Bag 7"});
    panel->dropdownBlockSpawner = bag;
    Ref<PopupHack> ref = panel;
    // The new index is dropped here; the panel has the dropdown itself in dropdownBlockSpawner,
    // set just above.
    bag->onValueChanged.AddListener([ref](int) {
        if (ref) ref->OnClock_BlockSpawner();
    });
    y -= kStep;
    Dropdown* mode =
        DropdownRow(card, y, "Game mode", "HackMode", {"CLASSIC", "TIMED", "BLAST", "ADVANCE", "CHALLENGE"});
    panel->dropdownMode = mode;
    mode->onValueChanged.AddListener([ref](int) {
        if (ref) ref->OnClick_Mode();
    });
    y -= kStep;
    panel->txtRemoveAds =
        SwitchRow(card, y, "Remove ads", "HackRemoveAds", panel, &PopupHack::OnClick_RemoveAds);
    y -= kStep;
    panel->txtCaptureScreen =
        SwitchRow(card, y, "Screenshot at fail", "HackCapture", panel, &PopupHack::OnClick_CaptureScreen);
    y -= kStep;
    panel->txtShowFps = SwitchRow(card, y, "Frame counter", "HackFps", panel, &PopupHack::OnClick_ShowFps);
    y -= kStep;
    panel->txtDebug = SwitchRow(card, y, "Log console", "HackConsole", panel, &PopupHack::OnClick_Debug);
    y -= kStep;
    panel->txtMediation =
        SwitchRow(card, y, "Ad networks", "HackMediation", panel, &PopupHack::OnClick_ShowMediation);
    y -= kStep + 40;
    // Calls the panel's own OnClick_DeactiveHack; LOCK calls the method of the same name on
    // HackCode, then hides the panel.
    CardButton(card, "HackReset", {-190, y}, "RESET", [ref] {
        if (ref) ref->OnClick_DeactiveHack();
    });
    Ref<HackCode> codeRef = code;
    CardButton(card, "HackLock", {190, y}, "LOCK", [ref, codeRef] {
        if (!ref || !ref->IsShow()) return;
        if (codeRef) codeRef->OnClick_DeactiveHack();
        ref->Hide();
    });
    Image* close = PopupClose("HackClose", card);
    close->SetRaycastTarget(true);
    auto* b = close->gameObject()->AddComponent<Button>();
    b->SetTargetGraphic(close);
    b->onClick.AddListener([ref] {
        if (ref && ref->IsShow()) ref->Hide();
    });
    return panel;
}

}  // namespace

// The game manager must not be null: its hook is copied and replaced below. The stored mode is
// applied before anything is built, and only while HackCode reports the tools active.
void BuildDebugTools(Transform* gameCanvas, Transform* popups, GameManager* gm) {
    // A mode chosen in the panel plays on in later runs, unless the command line names one.
    if (HackCode::IsHackActive() && !GameController::modeFromCommandLine)
        if (auto mode = PopupHack::StoredMode()) GameController::gameMode = *mode;

    // The invisible button: the top right corner of the game screen, where nothing else is.
    GameObject* button = GameObject::Create("HackCode", gameCanvas);
    // Anchor and pivot are both at the corner, so the 180 x 180 square reaches inward from it on
    // any screen.
    button->transform()->SetAnchors({1, 1}, {1, 1});
    button->transform()->SetPivot({1, 1});
    button->transform()->SetAnchoredPosition({0, 0});
    button->transform()->SetSizeDelta({180, 180});
    Image* img = button->AddComponent<Image>();
    // Alpha 0 draws nothing, while the raycast target below keeps the square touchable.
    img->SetColor(Color(1, 1, 1, 0));
    img->SetRaycastTarget(true);
    auto* code = button->AddComponent<HackCode>();
    code->imgHackCode = img;
    auto* b = button->AddComponent<Button>();
    b->SetTargetGraphic(img);
    OnClick(b, code, &HackCode::OnClick_HackCode);

    Canvas* overlay = OverlayCanvas();
    PopupHack* panel = BuildPanel(popups, code);
    code->hackControl = panel;
    panel->showFPS = BuildFrameCounter(overlay->transform());
    panel->canvasDebugLog = BuildConsole(overlay->transform());
    panel->adNetworks = BuildAdNetworks(popups);
    Ref<GameManager> gmRef = gm;
    panel->restartGame = [gmRef] {
        if (!gmRef) return;
        // The mark comes first, so it is in place when Replay starts.
        PopupContinue::MarkReplay();
        gmRef->Replay(0.5f);
    };

    // The hook holds one function, so the earlier one is kept and called first; replacing it
    // outright would lose the wiring already installed there. A game-play object wired before this
    // point gets none of what follows.
    auto previous = gm->wireGamePlay;
    gm->wireGamePlay = [previous, gmRef](GameObject* go) {
        if (previous) previous(go);
        GamePlay* play = go->GetComponent<GamePlay>();
        if (!play) return;
        play->OnFailGame.AddListener([] { CaptureScreen::OnGame_Fail(); });
        if (Timer* timer = play->timeSlider.get()) {
            // Searched once per game-play object and kept, instead of at every question from the
            // timer.
            Ref<PopupPause> pause = FindObjectOfType<PopupPause>(true);
            timer->holdWhile = [pause, gmRef] {
                if (pause && pause->IsShow()) return true;
                // Read afresh at each call, so a loading screen assigned later still counts. With
                // the pause popup and the manager both gone the answer is false and the timer is
                // not held.
                PopupLoadScene* loading = gmRef ? gmRef->popupLoadScene.get() : nullptr;
                return loading && loading->IsShow();
            };
        }
    };
}
