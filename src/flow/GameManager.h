// GameManager: the entry of the game scene. It sets the frame rate, shows the loading
// screen, creates the board-level controller "GamePlay" from the "TLM/GamePlay"
// template as its own child, wires the controller's events to the scene's popups, and
// runs every replay: a fresh controller in place, or after NumberLevel games on one
// scene load a reload of the whole scene behind the loading screen.
#pragma once

#include <functional>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

class AdsControl;
class PopupLoadScene;
class PopupNoInternet;

class GameManager : public tl::Component {
  public:
    static constexpr const char* kBannerPlacement = "GameManager_Init";
    static constexpr const char* kGamePlayTemplate = "TLM/GamePlay";

    // Configuration (set by the scene).
    tl::Ref<AdsControl> adsControl;
    tl::Ref<PopupLoadScene> popupLoadScene;
    // Shown at every new game while the device is offline.
    tl::Ref<PopupNoInternet> popupNoInternet;
    // The end-of-game entry (the new-best celebration); receives the final score.
    std::function<void(int)> popLeaderboardFake;
    // Pause and rescue popups, wired once they exist.
    std::function<void()> popPause;
    std::function<void()> popRescue;
    int NumberLevel = 5;  // games per scene load before a replay reloads the scene
    // Connects a new controller's events (end of game, failure) to the popups; set by
    // the scene, which knows both sides, so the flow does not depend on the puzzle.
    std::function<void(tl::GameObject* gamePlay)> wireGamePlay;
    // Returns the controller's board cells to their pool before it is destroyed.
    std::function<void(tl::GameObject* gamePlay)> returnBoardToPool;

    int numberLevel = 0;  // games left before the next reload
    tl::Ref<tl::GameObject> currentGamePlay;

    // The first-play tutorial is finished ("IsShowHelpNew" == 1); writing flushes.
    static bool IsShowHelpMng();
    static void SetIsShowHelpMng(bool value);

    // A new game after `delay` seconds (a fresh controller or a scene reload).
    void Replay(float delay);
    // Returns the board cells to their pool and destroys the controller.
    void DestroyCurrentGamePlay();
    // Wires the current controller (no-op without one), then shows the no-connection notice
    // when the device is offline.
    void SetupGamePlay();
    void ShowAds();

    // How many times this process reloaded the game scene for a replay (tests, the dump).
    static inline int reloadCount = 0;

    void Awake() override;
    void Start() override;

  private:
    tl::Routine WaitForReplay(float delay);
    tl::Routine ReloadScene(float delay);
    tl::Routine IEHideLoading();
    void DestroyController();
};
