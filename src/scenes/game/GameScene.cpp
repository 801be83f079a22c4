#include "scenes/game/GameScene.h"

#include <fontconfig/fontconfig.h>

#include <future>
#include <string>

#include "debug/DebugHooks.h"
#include "flow/AudioManager.h"
#include "flow/FlowHooks.h"
#include "flow/FlowKeys.h"
#include "flow/GameManager.h"
#include "flow/MusicHooks.h"
#include "flow/PopupContinue.h"
#include "flow/PopupLoadScene.h"
#include "flow/PopupPause.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Sprite.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/board/GameBoardGenerator.h"
#include "puzzle/play/GameController.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/play/GamePlayUI.h"
#include "puzzle/rescue/PopupRescue.h"
#include "rewards/DailyGiftHooks.h"
#include "rewards/PopupDailyGift.h"
#include "rewards/PopupEndGame.h"
#include "rewards/PopupLeaderboardFake.h"
#include "rewards/RewardsHooks.h"
#include "rewards/leaderboard/LeaderboardHooks.h"
#include "rewards/leaderboard/LeaderboardServer.h"
#include "scenes/game/DailyGiftScene.h"
#include "scenes/game/DebugScene.h"
#include "scenes/game/EndGameScene.h"
#include "scenes/game/GameBackdrop.h"
#include "scenes/game/GameSceneArt.h"
#include "scenes/game/LanguageScene.h"
#include "scenes/game/LayoutHooks.h"
#include "scenes/game/LeaderboardScene.h"
#include "scenes/game/MessagePopups.h"
#include "scenes/game/MusicScene.h"
#include "scenes/game/PausePopups.h"
#include "scenes/game/RescueScene.h"
#include "services/AdsControl.h"
#include "services/NetMonobehavior.h"
#include "services/ServicesHooks.h"
#include "sound/GameSounds.h"
#include "ui/FixResolutionCanvas.h"
#include "ui/InputManager.h"
#include "ui/LocalizationHooks.h"
#include "ui/LocalizationManager.h"
#include "ui/PopupLanguage.h"
#include "ui/TextFitHooks.h"
#include "ui/ThemeManager.h"
#if __has_include("scenes/game/GamePlayTemplate.h")
#include "scenes/game/GamePlayTemplate.h"
#include "ui/UiBuild.h"
#define TL_HAS_GAMEPLAY_TEMPLATE 1
#endif

using namespace tl;

using namespace UiBuild;

