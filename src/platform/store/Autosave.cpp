#include "platform/store/Autosave.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/store/PlayerPrefs.h"

namespace tl {

int AttachAutosave(Engine& engine, double delaySeconds, PrefStore* store) {
    struct State {
        PrefStore* store = nullptr;
        bool pending = false;
        double since = 0;
        double last = -1;
        double lastTry = 0;
        // The hook goes with the engine or RemoveHook; saves asked for in a frame are then
        // made at once again.
        ~State() { store->SetFrameDriven(false); }
    };
    auto state = std::make_shared<State>();
    state->store = store ? store : &PlayerPrefs::Store();
    state->store->SetFrameDriven(true);
    Engine* e = &engine;
    return engine.AddHook(Phase::AfterFrame, [=] {
        PrefStore& s = *state->store;
        double now = e->Realtime();
        double frame = state->last < 0 ? 0 : now - state->last;
        state->last = now;
        // Memory only (another copy holds the store, or no file): nowhere to write.
        if (!s.IsPersistent() || !s.HasUnsavedChanges()) {
            state->pending = false;
            return;
        }
        if (s.SaveFailing()) {
            if (now - state->lastTry + 1e-9 < kSaveRetrySeconds) return;
        } else {
            // The write happened during the frame that just ended; count from its start.
            if (!state->pending) {
                state->pending = true;
                state->since = now - frame;
            }
            // Save at the last frame boundary before the delay would be exceeded.
            bool due =
                delaySeconds <= 0 || s.SaveRequested() || now + frame - state->since > delaySeconds + 1e-9;
            if (!due) return;
        }
        state->lastTry = now;
        if (s.Save()) state->pending = false;
    });
}

}  // namespace tl
