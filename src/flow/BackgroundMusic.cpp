/*
 * Loads the track list, puts a playlist entry on the music player and holds both players while the
 * app is paused. Start asks for the clips and schedules Init, which has PopupMusic rebuild its
 * playlist and then starts the stored position. Playlist positions and track IDs are different
 * numbers: UpdateSourceMusic takes the former, TrackOf returns the latter.
 */
#include "flow/BackgroundMusic.h"

#include <algorithm>

#include "flow/AudioManager.h"
#include "flow/PopupMusic.h"
#include "foundations/VariableSystem.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Singleton.h"

using namespace tl;

BackgroundMusic* BackgroundMusic::Instance() {
    return Singleton<BackgroundMusic>::Instance();
}

AudioSource* BackgroundMusic::SourceOrOwn(Ref<AudioSource>& slot) {
    if (!slot) slot = gameObject()->AddComponent<AudioSource>();
    return slot.get();
}

void BackgroundMusic::Awake() {
    SourceOrOwn(CurrentAudioSource);
    SourceOrOwn(BgSourceFake);
}

void BackgroundMusic::Start() {
    if (prepareClips) prepareClips();
    Invoke("Init", kInitDelay, [this] { Init(); });
}

const std::vector<AudioClipPtr>& BackgroundMusic::Clips() {
    if (!loaded_) {
        // Set before loading, so that an empty result is not requested again. A list given by the
        // scene is kept and loadClips is not called.
        loaded_ = true;
        if (lstBgClip.empty() && loadClips) lstBgClip = loadClips();
    }
    return lstBgClip;
}

int BackgroundMusic::TrackOf(const AudioClipPtr& clip) {
    if (!clip) return -1;
    const auto& clips = Clips();
    const auto it = std::find(clips.begin(), clips.end(), clip);
    return it == clips.end() ? -1 : static_cast<int>(it - clips.begin());
}

void BackgroundMusic::Init() {
    PopupMusic* popup = PopupMusic::Instance();
    // The rebuild comes first because the stored position is an index into the new playlist.
    popup->UpdatelstAudioClipRandomMain();
    UpdateSourceMusic(VariableSystem::ValueDropDownMusic());
    if (popup->lstAudioClipRandomMain.empty())
        popup->IsPlayMusic = false;
    else if (AudioManager::Instance()->isMusicEnabled)
        popup->IsPlayMusic = true;
}

void BackgroundMusic::UpdateSourceMusic(int _index) {
    const auto& playlist = PopupMusic::Instance()->lstAudioClipRandomMain;
    if (_index < 0 || _index >= static_cast<int>(playlist.size())) return;
    AudioSource* source = SourceOrOwn(CurrentAudioSource);
    // The clip is set even while music is off, so the player already holds the right track.
    source->SetClip(playlist[static_cast<size_t>(_index)]);
    if (AudioManager::Instance()->isMusicEnabled)
        source->Play();
    else
        source->Stop();
}

void BackgroundMusic::ButtonClickSound() {
    AudioManager::Instance()->PlayButtonClickSound();
}

void BackgroundMusic::OnApplicationPause(bool paused) {
    // A player paused by hand reads as not playing; InBackground keeps the playlist from
    // taking that for a finished track.
    AudioSource* main = SourceOrOwn(CurrentAudioSource);
    AudioSource* preview = SourceOrOwn(BgSourceFake);
    if (paused) {
        // A repeated pause must not get further: both players would read as stopped, the held
        // flags would become false and nothing would resume.
        if (inBackground_) return;
        inBackground_ = true;
        heldMain_ = main->isPlaying();
        heldPreview_ = preview->isPlaying();
        if (heldMain_) main->Pause();
        if (heldPreview_) preview->Pause();
        return;
    }
    if (!inBackground_) return;
    inBackground_ = false;
    // Resumes only what was playing at the pause; a player that was already silent stays so.
    if (heldMain_) main->UnPause();
    if (heldPreview_) preview->UnPause();
    heldMain_ = heldPreview_ = false;
}
