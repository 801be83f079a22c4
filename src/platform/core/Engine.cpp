/*
 * Runs the frame loop and keeps the lists it walks: hooks, components to update, components
 * waiting for Start and objects waiting to be destroyed. Step sets the Time values first, so every
 * stage of a frame reads the same clock. Changes made while a stage runs are handled by walking
 * copied ids, moved-out queues, or a fixed length with nulled slots. A new engine becomes the
 * current one and its destructor restores the previous one, so nested engines must be destroyed in
 * reverse order of creation.
 */
#include "platform/core/Engine.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace tl {

namespace {
Engine* g_current = nullptr;
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Uses the boot clock because the kernel's process start time is also counted from boot, so the
// two can be subtracted.
double BootSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The kernel's start time of this process (/proc/self/stat, field 22, in clock ticks since
// boot), so exec and the loading of shared libraries are counted. Ticks are 10 ms, rounded
// down, so a time since the start may read up to one tick long. Negative when unreadable.
double ProcessStartBootSeconds() {
    std::ifstream in("/proc/self/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    size_t close = line.rfind(')');  // the command name may hold spaces and parentheses
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    // The text after the parenthesis begins at field 3, the process state, so counting starts at 3
    // rather than 1.
    for (int i = 3; i <= 22 && rest >> field; ++i)
        if (i == 22) return std::strtod(field.c_str(), nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return -1;
}

// Without /proc, the start is taken as this library's static initialisation.
const double g_bootAtLoad = BootSeconds();
}  // namespace

double Engine::ProcessMs() {
    // Computed on the first call and kept, so later calls measure from the same start without
    // reading /proc again.
    static const double start = [] {
        double s = ProcessStartBootSeconds();
        return s >= 0 ? s : g_bootAtLoad;
    }();
    return (BootSeconds() - start) * 1e3;
}

void Engine::ResetFrameStats() {
    frameStats_.Reset();
    framesDrawn_ = 0;
}

float Time::realtimeSinceStartup() {
    Engine* e = Engine::Current();
    return e ? static_cast<float>(e->Realtime()) : 0.0f;
}

Engine::Engine(double fixedDelta) : fixedDelta_(fixedDelta), wallStart_(WallSeconds()) {
    previous_ = g_current;
    g_current = this;
    Time::time = Time::deltaTime = Time::unscaledTime = Time::unscaledDeltaTime = 0;
    Time::timeAsDouble = Time::unscaledTimeAsDouble = 0;
    Time::timeScale = 1;
    Time::frameCount = 0;
    scheduler_ = std::make_unique<Scheduler>();
    scenes_ = std::make_unique<SceneManager>();
    Changes::Mark();
}

// The scheduler and scenes must still exist while objects are destroyed, and g_current still names
// this engine until the last line.
Engine::~Engine() {
    // Objects first: their OnDisable/OnDestroy may still stop routines and remove hooks.
    scenes_->DestroyAll();
    scheduler_->DestroyAll();
    hooks_.clear();
    scenes_.reset();
    scheduler_.reset();
    g_current = previous_;
}

Engine* Engine::Current() {
    return g_current;
}

double Engine::Realtime() const {
    return fixedDelta_ > 0 ? realNow_ : WallSeconds() - wallStart_;
}

int Engine::AddHook(Phase phase, std::function<void()> hook) {
    int id = nextHook_++;
    hooks_[id] = {phase, std::move(hook)};
    return id;
}

void Engine::RemoveHook(int id) {
    hooks_.erase(id);
}

void Engine::RunHooks(Phase phase) {
    std::vector<int> ids;
    for (auto& [id, hook] : hooks_)
        if (hook.phase == phase) ids.push_back(id);
    for (int id : ids) {
        auto it = hooks_.find(id);  // an earlier hook may have removed it
        if (it == hooks_.end()) continue;
        // Called through a copy, since a hook that removes itself would otherwise destroy the
        // function being run.
        auto fn = it->second.fn;
        fn();
    }
}

void Engine::RegisterUpdate(Component* c) {
    // A slot is the component's index in the list, or -1 when absent; the test makes repeated
    // registration harmless.
    if (c->wantsUpdate_ && c->updateSlot_ < 0) {
        c->updateSlot_ = static_cast<int>(updates_.size());
        updates_.push_back(c);
    }
    if (c->wantsLateUpdate_ && c->lateUpdateSlot_ < 0) {
        c->lateUpdateSlot_ = static_cast<int>(lateUpdates_.size());
        lateUpdates_.push_back(c);
    }
}

void Engine::UnregisterUpdate(Component* c) {
    if (c->updateSlot_ >= 0) {
        // The entry is nulled, not erased, so a walk in progress keeps its indices and the other
        // components' slots stay right until RunUpdates compacts the lists.
        updates_[static_cast<size_t>(c->updateSlot_)] = nullptr;
        c->updateSlot_ = -1;
        updatesDirty_ = true;
    }
    if (c->lateUpdateSlot_ >= 0) {
        lateUpdates_[static_cast<size_t>(c->lateUpdateSlot_)] = nullptr;
        c->lateUpdateSlot_ = -1;
        updatesDirty_ = true;
    }
}

void Engine::QueueStart(Component* c) {
    startQueue_.push_back(c);
}

void Engine::QueueDestroy(Object* o) {
    destroyQueue_.push_back(o);
}

void Engine::RunStarts() {
    // Taking the whole queue first means a component queued by some Start waits for the next
    // frame.
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& ref : queue) {
        Component* c = ref.get();
        // A component that is disabled by now is dropped from the queue. Setting started_ before
        // the call keeps a duplicate entry from starting it twice.
        if (c && c->notifiedEnabled_ && !c->started_) {
            c->started_ = true;
            c->Start();
        }
    }
}

void Engine::RunUpdates(bool late) {
    auto& list = late ? lateUpdates_ : updates_;
    // Components enabled during this walk are appended and wait for the next frame.
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->started_) continue;
        if (late) {
            c->LateUpdate();
        } else {
            c->Update();
        }
    }
    if (!updatesDirty_) return;
    updatesDirty_ = false;
    // Compaction shifts entries, so slots are renumbered: [A, null, C] becomes [A, C] and C's slot
    // goes from 2 to 1.
    for (auto* l : {&updates_, &lateUpdates_}) {
        std::erase(*l, nullptr);
        for (size_t i = 0; i < l->size(); ++i) {
            Component* c = (*l)[i];
            (l == &updates_ ? c->updateSlot_ : c->lateUpdateSlot_) = static_cast<int>(i);
        }
    }
}

