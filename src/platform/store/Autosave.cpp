#include "platform/store/Autosave.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/store/PlayerPrefs.h"

namespace tl {

int AttachAutosave(Engine& engine, double delaySeconds, PrefStore* store) {
    struct State {
        bool pending = false;
        double since = 0;
        double last = -1;
    };
    auto state = std::make_shared<State>();
    Engine* e = &engine;
    return engine.AddHook(Phase::AfterFrame, [=] {
        PrefStore& s = store ? *store : PlayerPrefs::Store();
        double now = e->Realtime();
        double frame = state->last < 0 ? 0 : now - state->last;
        state->last = now;
        if (!s.HasUnsavedChanges()) {
            state->pending = false;
            return;
        }
        // The write happened during the frame that just ended; count from its start.
        if (!state->pending) {
            state->pending = true;
            state->since = now - frame;
        }
        // Save at the last frame boundary before the delay would be exceeded.
        if (now + frame - state->since > delaySeconds + 1e-9) {
            s.Save();
            state->pending = false;
        }
    });
}

}  // namespace tl
