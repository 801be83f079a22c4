// Internal to the tween module: the tween state machine, sequences and the manager.
// Game code uses Tween.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace tl::detail {

class SequenceCore;

class TweenCore {
  public:
    virtual ~TweenCore() = default;

    // Reads start values; called once, with the target alive. False refuses to start.
    virtual bool Startup() = 0;
    // Shows the state at pos seconds into loop number loopIndex (pos already folded for Yoyo).
    virtual void Render(double pos, int loopIndex, bool fire) = 0;
    // Starts now with start and end swapped (value tweens only).
    virtual bool MakeFrom() { return false; }
    virtual bool IsSequence() const { return false; }

    bool TargetAlive() const { return !hasTarget || target.get() != nullptr; }
    // Progress in [0, 1] (beyond for overshooting eases) at pos seconds into a loop.
    float Progress(double pos) const;
    // Moves to t seconds after the delay. forceEnd: jump to the end (Complete).
    void Goto(double t, bool forceEnd, bool fire);
    // Seconds the tween fills on a timeline: delay plus every loop.
    double FullDuration() const { return delay + duration * (loops < 0 ? 1 : loops); }

    uint32_t slot = 0;
    uint64_t serial = 0;
    Ref<Object> target;
    bool hasTarget = false;

    float duration = 0;
    float delay = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool relative = false;
    Ease ease = Ease::OutQuad;
    float overshoot = kDefaultOvershoot;
    float period = kDefaultElasticPeriod;
    std::unique_ptr<AnimationCurve> curve;
    std::function<void()> onComplete, onUpdate, onKill;

    double invDuration = 0;  // set when it starts running
    double elapsed = 0;      // top level: seconds since creation, delay included
    SequenceCore* parent = nullptr;
    bool started = false;
    bool dead = false;
    bool paused = false;
    bool completing = false;
    bool inGoto = false;
    bool pendingComplete = false;  // Complete() asked from a callback inside Goto
    bool pendingFire = false;
};

// A tween between two values of T read and written through Get/Set.
template <typename T>
T LerpValue(T a, T b, float p) {
    return a + (b - a) * p;
}
template <>
inline Color LerpValue(Color a, Color b, float p) {
    return {a.r + (b.r - a.r) * p, a.g + (b.g - a.g) * p, a.b + (b.b - a.b) * p, a.a + (b.a - a.a) * p};
}
template <typename T>
T AddValue(T a, T b) {
    return a + b;
}
template <>
inline Color AddValue(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

float ShortestAngleDelta(float from, float to);

template <typename T, typename Get, typename Set>
class ValueTween final : public TweenCore {
  public:
    ValueTween(Get g, Set s, T endValue) : get_(std::move(g)), set_(std::move(s)), end_(endValue) {}
    bool shortestAngle = false;

    bool Startup() override {
        start_ = get_();
        if (relative) {
            end_ = AddValue(start_, end_);
        } else if constexpr (std::is_same_v<T, float>) {
            if (shortestAngle) end_ = start_ + ShortestAngleDelta(start_, end_);
        }
        return true;
    }
    void Render(double pos, int, bool) override { set_(LerpValue(start_, end_, Progress(pos))); }
    bool MakeFrom() override {
        T current = get_();
        T from = relative ? AddValue(current, end_) : end_;
        start_ = from;
        end_ = current;
        relative = false;
        started = true;
        set_(start_);
        return true;
    }

  private:
    Get get_;
    Set set_;
    T start_{}, end_;
};

template <typename T, typename Get, typename Set>
ValueTween<T, Get, Set>* NewValueTween(Get g, Set s, T end) {
    return new ValueTween<T, Get, Set>(std::move(g), std::move(s), end);
}

class SequenceCore final : public TweenCore {
  public:
    SequenceCore() { ease = Ease::Linear; }
    bool Startup() override;
    void Render(double pos, int loopIndex, bool fire) override;
    bool IsSequence() const override { return true; }

    struct Entry {
        double start = 0;
        double full = 0;
        std::unique_ptr<TweenCore> tween;  // null for a callback
        std::function<void()> callback;
        double last = -1;  // local time last shown; -1 not reached yet
    };
    void Add(double at, std::unique_ptr<TweenCore> tween, std::function<void()> callback);
    void Shift(double seconds);
    // Marks every nested tween dead and frees its handle slot.
    void KillChildren();

    std::vector<Entry> entries;
    double lastInsert = 0;

  private:
    void MoveTo(double sp, bool fire);
    void ChildGoto(Entry& e, double local, bool fire);
    double shown_ = 0;
    int lastLoop_ = -1;
};

// Owns every top-level tween, hands out handle slots and runs the Tweens phase hook of
// the current Engine (attached on first use, dropped with that Engine).
class TweenManager {
  public:
    static TweenManager& Get() {
        // Never destroyed: an Engine that outlives static destruction may still end its link.
        static TweenManager* manager = new TweenManager;
        return *manager;
    }

    // Takes ownership; returns null (and logs) when no Engine runs.
    TweenCore* Add(TweenCore* core, Object* target);
    TweenCore* Resolve(uint32_t slot, uint64_t serial) const;
    // Moves a top-level tween out of the active list (into a sequence).
    std::unique_ptr<TweenCore> Adopt(TweenCore* core);

    void Update(float dt, float unscaledDt);
    // Ends a tween: frees its handle, fires OnKill when asked; storage goes at the next sweep.
    void Die(TweenCore* core, bool fireKill);
    // Completion of a top-level tween: OnComplete, then OnKill, then gone.
    void Finish(TweenCore* core);
    void Complete(TweenCore* core, bool fireNested);
    void ReleaseSlot(TweenCore* core);

    int KillTarget(Object* target, bool complete);
    int CompleteTarget(Object* target);
    bool IsTweening(Object* target) const;
    int KillAll(bool complete);
    int TotalActive() const;

    // Held while callbacks may run: dead tweens are freed only when the outermost one ends.
    struct Busy {
        Busy();
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    };

    // Drops every tween without callbacks (the engine that ran them is gone).
    void Clear();
    void OnEngineGone(void* engine);

  private:
    bool EnsureEngine();
    void Sweep();
    template <typename F>
    int ForEachTop(F&& f);

    struct Slot {
        TweenCore* core = nullptr;
        uint64_t serial = 0;
    };
    std::vector<std::unique_ptr<TweenCore>> active_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    uint64_t nextSerial_ = 1;
    void* engine_ = nullptr;
    int hookId_ = 0;
    int depth_ = 0;
    bool needsSweep_ = false;
};

}  // namespace tl::detail
