/*
 * Moves tweens forward in time and ends them. Each frame an Engine hook calls Update, which adds
 * the frame time to the running top-level tweens and passes them to Goto; that picks the loop and
 * position, renders, and hands a completed tween to Finish and then Die. Handles are slot and
 * serial pairs, so a stale one resolves to null. Callbacks may add, complete or kill tweens
 * midway, so Busy scopes count the nesting, Die marks a tween dead, and Sweep frees storage once
 * the count is back at zero.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/tween/TweenCore.h"

namespace tl::detail {

// ---- TweenCore ----

float TweenCore::Progress(double pos) const {
    // A tween without length is always at its end; invDuration stays 0 for it, so the product
    // below would give 0 instead.
    if (duration <= 0) return 1;
    float t = static_cast<float>(pos * invDuration);
    if (curve) return curve->Evaluate(t);
    return EvaluateEase(ease, t, overshoot, period);
}

void TweenCore::Goto(double t, bool forceEnd, bool fire) {
    if (dead) return;
    auto& manager = TweenManager::Get();
    TweenManager::Busy busy;  // nothing is freed until the outermost call returns
    if (!TargetAlive()) {
        manager.Die(this, false);
        return;
    }
    // The start value is read here, when the delay is over, not at creation. A value tween that
    // went through MakeFrom arrives with started already set, so Startup cannot overwrite its
    // swapped ends.
    if (!started) {
        started = true;
        if (!Startup()) {
            manager.Die(this, false);
            return;
        }
    }
    if (invDuration == 0 && duration > 0) invDuration = 1.0 / duration;  // fixed once running
    bool finite = loops >= 0;
    // With duration 0.5 and 3 loops the end is reached at t = 1.5. Negative loops run until
    // something forces the end.
    bool complete = forceEnd || duration <= 0 || (finite && t >= static_cast<double>(duration) * loops);
    int loop = 0;
    double pos = duration;
    if (complete) {
        // The last loop counts from 0, and 0 loops behaves like 1. An endless tween ends in the
        // loop it is in now.
        loop = finite ? std::max(loops, 1) - 1 : static_cast<int>(std::max(0.0, t) * invDuration);
    } else {
        // For duration 0.5 and t = 1.2 this gives loop 2, and pos becomes 0.2.
        loop = static_cast<int>(t * invDuration);  // t >= 0: truncation is floor
        pos = t - static_cast<double>(loop) * duration;
        if (pos < 0) {  // rounding at a loop boundary
            --loop;
            pos += duration;
        }
        if (pos > duration) pos = duration;
    }
    // Odd loops run backwards. A Yoyo tween with 2 loops therefore completes in loop 1 with pos 0,
    // back at its start value.
    if (loopType == LoopType::Yoyo && (loop & 1)) pos = duration - pos;

    inGoto = true;
    Render(pos, loop, fire);
    inGoto = false;
    // Callbacks run by Render may have killed this tween; busy keeps its memory valid for this
    // check.
    if (dead) return;
    if (pendingComplete && !complete) {
        // Complete() was asked by a callback while we were rendering: finish now.
        pendingComplete = false;
        // The nested call has complete set, so it cannot come back here, and it runs onUpdate and
        // Finish itself.
        Goto(t, true, pendingFire);
        return;
    }
    pendingComplete = false;
    if (onUpdate) {
        onUpdate();
        if (dead) return;
    }
    // A nested tween stays alive at its end, because its sequence may still have to show it again.
    if (complete && !parent) manager.Finish(this);
}

// Gives the signed turn from one angle to the other, within -180 to 180 degrees. From 350 to 10
// the difference is -340, which becomes 20.
float ShortestAngleDelta(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// ---- TweenManager ----

namespace {
// Lives in the Engine's hook; its end (hook removed or Engine destroyed) drops the tweens.
struct EngineLink {
    explicit EngineLink(void* e) : engine(e) {}
    EngineLink(const EngineLink&) = delete;
    EngineLink& operator=(const EngineLink&) = delete;
    void* engine;
    ~EngineLink() { TweenManager::Get().OnEngineGone(engine); }
};
}  // namespace

bool TweenManager::EnsureEngine() {
    Engine* engine = Engine::Current();
    if (!engine) {
        Debug::LogWarning("Tween: no Engine is running; the tween is ignored");
        return false;
    }
    if (engine == engine_) return true;
    if (engine_) {
        // A newer engine took over: the old one's tweens go with it.
        static_cast<Engine*>(engine_)->RemoveHook(hookId_);
        Clear();
    }
    engine_ = engine;
    // The hook's callable may be copied, so the link is shared: its destructor runs once, when the
    // last copy goes.
    auto link = std::make_shared<EngineLink>(engine);
    hookId_ = engine->AddHook(Phase::Tweens, [link] {
        (void)link;
        TweenManager::Get().Update(Time::deltaTime, Time::unscaledDeltaTime);
    });
    return true;
}

void TweenManager::OnEngineGone(void* engine) {
    // A link can end after a newer engine has taken over; the newer engine's tweens must survive
    // that.
    if (engine != engine_) return;
    engine_ = nullptr;
    hookId_ = 0;
    Clear();
}

void TweenManager::Clear() {
    // Without callbacks: the world they would touch is gone.
    for (auto& s : slots_)
        s = Slot{};
    freeSlots_.clear();
    // Pushed from high to low, so slot 0 is handed out first. nextSerial_ keeps counting, which
    // stops old handles from matching reused slots.
    for (uint32_t i = static_cast<uint32_t>(slots_.size()); i > 0; --i)
        freeSlots_.push_back(i - 1);
    for (auto& t : active_)
        if (t) t->dead = true;
    // A walk over active_ may be on the stack, so the entries stay in place until the outermost
    // Busy ends.
    if (depth_ > 0) {
        needsSweep_ = true;
    } else {
        active_.clear();
        needsSweep_ = false;
    }
}

TweenCore* TweenManager::Add(TweenCore* raw, Object* target) {
    // Owned from the first line, so the early return below deletes the tween.
    std::unique_ptr<TweenCore> core(raw);
    if (!EnsureEngine()) return nullptr;
    if (target) {
        core->target = target;
        core->hasTarget = true;
    }
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    core->slot = slot;
    core->serial = nextSerial_++;
    slots_[slot] = {core.get(), core->serial};
    active_.push_back(std::move(core));
    return active_.back().get();
}

TweenCore* TweenManager::Resolve(uint32_t slot, uint64_t serial) const {
    if (serial == 0 || slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    return s.serial == serial ? s.core : nullptr;
}

void TweenManager::ReleaseSlot(TweenCore* core) {
    // The serial must match: after Clear the slot may already belong to another tween. Zeroing the
    // serial afterwards makes a second call harmless.
    if (core->slot < slots_.size() && slots_[core->slot].serial == core->serial && core->serial != 0) {
        slots_[core->slot] = Slot{};
        freeSlots_.push_back(core->slot);
    }
    core->serial = 0;
}

std::unique_ptr<TweenCore> TweenManager::Adopt(TweenCore* core) {
    // Recent tweens sit at the back.
    for (size_t i = active_.size(); i > 0; --i) {
        if (active_[i - 1].get() == core) {
            // Leaves a null entry behind until the next sweep, which is why the walks over active_
            // test for null. The slot is untouched, so the tween's handle still resolves.
            std::unique_ptr<TweenCore> owned = std::move(active_[i - 1]);
            needsSweep_ = true;
            if (depth_ == 0) Sweep();
            return owned;
        }
    }
    return nullptr;
}

void TweenManager::Die(TweenCore* core, bool fireKill) {
    if (core->dead) return;
    // Set before any callback, so that a kill from inside onKill returns at once.
    core->dead = true;
    ReleaseSlot(core);
    if (core->IsSequence()) static_cast<SequenceCore*>(core)->KillChildren();
    if (!core->parent) {
        needsSweep_ = true;
        if (fireKill && core->onKill) {
            // Moved to a local because the callback may trigger a sweep that frees core while it
            // is still running.
            auto cb = std::move(core->onKill);
            cb();
        }
        if (depth_ == 0) Sweep();
    }
}

void TweenManager::Finish(TweenCore* core) {
    if (core->completing || core->dead) return;
    // Makes Complete calls from within onComplete return early, so onComplete fires once.
    core->completing = true;
    if (core->onComplete) {
        core->onComplete();
        if (core->dead) return;
    }
    Die(core, true);
}

void TweenManager::Complete(TweenCore* core, bool fireNested) {
    if (core->dead || core->completing) return;
    if (core->inGoto) {
        core->pendingComplete = true;
        core->pendingFire = fireNested;
        return;
    }
    // Negative while the delay is still running; the clamp lets such a tween complete too.
    double t = core->elapsed - core->delay;
    core->Goto(std::max(0.0, t), true, fireNested);
}

void TweenManager::Update(float dt, float unscaledDt) {
    Busy busy;
    size_t n = active_.size();  // tweens made during this walk wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        // Indexed afresh each step, since a callback that adds a tween can reallocate active_. The
        // Busy above keeps the list from shrinking.
        TweenCore* t = active_[i].get();
        if (!t || t->dead || t->paused) continue;
        if (!t->TargetAlive()) {
            Die(t, false);
            continue;
        }
        t->elapsed += t->unscaled ? unscaledDt : dt;
        if (t->elapsed < t->delay) continue;
        // Time beyond the delay is kept: delay 1 and elapsed 1.25 start the tween at 0.25.
        t->Goto(t->elapsed - t->delay, false, true);
    }
}

TweenManager::Busy::Busy() {
    ++Get().depth_;
}

TweenManager::Busy::~Busy() {
    auto& m = Get();
    if (--m.depth_ == 0 && m.needsSweep_) m.Sweep();
}

void TweenManager::Sweep() {
    // Cleared first, so a request made by a destructor during this sweep is not lost.
    needsSweep_ = false;
    // Destroying a tween frees its callbacks, whose captures may own anything: take the
    // dead ones out first so that a destructor reaching back here sees a consistent list.
    std::vector<std::unique_ptr<TweenCore>> graveyard;
    auto keep = active_.begin();
    for (auto it = active_.begin(); it != active_.end(); ++it) {
        if (*it && !(*it)->dead) {
            // Survivors move forward in order: A, dead B, null, C becomes A, C. The entry written
            // to is already empty, so nothing is destroyed here.
            if (keep != it) *keep = std::move(*it);
            ++keep;
        } else if (*it) {
            graveyard.push_back(std::move(*it));
        }
    }
    active_.erase(keep, active_.end());
}

// Calls f on the live top-level tweens present at the start and counts those it accepts. Callers
// hold a Busy, since f may run callbacks.
template <typename F>
int TweenManager::ForEachTop(F&& f) {
    int count = 0;
    size_t n = active_.size();
    for (size_t i = 0; i < n && i < active_.size(); ++i) {
        TweenCore* t = active_[i].get();
        if (t && !t->dead && f(t)) ++count;
    }
    return count;
}

int TweenManager::KillTarget(Object* target, bool complete) {
    if (!target) return 0;
    Busy busy;
    return ForEachTop([&](TweenCore* t) {
        if (!t->hasTarget || t->target.get() != target) return false;
        if (complete) Complete(t, false);
        // Complete can return with the tween alive, for instance when it is in the middle of
        // Render.
        if (!t->dead) Die(t, true);
        return true;
    });
}

int TweenManager::CompleteTarget(Object* target) {
    if (!target) return 0;
    Busy busy;
    return ForEachTop([&](TweenCore* t) {
        if (!t->hasTarget || t->target.get() != target) return false;
        Complete(t, false);
        return true;
    });
}

// Looks at top-level tweens, including paused and delayed ones; those adopted into a sequence are
// not found.
bool TweenManager::IsTweening(Object* target) const {
    if (!target) return false;
    for (auto& t : active_)
        if (t && !t->dead && t->hasTarget && t->target.get() == target) return true;
    return false;
}

int TweenManager::KillAll(bool complete) {
    Busy busy;
    return ForEachTop([&](TweenCore* t) {
        if (complete) Complete(t, false);
        if (!t->dead) Die(t, true);
        return true;
    });
}

int TweenManager::TotalActive() const {
    int n = 0;
    for (auto& t : active_)
        if (t && !t->dead) ++n;
    return n;
}

}  // namespace tl::detail
