/*
 * Passes the engine's callbacks on one persistent object to lists of handlers, so code that is not
 * a component can follow them. Each list is never changed in place: Add and Remove edit a copy and
 * swap it in atomically, while Invoke walks the list it loaded. Init must come before
 * PlayCoroutine.
 */
#include "foundations/Sheduler.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Core {

AtomicEvent::AtomicEvent() : list_(std::make_shared<const List>()) {}

int AtomicEvent::Add(Handler handler) {
    int id = nextId_.fetch_add(1);
    auto current = list_.load();
    for (;;) {
        auto next = std::make_shared<List>(*current);
        // The handler is copied, not moved, because a failed swap repeats this step.
        next->push_back({id, handler});
        // A failed swap loads the newer list into current, so the next pass keeps another thread's
        // change.
        if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return id;
    }
}

void AtomicEvent::Remove(int id) {
    auto current = list_.load();
    for (;;) {
        auto next = std::make_shared<List>(*current);
        std::erase_if(*next, [id](const Entry& e) { return e.id == id; });
        // An unknown or already removed id changes nothing, so no swap is made.
        if (next->size() == current->size()) return;
        if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return;
    }
}

bool AtomicEvent::empty() const {
    return list_.load()->empty();
}

void AtomicEvent::Invoke() const {
    // Holding the snapshot lets a handler remove itself during the walk; changes take effect from
    // the next Invoke.
    auto snapshot = list_.load();
    for (const Entry& e : *snapshot)
        e.fn();
}

void Sheduler::Init() {
    if (instance.get()) return;
    auto* go = tl::GameObject::Create("MonobehaviorSheduler");
    instance = go->AddComponent<Sheduler>();
    tl::DontDestroyOnLoad(go);
}

uint64_t Sheduler::PlayCoroutine(tl::Routine routine) {
    if (!instance.get()) {
        Debug::LogWarning("Sheduler.PlayCoroutine before Sheduler.Init");
        return 0;
    }
    return instance.get()->StartRoutine(std::move(routine));
}

void Sheduler::Awake() {
    IsGameStarted = true;
    // Only handlers added before this point hear the start, and they find the flag already true.
    OnGameStart.Invoke();
}

void Sheduler::Update() {
    OnUpdate.Invoke();
    // The engine has no physics step of its own; count fixed steps on game time.
    fixedAccumulator_ += tl::Time::deltaTime;
    // A long frame catches up: two and a half steps of time invoke twice and carry half a step
    // over.
    while (fixedAccumulator_ >= kFixedDeltaTime) {
        fixedAccumulator_ -= kFixedDeltaTime;
        OnFixedUpdate.Invoke();
    }
}

void Sheduler::OnApplicationQuit() {
    OnGameQuit.Invoke();
}

void Sheduler::OnDestroy() {
    if (!OnDestred.empty()) OnDestred.Invoke();
}

}  // namespace Core
