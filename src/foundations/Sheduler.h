// A process-wide hub that turns the engine's frame and lifetime callbacks into static
// events, so plain objects (timers) can run every frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace Core {

// Handlers are added and removed by swapping in a new list with compare-and-swap, so
// subscribing is safe from any thread; a raise walks the list it loaded, untouched by
// changes made meanwhile. Raised on the main thread only.
class AtomicEvent {
  public:
    using Handler = std::function<void()>;
    AtomicEvent();
    int Add(Handler handler);
    void Remove(int id);
    bool empty() const;
    void Invoke() const;

  private:
    struct Entry {
        int id;
        Handler fn;
    };
    using List = std::vector<Entry>;
    std::atomic<std::shared_ptr<const List>> list_;
    std::atomic<int> nextId_{1};
};

class Sheduler : public tl::Component {
  public:
    static inline AtomicEvent OnGameStart;
    static inline AtomicEvent OnGameQuit;
    static inline AtomicEvent OnUpdate;
    static inline AtomicEvent OnFixedUpdate;
    static inline AtomicEvent OnDestred;
    static inline bool IsGameStarted = false;
    static inline tl::Ref<Sheduler> instance;

    // Once per run, before the first scene: the object "MonobehaviorSheduler", kept across
    // scene loads. Calling it again while the scheduler lives does nothing.
    static void Init();
    // Runs a routine on the scheduler's object, independent of any other object.
    static uint64_t PlayCoroutine(tl::Routine routine);

    // Fixed steps of game time, as the physics step would be.
    static constexpr float kFixedDeltaTime = 0.02f;

    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

  private:
    float fixedAccumulator_ = 0;
};

}  // namespace Core