void Engine::RunDestroys() {
    // OnDestroy may destroy more objects: keep going until the queue is empty.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : queue)
            if (ref) DestroyImmediate(ref.get());
    }
}

void Engine::Step() {
    const auto workStart = std::chrono::steady_clock::now();
    drawnThisStep_ = false;
    inFrame_ = true;
    double now = fixedDelta_ > 0 ? (realNow_ += fixedDelta_) : WallSeconds() - wallStart_;
    // Clamped at zero so that time does not run backwards when the clock reads lower than last
    // frame, as it can after SetFixedDelta switches from wall to fixed time.
    double udt = std::max(0.0, now - lastFrameReal_);
    lastFrameReal_ = now;
    Time::frameCount++;
    Time::unscaledDeltaTime = static_cast<float>(udt);
    Time::unscaledTimeAsDouble += udt;
    Time::unscaledTime = static_cast<float>(Time::unscaledTimeAsDouble);
    // The cap applies before the scale, and only to scaled time. With a maximum of 0.1 and a scale
    // of 2, a 3 second stall adds 0.2 to scaled time but 3 to unscaled time.
    double dt = std::min(udt, static_cast<double>(Time::maximumDeltaTime)) * std::max(0.0f, Time::timeScale);
    Time::deltaTime = static_cast<float>(dt);
    Time::timeAsDouble += dt;
    Time::time = static_cast<float>(Time::timeAsDouble);

    RunHooks(Phase::BeforeUpdate);
    RunStarts();
    RunUpdates(false);
    scheduler_->RunDue();
    RunHooks(Phase::Tweens);
    RunUpdates(true);
    RunHooks(Phase::Render);
    scheduler_->RunEndOfFrame();
    RunDestroys();
    scenes_->AdvanceLoading();
    // Cleared before the AfterFrame hooks, so they already count as being between frames.
    inFrame_ = false;
    RunHooks(Phase::AfterFrame);
    frameStats_.Add(std::chrono::steady_clock::now() - workStart);
    if (drawnThisStep_) {
        ++framesDrawn_;
        if (firstFrameMs_ < 0) firstFrameMs_ = ProcessMs();
    }
}

void Engine::RunFor(double seconds) {
    // The small slack absorbs rounding in the summed steps: sixty steps of 1/60 may add up to just
    // under 1, which would otherwise cost an extra frame.
    double end = Realtime() + seconds - 1e-9;
    while (Realtime() < end)
        Step();
}

namespace {
template <typename F>
void ForEachLiveComponent(F&& f) {
    // Collects references before calling anything, because a callback may create or destroy
    // objects. Each one is tested again just before its call.
    std::vector<Ref<Component>> all;
    ForEachObject([&](GameObject* go) {
        for (auto& c : go->components())
            all.push_back(c.get());
    });
    for (auto& c : all)
        if (c && c->isActiveAndEnabled()) f(c.get());
}
}  // namespace

void Engine::SendApplicationPause(bool paused) {
    Application::isPaused = paused;
    ForEachLiveComponent([paused](Component* c) { c->OnApplicationPause(paused); });
}

void Engine::SendApplicationFocus(bool focused) {
    Application::isFocused = focused;
    ForEachLiveComponent([focused](Component* c) { c->OnApplicationFocus(focused); });
}

void Engine::SendApplicationQuit() {
    ForEachLiveComponent([](Component* c) { c->OnApplicationQuit(); });
}

}  // namespace tl
