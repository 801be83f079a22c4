// PopupHack: the testers' debug panel behind HackCode. Six switches, each stored at once:
// the debug spawn bag, no interstitial/banner/app-open ads, a screenshot at each failed game,
// the frame counter, the log console, and the ad screen at the next start; plus the game mode
// of the next games. The switches take effect on the console, the counter and the screenshots
// only once the panel is unlocked.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "foundations/PrefKeys.h"
#include "platform/core/Ref.h"
#include "puzzle/play/GameController.h"
#include "ui/Popup.h"

namespace tl {
class Dropdown;
class GameObject;
class Text;
}  // namespace tl

namespace Tessaloom::UI::Hack {

class ShowFPS;
class PopupAdNetworks;

class PopupHack : public Popup {
  public:
    static constexpr PrefKeys::Key KEY_BLOCK_SPAWNER = PrefKeys::KEY_BLOCK_SPAWNER;

    // Configuration.
    tl::Ref<tl::GameObject> canvasDebugLog;  // the log console's layer
    tl::Ref<ShowFPS> showFPS;
    tl::Ref<tl::Dropdown> dropdownBlockSpawner;
    tl::Ref<tl::Dropdown> dropdownMode;  // the game mode of the next games
    tl::Ref<tl::Text> txtRemoveAds, txtCaptureScreen, txtShowFps, txtDebug, txtMediation;
    tl::Ref<PopupAdNetworks> adNetworks;  // what the mediation switch opens
    // Starts a new game in the mode just chosen (the scene hands over the replay).
    std::function<void()> restartGame;

    // The stored switches (every write is flushed at once).
    static int BlockSpawner();
    static void SetBlockSpawner(int index);
    static bool IsRemoveAds();
    static void SetIsRemoveAds(bool value);
    static bool IsCaptureScreen();
    static void SetIsCaptureScreen(bool value);
    static bool IsShowFps();
    static void SetIsShowFps(bool value);
    static bool IsDebugLog();
    static void SetIsDebugLog(bool value);
    static bool IsShowMediation();
    static void SetIsShowMediation(bool value);
    // The mode the panel chose, when one is stored.
    static std::optional<GameMode> StoredMode();

    // At the panel's start: applies the stored switches when the panel is unlocked.
    void Init();
    void Show();
    void Hide();

    void OnClock_BlockSpawner();
    void OnClick_RemoveAds();
    void OnClick_ShowFps();
    void OnClick_CaptureScreen();
    void OnClick_Debug();
    void OnClick_ShowMediation();
    void OnClick_DeactiveHack();
    void OnClick_Mode();

    void Start() override;

  private:
    void WriteLabels();
};

}  // namespace Tessaloom::UI::Hack
