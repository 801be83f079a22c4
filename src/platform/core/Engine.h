// The frame loop. One frame, in this order:
//   1. time advances (fixed step or wall clock)
//   2. BeforeUpdate hooks (input events, network completions)
//   3. Start for components enabled since the last frame, then Update
//   4. routines due after NextFrame / Wait / WaitUntil / WaitWhile, and due Invokes
//   5. Tweens hooks
//   6. LateUpdate
//   7. Render hooks
//   8. EndOfFrame routines
//   9. deferred destroys, then a pending scene activation
//  10. AfterFrame hooks (between frames: store autosave, scene-load progress)
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/FrameStats.h"
#include "platform/core/Ref.h"

namespace tl {

class Component;
class Object;
class Scheduler;
class SceneManager;

enum class Phase { BeforeUpdate, Tweens, Render, AfterFrame };

class Engine {
  public:
    // fixedDelta > 0: every frame advances exactly that much real time (tests, headless).
    // fixedDelta == 0: frames read the wall clock.
    explicit Engine(double fixedDelta = 1.0 / 60.0);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process; null when none is alive.
    static Engine* Current();

    void Step();
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            Step();
    }
    // Steps frames until `seconds` of real time have passed on this engine's clock.
    void RunFor(double seconds);

    double fixedDelta() const { return fixedDelta_; }
    void SetFixedDelta(double d) { fixedDelta_ = d; }
    // Real seconds on this engine's clock since it was created.
    double Realtime() const;

    int AddHook(Phase phase, std::function<void()> hook);
    void RemoveHook(int id);

    Scheduler& scheduler() { return *scheduler_; }
    SceneManager& scenes() { return *scenes_; }

    // Broadcasts to every live component.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();

    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Bookkeeping used by the object model.
    void RegisterUpdate(Component* c);
    void UnregisterUpdate(Component* c);
    void QueueStart(Component* c);
    void QueueDestroy(Object* o);
    // True while Step() runs (scene loads then wait for the end of the frame).
    bool inFrame() const { return inFrame_; }

    // Wall time of each Step from its start to its end (the pacing between frames is not in
    // it), since the engine was created or the last ResetFrameStats.
    const FrameStats& frameStats() const { return frameStats_; }
    // Steps in which a Render hook reported a drawn frame, over the same span.
    uint64_t framesDrawn() const { return framesDrawn_; }
    void ResetFrameStats();
    // A Render hook that drew and presented a new frame calls this.
    void NoteFrameDrawn() { drawnThisStep_ = true; }
    // Milliseconds from the process start to the end of the first Step that drew a frame;
    // negative until one has. A reset keeps it.
    double firstFrameMs() const { return firstFrameMs_; }
    // Milliseconds since this process started.
    static double ProcessMs();

  private:
    void RunHooks(Phase phase);
    void RunStarts();
    void RunUpdates(bool late);
    void RunDestroys();

    double fixedDelta_;
    double realNow_ = 0;    // fixed-step real clock
    double wallStart_ = 0;  // wall clock at creation
    double lastFrameReal_ = 0;
    bool quitRequested_ = false;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<SceneManager> scenes_;
    struct Hook {
        Phase phase;
        std::function<void()> fn;
    };
    std::map<int, Hook> hooks_;
    int nextHook_ = 1;
    std::vector<Component*> updates_;
    std::vector<Component*> lateUpdates_;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Object>> destroyQueue_;
    bool inFrame_ = false;
    bool updatesDirty_ = false;
    FrameStats frameStats_;
    uint64_t framesDrawn_ = 0;
    bool drawnThisStep_ = false;
    double firstFrameMs_ = -1;
    Engine* previous_ = nullptr;
};

}  // namespace tl
