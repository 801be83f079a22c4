// Saves the preference store between frames. With no delay (the game's setting) every frame
// that changed a key is committed as it ends, so a killed game loses at most the frame it was
// in; a delay lets writes gather for up to `delaySeconds` of real time first. A save asked for
// during a frame (PlayerPrefs::Save) is committed at that frame's end either way. While saves
// fail (a full disk), the changes stay pending and are tried again every few seconds.
// Pause and quit save at once (the app calls Save).
#pragma once

namespace tl {

class Engine;
class PrefStore;

// Seconds between tries while saves fail.
inline constexpr double kSaveRetrySeconds = 3.0;

// Adds an AfterFrame hook to the engine; returns its id for Engine::RemoveHook. The store must
// outlive the hook. Null store: the process-wide PlayerPrefs store.
int AttachAutosave(Engine& engine, double delaySeconds = 0.0, PrefStore* store = nullptr);

}  // namespace tl
