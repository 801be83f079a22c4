// Saves the preference store between frames, at most `delaySeconds` of real time after
// the first write that is not yet saved. Pause and quit save at once (the app calls Save).
#pragma once

namespace tl {

class Engine;
class PrefStore;

// Adds an AfterFrame hook to the engine; returns its id for Engine::RemoveHook.
// Null store: the process-wide PlayerPrefs store.
int AttachAutosave(Engine& engine, double delaySeconds = 2.0, PrefStore* store = nullptr);

}  // namespace tl
