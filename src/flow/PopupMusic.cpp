/*
 * Lets the player choose which tracks make up the background playlist, and keeps that playlist
 * playing. The stored ticks are the source: the boxes are set from them on opening, and a changed
 * box is stored before the playlist is rebuilt. Editing a box clears IsPlayMusic, confirming a
 * non-empty playlist sets it, and the per-frame update starts a track whenever it is set and the
 * main player is idle. Previews use a second player, so trying a track does not alter the
 * playlist.
 */
#include "flow/PopupMusic.h"

#include "flow/AudioManager.h"
#include "flow/BackgroundMusic.h"
#include "flow/TogglePopupMusic.h"
#include "foundations/PrefKeys.h"
#include "foundations/VariableSystem.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Singleton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"

using namespace tl;

namespace {

void SetShown(const Ref<Image>& img, bool shown) {
    if (Image* i = img.get()) i->gameObject()->SetActive(shown);
}

AudioSource* Main() {
    return BackgroundMusic::Instance()->CurrentAudioSource.get();
}

AudioSource* Preview() {
    return BackgroundMusic::Instance()->BgSourceFake.get();
}

void Stop(AudioSource* source) {
    if (source) source->Stop();
}

bool MusicOn() {
    return AudioManager::Instance()->isMusicEnabled;
}

// A uniformly random position in a playlist of `size` tracks; 0 for an empty one.
int RandomPosition(size_t size) {
    return size == 0 ? 0 : Random::Range(0, static_cast<int>(size));
}

}  // namespace

PopupMusic* PopupMusic::Instance() {
    return Singleton<PopupMusic>::Instance();
}

void PopupMusic::OnEnable() {
    // The second argument names the owner, by which OnDisable removes the listener; the lambda
    // itself could not be found again.
    AudioManager::OnMusicStatusChangedEvent.AddListener([this](bool on) { OnMusicStatusChanged(on); }, this);
}

void PopupMusic::OnDisable() {
    AudioManager::OnMusicStatusChangedEvent.RemoveListenersOf(this);
}

void PopupMusic::Update() {
    UpdateNextMusic();
}

void PopupMusic::OnMusicStatusChanged(bool isOn) {
    if (isOn) return;  // switching on is the caller's: it restarts the current track
    Stop(Main());
    Stop(Preview());
}

void PopupMusic::Show() {
    RunShow();
    InitMain();
    if (!ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_TUTORIAL_FIRST_ALL_MUSIC))
        Invoke("ShowHint", kHintDelay, [this] {
            // The hint waits for the chooser: one confirmed meanwhile shows none.
            if (IsShow() && !ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_TUTORIAL_FIRST_ALL_MUSIC))
                ShowHint(true);
        });
}

void PopupMusic::Hide() {
    // The name must match the one given to Invoke in Show, or a hint still waiting would not be
    // cancelled.
    CancelInvoke("ShowHint");
    ShowHint(false);
    RunHide();
}

void PopupMusic::ShowHint(bool show) {
    SetShown(imgTutorialBG, show);
    if (GameObject* hint = allTutoriall.get()) hint->SetActive(show);
}

void PopupMusic::InitMain() {
    const bool all = ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_CHECK_ALL_MUSIC);
    // The boxes show what is stored; showing is not a change, so nothing stops here.
    for (auto& ref : lstTogglePopupMusicMain) {
        TogglePopupMusic* row = ref.get();
        if (!row || !row->toggle) continue;
        row->toggle->SetIsOnWithoutNotify(row->IsToggleIsOn());
        // The all-tracks choice keeps every box ticked.
        row->toggle->SetInteractable(!all);
    }
    SetShown(imgCheckMarkAll, all);
    SetShown(imgCheckMarkNone, ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_CHECK_NONE_MUSIC));
    for (auto& ref : lstTogglePopupMusicMain) {
        TogglePopupMusic* row = ref.get();
        if (!row) continue;
        // Opening starts with no row marked as previewing, so PreviewRow returns -1 until a play
        // button is pressed.
        row->IsClickPlay = false;
        if (row->imgClick) row->imgClick->SetSprite(sprClickPlay);
    }
    // Chooses the position the next start will use; a track already playing goes on undisturbed.
    currenIndex = RandomPosition(lstAudioClipRandomMain.size());
    VariableSystem::SetValueDropDownMusic(currenIndex);
}