namespace {

// The art behind the loading screen and the game, across the whole window.
constexpr const char* kBackgroundArt = "art/ui/background.svg";

// The blend of width and height each screen shape fits by. Every screen is laid out for the
// 1080 x 1920 reference (ratio 0.5625): a narrower screen fits the width, so a tall phone gets
// the extra height; a wider one fits the height, so a tablet or a landscape window gets the
// extra width. The rows sit at common shapes; between two rows the nearer one decides, so a
// screen just wider than the reference still fits its width and comes out a little shorter
// than 1920 (never below 1757 units, which every screen still holds).
std::vector<ResolutionFactor> ResolutionTable() {
    return {
        {"Tall phone 9:21", 9.0f / 21, 0},
        {"Tall phone 9:19.5", 9.0f / 19.5f, 0},
        {"Phone 9:18", 0.5f, 0},
        {"Reference 9:16", 0.5625f, 0},
        {"Phone 2:3", 2.0f / 3, 1},
        {"Tablet 3:4", 0.75f, 1},
        {"Square", 1, 1},
        {"Tablet landscape 4:3", 4.0f / 3, 1},
        {"Landscape 16:9", 16.0f / 9, 1},
        {"Landscape 21:9", 21.0f / 9, 1},
    };
}

Canvas* MakeCanvas(const char* name, int order) {
    GameObject* go = GameObject::Create(name);
    Canvas* canvas = go->AddComponent<Canvas>();
    canvas->SetSortingOrder(order);
    CanvasScaler* scaler = go->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({1080, 1920});
    auto* fix = go->AddComponent<FixResolutionCanvas>();
    fix->factors = ResolutionTable();
    auto* tall = go->AddComponent<CanvasScaleSetter>();
    tall->screenAspect = [] { return GameController::Instance()->screenAspect; };
    return canvas;
}

PopupLoadScene* BuildLoading(Transform* parent) {
    GameObject* root = Stretched("PopupLoadScene", parent);
    auto* pop = root->AddComponent<PopupLoadScene>();
    GameObject* panel = Stretched("Panel", root->transform());
    Image* bg = panel->AddComponent<Image>();
    bg->SetSprite(kBackgroundArt);  // also takes every touch while loading
    Picture("Logo", panel->transform(), "art/ui/logo.svg", {0, 330}, {420, 420});
    Label("Title", panel->transform(), {0, 20}, {1000, 160}, "Tessaloom", 120, kGold)->SetOutlineWidth(4);
    Image* back = Picture("BarBack", panel->transform(), "art/ui/loading_bar_back.svg", {0, -420}, {760, 80});
    back->SetType(Image::Type::Sliced);
    Image* fill = Picture("BarFill", back->transform(), "art/ui/loading_bar_fill.svg", {0, 0}, {740, 62});
    fill->SetType(Image::Type::Filled);
    fill->SetFillMethod(Image::FillMethod::Horizontal);
    fill->SetFillOrigin(Image::Origin::Left);
    // Empty from the start: the first frame is shown before the game manager starts the bar.
    fill->SetFillAmount(0);
    Text* label = Label("Percent", panel->transform(), {0, -520}, {600, 90}, "0 %", 56, Color::white());
    pop->panelMenu = panel;
    pop->imgProccess = fill;
    pop->txtProccess = label;
    pop->timeAutoRun = 2.0f;
    return pop;
}

void WireGamePlay(GameObject* go, GameManager* gm) {
    GamePlay* gp = go->GetComponent<GamePlay>();
    if (!gp) {
        Debug::LogError("Game scene: '{0}' has no GamePlay", go->name);
        return;
    }
    if (auto* ui = go->GetComponent<GamePlayUI>()) {
        Ref<GameManager> ref = gm;
        ui->OnShowPause.AddListener([ref] {
            if (ref && ref->popPause) ref->popPause();
        });
        ui->OnRescueGame.AddListener([ref] {
            if (ref && ref->popRescue) ref->popRescue();
        });
    }
    if (auto* pause = FindObjectOfType<PopupPause>(true)) pause->newsBadge = gp->imgNotifical;
    ThemeTags::TagTree(go);
    Ref<GameManager> ref = gm;
    gp->OnEndGame = [ref](int score) {
        if (ref && ref->popLeaderboardFake) ref->popLeaderboardFake(score);
    };
}

void BuildGameScene() {
    BuildScope scope;
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject::Create("InputManager")->AddComponent<InputManager>();
    GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
    GameObject::Create("UIThemeManager")->AddComponent<UIThemeManager>();

    GameObject* audioGo = GameObject::Create("AudioManager");
    auto* audio = audioGo->AddComponent<AudioManager>();
    audio->audioSource = audioGo->AddComponent<AudioSource>();
    audio->audioSoundPunch = audioGo->AddComponent<AudioSource>();
    audio->clickSound = GameSounds::Get("click");
    audio->gameOverSound = GameSounds::Get("fail");

    auto* ads = GameObject::Create("AdsControl")->AddComponent<AdsControl>();
    NetMonobehavior::Instance();  // the first scene load creates it; it lasts the whole run

    Canvas* back = MakeCanvas("BackgroundCanvas", -10);
    Image* bg = Stretched("Background", back->transform())->AddComponent<Image>();
    bg->SetSprite(kBackgroundArt);
    bg->SetRaycastTarget(false);

    Canvas* game = MakeCanvas("GameCanvas", 0);
    GameObject* gmGo = Stretched("GameManager", game->transform());
    auto* gm = gmGo->AddComponent<GameManager>();
    gm->adsControl = ads;

    Canvas* popups = MakeCanvas("PopupCanvas", 10);
    PopupEndGame* endGame = BuildEndGame(popups->transform(), gm, ads);
    PopupLeaderboardFake* celebration = BuildCelebration(popups->transform(), endGame);
    Ref<PopupDailyGift> giftRef = BuildDailyGift(popups->transform(), ads, endGame);
    endGame->popupDailyGift = giftRef;
    Ref<PopupRescue> rescueRef = BuildRescuePopup(popups->transform(), ads);
    gm->popRescue = [rescueRef] {
        if (rescueRef) rescueRef->Show();
    };
    // The continue popup waits for whoever hosts it; the game's own flow never opens it.
    PopupContinue* popupContinue = BuildContinuePopup(popups->transform(), gm);
    Ref<PopupPause> pauseRef = BuildPausePopup(popups->transform(), gm, ads, popupContinue);
    BuildMusicScene(popups->transform());  // the chooser opens above the pause popup
    Ref<PopupLanguage> languageRef = BuildLanguagePopup(popups->transform());
    if (pauseRef)
        pauseRef->showLanguage = [languageRef] {
            if (languageRef) languageRef->Show();
        };
    gm->popPause = [pauseRef] {
        if (pauseRef) pauseRef->Show();
    };
    LeaderboardPopups leaderboard = BuildLeaderboard(popups->transform(), endGame);
    MessagePopups messages = BuildMessagePopups(popups->transform(), gm);
    leaderboard.UseMessagePopups(messages.loading, messages.message);

    Canvas* loading = MakeCanvas("LoadingCanvas", 20);
    gm->popupLoadScene = BuildLoading(loading->transform());
    gm->popupLoadScene->showDailyGift = [giftRef] {
        if (giftRef) giftRef->Show();
    };

    Ref<PopupLeaderboardFake> celebrationRef = celebration;
    gm->popLeaderboardFake = [celebrationRef](int score) {
        if (celebrationRef) celebrationRef->Show(score);
    };
    Ref<GameManager> gmRef = gm;
    gm->wireGamePlay = [gmRef](GameObject* go) {
        if (gmRef) WireGamePlay(go, gmRef.get());
    };
    BuildDebugTools(game->transform(), popups->transform(), gm);
    auto* keeper = gmGo->AddComponent<GameBackdropKeeper>();
    keeper->gameManager = gm;
    Ref<GameBackdropKeeper> keeperRef = keeper;
    gm->returnBoardToPool = [keeperRef](GameObject* go) {
        // The still copy first: the cells leave the screen with the pool.
        if (keeperRef) keeperRef->Leave(go);
        if (auto* board = go->GetComponentInChildren<GameBoardGenerator>(true)) board->PutBackToPool();
    };
    for (Canvas* canvas : {back, game, popups, loading})
        ThemeTags::TagTree(canvas->gameObject());
}

}  // namespace

