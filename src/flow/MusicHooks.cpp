/*
 * Reports the state of the music player and its chooser as one dump field, read from the live
 * objects at the moment of the call. Tracks are given as the IDs that BackgroundMusic assigns to
 * clips, and null stands for "nothing there", which keeps it apart from false or 0.
 */
#include "flow/MusicHooks.h"

#include "flow/BackgroundMusic.h"
#include "flow/PopupMusic.h"
#include "flow/PopupPause.h"
#include "flow/TogglePopupMusic.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/script/Dump.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"

namespace {

using Json = nlohmann::json;

// The ID of the track a player is playing now; null while it plays nothing.
Json Playing(BackgroundMusic* music, tl::AudioSource* source) {
    if (!source || !source->isPlaying()) return nullptr;
    // A playing clip that TrackOf answers with a negative number also reads as null.
    const int id = music->TrackOf(source->clip());
    return id < 0 ? Json() : Json(id);
}

Json Shown(const tl::Ref<tl::Image>& img) {
    return img ? Json(img->gameObject()->activeInHierarchy()) : Json();
}

}  // namespace

void RegisterMusicHooks() {
    tl::script::Dump::RegisterField("music", []() -> Json {
        BackgroundMusic* music = tl::FindObjectOfType<BackgroundMusic>(true);
        PopupMusic* popup = tl::FindObjectOfType<PopupMusic>(true);
        // Both objects are needed for the values below, so without either one the whole field is
        // null.
        if (!music || !popup) return nullptr;
        Json out = Json::object();
        tl::AudioSource* main = music->CurrentAudioSource.get();
        out["track"] = Playing(music, main);
        out["position"] = main && main->isPlaying() ? Json(main->time()) : Json();
        Json playlist = Json::array();
        for (const auto& clip : popup->lstAudioClipRandomMain)
            playlist.push_back(music->TrackOf(clip));
        out["playlist"] = playlist;
        out["IsPlayMusic"] = popup->IsPlayMusic;
        // This is a row position, while previewTrack is a track ID. The two can disagree: with
        // music off, pressing play on row 2 marks the row but starts no sound, so preview is 2 and
        // previewTrack is null.
        const int preview = popup->PreviewRow();
        out["preview"] = preview < 0 ? Json() : Json(preview);
        out["previewTrack"] = Playing(music, music->BgSourceFake.get());
        out["checkAll"] = Shown(popup->imgCheckMarkAll);
        out["checkNone"] = Shown(popup->imgCheckMarkNone);
        out["hint"] = popup->allTutoriall ? Json(popup->allTutoriall->activeInHierarchy()) : Json();
        Json boxes = Json::array();
        // A row without a toggle still adds a null, so positions in the array match the row
        // positions.
        for (const auto& row : popup->lstTogglePopupMusicMain)
            boxes.push_back(row && row->toggle ? Json(row->toggle->isOn()) : Json());
        out["boxes"] = boxes;
        PopupPause* pause = tl::FindObjectOfType<PopupPause>(true);
        tl::GameObject* badge = pause ? pause->imgNotifical.get() : nullptr;
        // Reads the badge's own switch, not its visibility on screen, so closing the pause popup
        // does not by itself change the value.
        out["chooserBadge"] = badge ? Json(badge->activeSelf()) : Json();
        return out;
    });
}
