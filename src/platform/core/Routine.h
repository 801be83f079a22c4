// Timed routines as C++20 coroutines:
//
//   Routine Intro() {
//       co_await Wait(0.5f);          // game seconds; stands still at time scale 0
//       co_await WaitRealtime(1.0f);  // real seconds
//       co_await NextFrame();
//       co_await WaitUntil([this] { return ready; });
//       co_await Outro();             // a nested routine runs at once to its first wait
//   }
//   StartRoutine(Intro());
//
// A routine runs inside the call that starts it up to its first suspension. It ends
// when it returns, when stopped, or when its component is disabled or destroyed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"

namespace tl {

class Component;
struct RoutineEntry;

class [[nodiscard]] Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineEntry* entry = nullptr;
        std::coroutine_handle<> continuation;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

    // co_await on a nested routine: it starts at once and the caller resumes when it ends.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() noexcept {}
    };
    NestedAwaiter operator co_await() && { return NestedAwaiter{handle_}; }

  private:
    Handle handle_;
};

enum class WaitKind { None, NextFrame, Seconds, Realtime, Until, While, EndOfFrame };

// One running top-level routine (with its nested children) on the scheduler.
struct RoutineEntry {
    uint64_t id = 0;
    Ref<Component> owner;
    const Component* ownerRaw = nullptr;
    bool hasOwner = false;
    Routine::Handle root;
    std::coroutine_handle<> resume;  // the innermost suspended frame
    WaitKind kind = WaitKind::None;
    double wakeAt = 0;
    int setFrame = 0;
    std::function<bool()> predicate;
    bool finished = false;  // returned, failed or stopped
    bool running = false;
};

namespace detail {
// Records a suspension on the routine entry of the suspending coroutine.
void Suspend(Routine::Handle h, WaitKind kind, double wakeAt, std::function<bool()> pred);
}  // namespace detail

struct WaitAwaiter {
    WaitKind kind;
    float seconds = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Game seconds (at least one frame).
inline WaitAwaiter Wait(float seconds) {
    return {WaitKind::Seconds, seconds, {}};
}
// Real seconds, unaffected by time scale (at least one frame).
inline WaitAwaiter WaitRealtime(float seconds) {
    return {WaitKind::Realtime, seconds, {}};
}
inline WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame, 0, {}};
}
// After rendering of the current frame.
inline WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame, 0, {}};
}
// Checked once per frame from the next frame on.
inline WaitAwaiter WaitUntil(std::function<bool()> pred) {
    return {WaitKind::Until, 0, std::move(pred)};
}
inline WaitAwaiter WaitWhile(std::function<bool()> pred) {
    return {WaitKind::While, 0, std::move(pred)};
}

// Owns running routines and delayed calls; driven by the Engine.
class Scheduler {
  public:
    Scheduler();
    ~Scheduler();

    // Starts a routine (owner may be null: it then runs until it ends or is stopped).
    uint64_t Start(Routine routine, Component* owner);
    void Stop(uint64_t id);
    void StopAllOf(const Component* owner);
    bool IsRunning(uint64_t id) const;
    size_t RunningCount() const;

    void AddInvoke(Component* owner, std::string name, float delay, float repeatRate,
                   std::function<void()> fn);
    bool IsInvoking(const Component* owner, std::string_view name) const;
    bool IsInvoking(const Component* owner) const;
    void CancelInvoke(const Component* owner, std::string_view name);
    void CancelInvokes(const Component* owner);

    // Frame phases.
    void RunDue();
    void RunEndOfFrame();
    void DestroyAll();

  private:
    void Resume(RoutineEntry& e);
    void Finish(RoutineEntry& e);
    void Sweep();
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    struct InvokeEntry {
        Ref<Component> owner;
        const Component* ownerRaw;
        std::string name;
        double dueAt;
        float repeatRate;
        std::function<void()> fn;
        int setFrame = 0;
        bool cancelled = false;
    };
    std::vector<InvokeEntry> invokes_;
    uint64_t nextId_ = 1;
    int depth_ = 0;  // > 0 while a phase walks the lists
};

}  // namespace tl
