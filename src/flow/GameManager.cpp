/*
 * Runs the life of a game controller from creation to replacement. Start either adopts a
 * controller that is already set or creates one, and both ways end in SetupGamePlay, which uses up
 * one game of the counter and wires the events. Replay reads that counter to choose between a new
 * controller and a scene reload. The waiting steps are routines, so the calls that start them
 * return before the new game exists.
 */
#include "flow/GameManager.h"

#include <memory>

#include "flow/FlowKeys.h"
#include "flow/PopupLoadScene.h"
#include "flow/PopupNoInternet.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "services/AdsControl.h"

using namespace tl;

bool GameManager::IsShowHelpMng() {
    return ZorbPlayerPrefs::GetBool(KEY_IS_SHOW_HELP_NEW);
}

void GameManager::SetIsShowHelpMng(bool value) {
    ZorbPlayerPrefs::SetBool(KEY_IS_SHOW_HELP_NEW, value, true);
}

void GameManager::Awake() {
    // A finished tutorial means the saved tray may come back into the first bag.
    if (IsShowHelpMng()) ZorbPlayerPrefs::SetBool(KEY_IS_START, true);
}

void GameManager::Start() {
    Application::targetFrameRate = 60;
    // With NumberLevel 5 the first game leaves 4 and four replays bring the counter to 0; the
    // fifth replay then reloads the scene.
    numberLevel = NumberLevel;
    // ShowAds runs when the bar is full and then waits 2 more seconds before hiding the screen, so
    // with the default timeAutoRun of 2 the screen stays about 4 seconds.
    if (popupLoadScene) popupLoadScene->Show(true, [this] { ShowAds(); });
    if (adsControl) adsControl->ShowBannerAds(kBannerPlacement);
    if (!currentGamePlay)
        StartRoutine(WaitForReplay(0));
    else
        SetupGamePlay();
}

void GameManager::ShowAds() {
    if (adsControl) {
        adsControl->isShowFirstAOA = true;
        adsControl->ShowAOA();
        adsControl->ShowBannerAds(kBannerPlacement);
    }
    StartRoutine(IEHideLoading());
}

Routine GameManager::IEHideLoading() {
    co_await Wait(2.0f);
    if (popupLoadScene) popupLoadScene->Hide();
}

void GameManager::SetupGamePlay() {
    GameObject* go = currentGamePlay.get();
    if (!go) return;
    // Counted once per call with a controller, so a second call for the same controller would
    // bring the reload one game closer.
    numberLevel -= 1;
    if (wireGamePlay)
        wireGamePlay(go);
    else
        Debug::LogWarning("GameManager: nothing wires '{0}'", go->name);
    if (popupNoInternet && PopupNoInternet::CheckShow()) popupNoInternet->Show();
}

void GameManager::Replay(float delay) {
    if (numberLevel <= 0)
        StartRoutine(ReloadScene(delay));
    else
        StartRoutine(WaitForReplay(delay));
}

void GameManager::DestroyController() {
    if (GameObject* go = currentGamePlay.get()) Destroy(go);
    // Cleared at once, so a later check of currentGamePlay finds no controller whenever the
    // destruction itself takes effect.
    currentGamePlay = nullptr;
}

void GameManager::DestroyCurrentGamePlay() {
    GameObject* go = currentGamePlay.get();
    if (!go) return;
    // The hook must run first, while the controller still holds its cells.
    if (returnBoardToPool) returnBoardToPool(go);
    DestroyController();
}

Routine GameManager::WaitForReplay(float delay) {
    // The old controller goes before the delay, so the wait passes without a board. The end of the
    // frame separates its removal from the creation of the next one.
    if (currentGamePlay) {
        DestroyController();
        co_await EndOfFrame();
    }
    if (delay > 0) co_await Wait(delay);
    GameObject* go = Resources::Instantiate(kGamePlayTemplate, transform());
    if (!go) co_return;  // logged by Resources
    go->name = "GamePlay";
    Transform* t = go->transform();
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalScale({1, 1, 1});
    t->SetSizeDelta({0, 0});
    // Must be set before SetupGamePlay, which reads it and does nothing when it is empty.
    currentGamePlay = go;
    SetupGamePlay();
}

Routine GameManager::ReloadScene(float delay) {
    DestroyController();
    if (delay > 0) co_await Wait(delay);
    // Without auto-run the bar starts no fill of its own; the loop below moves it.
    if (popupLoadScene) popupLoadScene->Show(false, nullptr);
    if (adsControl) adsControl->DestroyBanner();
    float minDisplay = 0.5f;
    Scene* active = SceneManager::ActiveScene();
    std::string name = active ? active->name() : std::string("Game");
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(name);
    if (!op) {
        Debug::LogError("GameManager: reload of '{0}' did not start", name);
        co_return;
    }
    // Holds the loaded scene back until the loop has also used up the minimum display time.
    op->allowSceneActivation = false;
    ++reloadCount;
    for (;;) {
        // Both conditions must hold: a quick load still shows the screen for 0.5 seconds, about 30
        // passes at 60 frames a second, and a slow one is waited for.
        if (op->progress >= 0.9f && minDisplay <= 0) {
            if (popupLoadScene) popupLoadScene->Hide();
            op->allowSceneActivation = true;
            co_return;
        }
        minDisplay -= Time::deltaTime;
        // Progress counts as complete at 0.9, so it is scaled to fill the bar: 0.45 shows as half.
        if (popupLoadScene) popupLoadScene->SetProccess(op->progress / 0.9f);
        co_await EndOfFrame();
    }
}