namespace {
std::future<FcBool> preparedFonts;  // the font configuration read ahead of the first frame
}  // namespace

void PrepareGameScene(int pixelWidth, int pixelHeight) {
    // The first frame's costliest art: the background, drawn across the whole window.
    if (auto art = Sprite::Load(kBackgroundArt)) art->Prepare(pixelWidth, pixelHeight);
    // Its title needs the font configuration, which takes a while to read the first time;
    // the text module finds it read (fontconfig may be set up from any thread).
    if (!preparedFonts.valid()) preparedFonts = std::async(std::launch::async, [] { return FcInit(); });
}

void AbandonGameScene() {
    // The font library, which releases fontconfig at its end, is never made now.
    if (preparedFonts.valid() && preparedFonts.get()) FcFini();
}

void RegisterGameScene() {
    // The effects render on worker threads meanwhile; the scene's builder takes them.
    GameSounds::PrepareInBackground();
#ifdef TL_HAS_GAMEPLAY_TEMPLATE
    RegisterGamePlayTemplate();
#endif
    RegisterFlowHooks();
    RegisterMusicHooks();
    RegisterServicesHooks();
    NetMonobehavior::SetServerAddress(
        [] { return Tessaloom::UI::Leaderboard::LeaderboardServer::Address(); });
    RegisterLayoutHooks();
    RegisterRewardsHooks();
    RegisterDailyGiftHooks();
    RegisterDebugHooks();
    RegisterLeaderboardHooks();
    RegisterLocalizationHooks();
    RegisterThemeHooks();
    RegisterTextFitHooks();
    SceneManager::Register("Game", BuildGameScene);
}