void PopupMusic::_OnclickAll() {
    if (!IsShow()) return;
    _OnclickButtonSound();
    if (!ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_TUTORIAL_FIRST_ALL_MUSIC)) {
        CancelInvoke("ShowHint");
        ShowHint(false);
        ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_TUTORIAL_FIRST_ALL_MUSIC, true);
    }
    // Stored before the boxes tick, so the change handler leaves these ticks alone.
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_CHECK_ALL_MUSIC, true);
    // The two stored choices exclude each other: each of the two buttons sets its own and clears
    // the other.
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_CHECK_NONE_MUSIC, false);
    lstAudioClipRandomMain.clear();
    const auto& clips = BackgroundMusic::Instance()->Clips();
    settingBoxes_ = true;
    for (auto& ref : lstTogglePopupMusicMain) {
        TogglePopupMusic* row = ref.get();
        if (!row) continue;
        if (row->toggle) row->toggle->SetIsOn(true);
        // Stored here because the change handler returns early under the all-tracks choice and
        // stores nothing.
        row->SetIsToggleIsOn(true);
        const int id = row->ID();
        if (id < static_cast<int>(clips.size()))
            lstAudioClipRandomMain.push_back(clips[static_cast<size_t>(id)]);
    }
    settingBoxes_ = false;
    SetShown(imgCheckMarkAll, true);
    SetShown(imgCheckMarkNone, false);
    // IsPlayMusic is left as it was: if it was already set and music is on, the next update starts
    // a track from the full playlist without waiting for OK.
    Stop(Main());
    for (auto& ref : lstTogglePopupMusicMain)
        if (ref && ref->toggle) ref->toggle->SetInteractable(false);
}

void PopupMusic::_OnclickNone() {
    if (!IsShow()) return;
    _OnclickButtonSound();
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_CHECK_ALL_MUSIC, false);
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_CHECK_NONE_MUSIC, true);
    lstAudioClipRandomMain.clear();
    // Tells the change handler that these changes come from code, so it plays no click for each
    // box.
    settingBoxes_ = true;
    for (auto& ref : lstTogglePopupMusicMain) {
        TogglePopupMusic* row = ref.get();
        if (!row) continue;
        if (row->toggle) row->toggle->SetIsOn(false);  // a box that changes runs the change handler
        // The handler rebuilds the playlist from the stored ticks at each box that changes. With
        // rows 0 and 2 ticked, it holds row 2's track after row 0 is cleared and nothing after row
        // 2. This line also covers rows whose box did not change or is not set.
        row->SetIsToggleIsOn(false);
    }
    settingBoxes_ = false;
    SetShown(imgCheckMarkNone, true);
    SetShown(imgCheckMarkAll, false);
    Stop(Main());
    // Unlocks the boxes that the all-tracks choice had locked.
    for (auto& ref : lstTogglePopupMusicMain)
        if (ref && ref->toggle) ref->toggle->SetInteractable(true);
}

void PopupMusic::OnValueChangeToggleMain(int _index) {
    // Under the all-tracks choice the playlist is built by _OnclickAll, and rebuilding it here for
    // each tick would interfere.
    if (ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_CHECK_ALL_MUSIC)) return;
    if (_index < 0 || _index >= static_cast<int>(lstTogglePopupMusicMain.size())) return;
    TogglePopupMusic* row = lstTogglePopupMusicMain[static_cast<size_t>(_index)].get();
    if (!row || !row->toggle) return;
    if (!settingBoxes_) _OnclickButtonSound();  // a player's tap
    lstAudioClipRandomMain.clear();
    SetShown(imgCheckMarkNone, true);
    SetShown(imgCheckMarkAll, false);
    // A preview that belongs to a marked row plays on while boxes are changed.
    if (PreviewRow() < 0) Stop(Preview());
    // Must come before the rebuild below, which reads the stored ticks and not the boxes.
    row->SetIsToggleIsOn(row->toggle->isOn());
    // Keeps the per-frame update from starting a playlist that is still being edited; OK sets it
    // again.
    IsPlayMusic = false;
    currenIndex = 0;
    Stop(Main());
    UpdatelstAudioClipRandomMain();
}

