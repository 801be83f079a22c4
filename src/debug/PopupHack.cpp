/*
 * Turns the panel's buttons and dropdowns into stored preferences, and applies some of them to
 * live objects. The preferences are the only record of the switches: a click writes the new value,
 * then the objects and labels are set from what the store returns. Init applies the stored state
 * at the start, Show brings the dropdowns and labels up to date before the popup opens, and Hide
 * flushes the store.
 */
#include "debug/PopupHack.h"

#include <algorithm>

#include "debug/CaptureScreen.h"
#include "debug/HackCode.h"
#include "debug/PopupAdNetworks.h"
#include "debug/ShowFPS.h"
#include "flow/AudioManager.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"

namespace Tessaloom::UI::Hack {

namespace {

bool Flag(PrefKeys::Key key) {
    return ZorbPlayerPrefs::GetBool(key);
}

void SetFlag(PrefKeys::Key key, bool value) {
    ZorbPlayerPrefs::SetBool(key, value);
    tl::PlayerPrefs::Save();
}

// Resets a switch: off, and the key gone.
void Forget(PrefKeys::Key key) {
    // Unlike SetFlag this does not flush; the caller must save after its last reset, as
    // OnClick_DeactiveHack does through Hide.
    ZorbPlayerPrefs::SetBool(key, false);
    tl::PlayerPrefs::DeleteKey(key);
}

void SetLabel(tl::Ref<tl::Text>& label, const char* text) {
    if (label) label->SetText(text);
}

void Activate(tl::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

int PopupHack::BlockSpawner() {
    return ZorbPlayerPrefs::GetInt(KEY_BLOCK_SPAWNER, 0);
}
void PopupHack::SetBlockSpawner(int index) {
    ZorbPlayerPrefs::SetInt(KEY_BLOCK_SPAWNER, index);
    tl::PlayerPrefs::Save();
}
bool PopupHack::IsRemoveAds() {
    return Flag(PrefKeys::KEY_REMOVE_ADS);
}
void PopupHack::SetIsRemoveAds(bool v) {
    SetFlag(PrefKeys::KEY_REMOVE_ADS, v);
}
bool PopupHack::IsCaptureScreen() {
    return Flag(PrefKeys::KEY_CAPTURE_SCREEN);
}
void PopupHack::SetIsCaptureScreen(bool v) {
    SetFlag(PrefKeys::KEY_CAPTURE_SCREEN, v);
}
bool PopupHack::IsShowFps() {
    return Flag(PrefKeys::KEY_SHOW_FPS);
}
void PopupHack::SetIsShowFps(bool v) {
    SetFlag(PrefKeys::KEY_SHOW_FPS, v);
}
bool PopupHack::IsDebugLog() {
    return Flag(PrefKeys::KEY_HACK_DEBUG);
}
void PopupHack::SetIsDebugLog(bool v) {
    SetFlag(PrefKeys::KEY_HACK_DEBUG, v);
}
bool PopupHack::IsShowMediation() {
    return Flag(PrefKeys::KEY_IS_SHOW_MEDIATION_DEBUG);
}
void PopupHack::SetIsShowMediation(bool v) {
    SetFlag(PrefKeys::KEY_IS_SHOW_MEDIATION_DEBUG, v);
}

std::optional<GameMode> PopupHack::StoredMode() {
    return GameModeFromName(tl::PlayerPrefs::GetString(PrefKeys::KEY_HACK_GAME_MODE, ""));
}

void PopupHack::Start() {
    Init();
}

void PopupHack::Init() {
    // While the panel is locked the stored values are neither applied nor erased, so they count
    // again once it is unlocked.
    if (!HackCode::IsHackActive()) return;
    Activate(canvasDebugLog.get(), IsDebugLog());
    if (showFPS) Activate(showFPS->gameObject(), IsShowFps());
    CaptureScreen::isCaptureScreen = IsCaptureScreen();
}

void PopupHack::WriteLabels() {
    SetLabel(txtRemoveAds, IsRemoveAds() ? "True" : "False");
    SetLabel(txtCaptureScreen, IsCaptureScreen() ? "Enable" : "Disable");
    SetLabel(txtShowFps, IsShowFps() ? "Enable" : "Disable");
    SetLabel(txtDebug, IsDebugLog() ? "Show" : "Hide");
    SetLabel(txtMediation, IsShowMediation() ? "Show" : "Hide");
}

void PopupHack::Show() {
    if (tl::Dropdown* bag = dropdownBlockSpawner.get()) {
        // The size is cast to int before the subtraction, since an unsigned 0 - 1 would wrap. An
        // empty dropdown gives last = 0, and so index 0.
        int last = std::max(0, int(bag->options().size()) - 1);
        int index = std::clamp(BlockSpawner(), 0, last);
        // A stored index past the end is corrected in the store too, so that the dropdown and the
        // stored bag agree: with 3 options a stored 5 becomes 2.
        if (index != BlockSpawner()) SetBlockSpawner(index);
        bag->SetValueWithoutNotify(index);
    }
    // Options count from 0 and game modes from 1, so mode 3 selects option 2; OnClick_Mode adds
    // the 1 back. Setting the value without notifying keeps opening the panel from counting as a
    // choice.
    if (tl::Dropdown* mode = dropdownMode.get())
        mode->SetValueWithoutNotify(int(GameController::gameMode) - 1);
    WriteLabels();
    RunShow();
}

void PopupHack::Hide() {
    tl::PlayerPrefs::Save();
    RunHide();
}

void PopupHack::OnClock_BlockSpawner() {
    if (!IsShow() || !dropdownBlockSpawner) return;
    AudioManager::Instance()->PlayButtonClickSound();
    SetBlockSpawner(dropdownBlockSpawner->value());
}

void PopupHack::OnClick_RemoveAds() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    SetIsRemoveAds(!IsRemoveAds());
    WriteLabels();
}

void PopupHack::OnClick_ShowFps() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    SetIsShowFps(!IsShowFps());
    if (showFPS) Activate(showFPS->gameObject(), IsShowFps());
    WriteLabels();
}

void PopupHack::OnClick_CaptureScreen() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    SetIsCaptureScreen(!IsCaptureScreen());
    CaptureScreen::isCaptureScreen = IsCaptureScreen();
    WriteLabels();
}