void PopupMusic::_OnclickBtnPlay(int _index) {
    if (!IsShow()) return;
    if (_index < 0 || _index >= static_cast<int>(lstTogglePopupMusicMain.size())) return;
    _OnclickButtonSound();
    Stop(Preview());
    Stop(Main());
    IsPlayMusic = false;
    TogglePopupMusic* row = lstTogglePopupMusicMain[static_cast<size_t>(_index)].get();
    if (!row) return;
    // A second press on the row being previewed only ends the preview. The background music stays
    // stopped, since IsPlayMusic was cleared above.
    if (row->IsClickPlay) {
        row->IsClickPlay = false;
        if (row->imgClick) row->imgClick->SetSprite(sprClickPlay);
        return;
    }
    const auto& clips = BackgroundMusic::Instance()->Clips();
    if (AudioSource* preview = Preview(); preview && _index < static_cast<int>(clips.size())) {
        preview->SetClip(clips[static_cast<size_t>(_index)]);
        // With music off the clip is set but stays silent, and the row is still marked below.
        if (MusicOn()) preview->Play();
    }
    for (auto& ref : lstTogglePopupMusicMain) {
        TogglePopupMusic* other = ref.get();
        if (!other) continue;
        // Marks the pressed row and clears the others, so at most one row shows the stop picture.
        other->IsClickPlay = other == row;
        if (other->imgClick) other->imgClick->SetSprite(other == row ? sprClickStop : sprClickPlay);
    }
}

void PopupMusic::_OnclickBtnOK() {
    if (!IsShow()) return;
    _OnclickButtonSound();
    Stop(Preview());
    // An empty playlist leaves the flag alone; the update would have nothing to play.
    if (!lstAudioClipRandomMain.empty()) IsPlayMusic = true;  // the next frame starts a track
    Hide();
}

void PopupMusic::_OnclickButtonSound() {
    AudioManager::Instance()->PlayButtonClickSound();
}

void PopupMusic::UpdatelstAudioClipRandomMain() {
    lstAudioClipRandomMain.clear();
    const auto& clips = BackgroundMusic::Instance()->Clips();
    for (auto& ref : lstTogglePopupMusicMain) {
        TogglePopupMusic* row = ref.get();
        if (!row || !row->IsToggleIsOn()) continue;
        const int id = row->ID();
        // A ticked row whose ID lies past the last clip adds nothing: with 5 clips, ID 5 is
        // skipped.
        if (id < static_cast<int>(clips.size()))
            lstAudioClipRandomMain.push_back(clips[static_cast<size_t>(id)]);
    }
}

void PopupMusic::PlayCurrentMusic() {
    if (lstAudioClipRandomMain.empty()) return;
    AudioSource* main = Main();
    if (!main) return;
    // The index may date from a longer playlist: position 4 in a list of 3 falls back to 0. A
    // negative index turns into a huge unsigned value and falls back the same way.
    const size_t at = static_cast<size_t>(currenIndex) < lstAudioClipRandomMain.size() ? currenIndex : 0;
    main->SetClip(lstAudioClipRandomMain[at]);
    // Without IsPlayMusic the clip is loaded but not started.
    if (IsPlayMusic) {
        if (MusicOn())
            main->Play();
        else
            main->Stop();
    }
}

void PopupMusic::UpdateNextMusic() {
    // Runs each frame, so these cheap checks come first and the rest happens only when a track may
    // be due.
    if (!MusicOn() || !IsPlayMusic || lstAudioClipRandomMain.empty()) return;
    BackgroundMusic* music = BackgroundMusic::Instance();
    // A player held for the background reads as not playing; it is not a finished track.
    if (music->InBackground()) return;
    AudioSource* main = music->CurrentAudioSource.get();
    if (!main || main->isPlaying()) return;
    PlayCurrentMusic();
    // Drawn after the start, so it applies to the following track: if position 2 has just started
    // and 0 is drawn, 0 plays when 2 ends. The same track may be drawn twice in a row.
    currenIndex = RandomPosition(lstAudioClipRandomMain.size());
    VariableSystem::SetValueDropDownMusic(currenIndex);
}

// Brings the players into line with the music switch, so the switch must be changed before this is
// called. Off stops both players; on starts the main player with the clip it already holds,
// provided the playlist is not empty.
void PopupMusic::CheckOnclickPauseSound() {
    if (!MusicOn()) {
        Stop(Main());
        Stop(Preview());
        return;
    }
    if (lstAudioClipRandomMain.empty()) return;
    if (AudioSource* main = Main()) main->Play();
    // Music that was off since the start never had its playlist started; it plays on
    // from this track.
    IsPlayMusic = true;
}

// Returns the first marked row, or -1 when no row is marked. It reads the mark and not the player,
// so a row stays reported after its preview has run out.
int PopupMusic::PreviewRow() const {
    for (size_t i = 0; i < lstTogglePopupMusicMain.size(); ++i)
        if (const TogglePopupMusic* row = lstTogglePopupMusicMain[i].get(); row && row->IsClickPlay)
            return static_cast<int>(i);
    return -1;
}