void PopupHack::OnClick_Debug() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    SetIsDebugLog(!IsDebugLog());
    Activate(canvasDebugLog.get(), IsDebugLog());
    WriteLabels();
}

void PopupHack::OnClick_ShowMediation() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    SetIsShowMediation(!IsShowMediation());
    // The labels are written before the ad screen opens, and the screen opens only when this click
    // turned the switch on. Turning it off does not close a screen already showing.
    WriteLabels();
    // There is no vendor debugger: the ad screen opens now, and at every start while on.
    if (IsShowMediation() && adNetworks) adNetworks->Show();
}

void PopupHack::OnClick_Mode() {
    if (!IsShow() || !dropdownMode) return;
    AudioManager::Instance()->PlayButtonClickSound();
    // The clamp keeps the cast within modes 1 to 5: option 0 gives mode 1, and a value of 7 is
    // held at 4 and gives mode 5.
    GameMode mode = GameMode(std::clamp(dropdownMode->value(), 0, 4) + 1);
    tl::PlayerPrefs::SetString(PrefKeys::KEY_HACK_GAME_MODE, GameModeName(mode));
    tl::PlayerPrefs::Save();
    // The choice is stored even when it is the current mode, but then the panel stays open and the
    // running game goes on. Otherwise gameMode must change before restartGame runs, so that the
    // new game starts in the chosen mode.
    if (mode == GameController::gameMode) return;
    GameController::gameMode = mode;
    Hide();
    if (restartGame) restartGame();
}

void PopupHack::OnClick_DeactiveHack() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    ZorbPlayerPrefs::SetInt(KEY_BLOCK_SPAWNER, 0);
    tl::PlayerPrefs::DeleteKey(KEY_BLOCK_SPAWNER);
    if (dropdownBlockSpawner) dropdownBlockSpawner->SetValueWithoutNotify(0);
    Forget(PrefKeys::KEY_REMOVE_ADS);
    Forget(PrefKeys::KEY_SHOW_FPS);
    if (showFPS) Activate(showFPS->gameObject(), false);
    Forget(PrefKeys::KEY_CAPTURE_SCREEN);
    CaptureScreen::isCaptureScreen = false;
    Forget(PrefKeys::KEY_HACK_DEBUG);
    Activate(canvasDebugLog.get(), false);
    // Must follow the resets, because the labels are read back from the store. Hide then flushes
    // all the deletions at once.
    WriteLabels();
    Hide();
}

}  // namespace Tessaloom::UI::Hack
