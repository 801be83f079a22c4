// Handle side of the tween API: settings, controls, sequences, by-target calls.
#include "platform/tween/Tween.h"

#include "platform/core/Log.h"
#include "platform/tween/TweenCore.h"

namespace tl {

using detail::TweenCore;
using detail::TweenManager;

// Copies the slot and serial instead of keeping the pointer, so the handle never reaches a freed
// core directly. A null core leaves both at 0, the same as a default handle.
Tween::Tween(TweenCore* core) {
    if (core) {
        slot_ = core->slot;
        serial_ = core->serial;
    }
}

TweenCore* Tween::Resolve() const {
    return TweenManager::Get().Resolve(slot_, serial_);
}

// For calls that would move or stop a tween on its own. A nested tween gets its position from its
// sequence, so it is refused with a warning, while an inert handle gives null without one. Callers
// treat both alike.
TweenCore* Tween::ResolveControl(const char* what) const {
    TweenCore* c = Resolve();
    if (c && c->parent) {
        Debug::LogWarning("Tween: {0} on a tween inside a sequence is ignored; control the sequence", what);
        return nullptr;
    }
    return c;
}

// Timing of a nested tween is fixed when it joins its sequence.
#define TL_TIMING_SETTER(what)                                                   \
    TweenCore* c = Resolve();                                                    \
    if (!c) return *this;                                                        \
    if (c->parent) {                                                             \
        Debug::LogWarning(                                                       \
            "Tween: {0} on a tween inside a sequence is ignored; set it before " \
            "adding the tween",                                                  \
            what);                                                               \
        return *this;                                                            \
    }

Tween Tween::SetEase(Ease ease) {
    if (TweenCore* c = Resolve()) {
        c->ease = ease;
        // Back to the defaults, so values from an earlier three-argument call do not carry over
        // into this ease.
        c->overshoot = kDefaultOvershoot;
        c->period = kDefaultElasticPeriod;
        // A curve set earlier is dropped; the most recent SetEase decides.
        c->curve.reset();
    }
    return *this;
}

Tween Tween::SetEase(Ease ease, float overshoot, float period) {
    if (TweenCore* c = Resolve()) {
        c->ease = ease;
        c->overshoot = overshoot;
        c->period = period;
        c->curve.reset();
    }
    return *this;
}

Tween Tween::SetEase(const AnimationCurve& curve) {
    // ease, overshoot and period keep their values; only the curve is replaced, by the tween's own
    // copy.
    if (TweenCore* c = Resolve()) c->curve = std::make_unique<AnimationCurve>(curve);
    return *this;
}

Tween Tween::SetDelay(float seconds) {
    // The macro declares c and returns early for an inert handle or a nested tween, so c is valid
    // and top-level below it. Nested timing must not change because Add has already stored the
    // child's full length in its entry.
    TL_TIMING_SETTER("SetDelay");
    c->delay = std::max(0.0f, seconds);
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) {
    TL_TIMING_SETTER("SetLoops");
    // Any negative count means endless and is stored as -1; 0 is raised to 1, so a tween always
    // runs at least one loop.
    c->loops = loops < 0 ? -1 : std::max(loops, 1);
    c->loopType = type;
    return *this;
}

Tween Tween::SetUpdate(bool unscaled) {
    TL_TIMING_SETTER("SetUpdate");
    c->unscaled = unscaled;
    return *this;
}

#undef TL_TIMING_SETTER

Tween Tween::SetRelative(bool relative) {
    if (TweenCore* c = Resolve()) {
        // The flag is used when the tween starts, to work out the end value, so a later change
        // would have no effect.
        if (c->started)
            Debug::LogWarning("Tween: SetRelative after the tween started is ignored");
        else
            c->relative = relative;
    }
    return *this;
}

Tween Tween::SetTarget(Object* target) {
    if (TweenCore* c = Resolve()) {
        c->target = target;
        // Kept apart from target so that a tween never tied to an object can be told from one
        // whose object has gone.
        c->hasTarget = target != nullptr;
    }
    return *this;
}

Tween Tween::From() {
    if (TweenCore* c = Resolve()) {
        // The order matters: the target is checked before MakeFrom, which puts the start value in
        // place at once and so needs a living object. The warning covers all three refusals.
        if (c->started || !c->TargetAlive() || !c->MakeFrom())
            Debug::LogWarning("Tween: From() needs a value tween that has not started");
    }
    return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) {
    // There is one slot for each kind of callback, so a second call replaces the first.
    if (TweenCore* c = Resolve()) c->onComplete = std::move(callback);
    return *this;
}

Tween Tween::OnUpdate(std::function<void()> callback) {
    if (TweenCore* c = Resolve()) c->onUpdate = std::move(callback);
    return *this;
}

Tween Tween::OnKill(std::function<void()> callback) {
    if (TweenCore* c = Resolve()) c->onKill = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    TweenCore* c = ResolveControl("Kill");
    // A tween that is already completing is left to finish, so calling Kill from its own
    // OnComplete does nothing.
    if (!c || c->completing) return;
    auto& manager = TweenManager::Get();
    // Stays in scope to the end of the method, covering the reads of c after Complete has run user
    // callbacks.
    TweenManager::Busy busy;
    if (complete) manager.Complete(c, false);
    // Checked again because Complete, or a callback it fired, may already have ended the tween.
    if (!c->dead && !c->completing) manager.Die(c, true);
}

void Tween::Complete() {
    if (TweenCore* c = ResolveControl("Complete")) TweenManager::Get().Complete(c, false);
}

void Tween::Pause() {
    if (TweenCore* c = ResolveControl("Pause")) c->paused = true;
}

void Tween::Play() {
    // Only lifts a pause. A finished tween cannot be replayed this way, because its handle is
    // inert.
    if (TweenCore* c = ResolveControl("Play")) c->paused = false;
}

bool Tween::IsActive() const {
    TweenCore* c = Resolve();
    // The target is checked as well, so a tween whose object was destroyed reads as inactive even
    // while its core can still be resolved.
    return c && !c->dead && c->TargetAlive();
}

bool Tween::IsPlaying() const {
    TweenCore* c = Resolve();
    return c && !c->dead && !c->paused && c->TargetAlive();
}

float Tween::Duration(bool includeLoops) const {
    TweenCore* c = Resolve();
    if (!c) return 0;
    if (!includeLoops) return c->duration;
    // Three loops of 0.5 s give 1.5, and an endless tween gives -1. Callers that add durations
    // together must test for the negative value first.
    return c->loops < 0 ? -1.0f : c->duration * static_cast<float>(c->loops);
}

float Tween::Elapsed() const {
    TweenCore* c = Resolve();
    if (!c) return 0;
    // elapsed counts the delay too: with a delay of 1 s, an elapsed of 1.4 gives 0.4, and anything
    // during the delay gives 0.
    return static_cast<float>(std::max(0.0, c->elapsed - c->delay));
}

int Tween::Kill(Object* target, bool complete) {
    return TweenManager::Get().KillTarget(target, complete);
}

int Tween::Complete(Object* target) {
    return TweenManager::Get().CompleteTarget(target);
}

bool Tween::IsTweening(Object* target) {
    return TweenManager::Get().IsTweening(target);
}

int Tween::KillAll(bool complete) {
    return TweenManager::Get().KillAll(complete);
}

int Tween::TotalActive() {
    return TweenManager::Get().TotalActive();
}

// ---- Sequence ----

Sequence Sequence::Create() {
    return Sequence(TweenManager::Get().Add(new detail::SequenceCore, nullptr));
}

// Gate for every building call. The IsSequence check is what makes the callers' static_cast valid.
// A started sequence is refused because its entries are sorted at startup and then walked by
// index, and a nested one because its parent has already recorded its length.
TweenCore* Sequence::ResolveBuild(const char* what) const {
    TweenCore* c = Resolve();
    if (!c || !c->IsSequence()) return nullptr;
    if (c->parent || c->started) {
        Debug::LogWarning("Sequence: {0} after the sequence started or was nested is ignored", what);
        return nullptr;
    }
    return c;
}

namespace {
// Takes a top-level tween out of the manager: from now on its sequence runs it.
std::unique_ptr<TweenCore> TakeForNesting(const Tween& self, Tween t, TweenCore* resolved, const char* what) {
    // An inert tween is passed over without a message and the sequence stays as it was.
    if (!resolved) return nullptr;
    if (resolved->parent) {
        Debug::LogWarning("Sequence: {0} of a tween already in a sequence is ignored", what);
        return nullptr;
    }
    // A sequence that held itself would own itself and could never be released.
    if (t == self) {
        Debug::LogWarning("Sequence: {0} of a sequence into itself is ignored", what);
        return nullptr;
    }
    // An endless child has no finite length to place on the timeline.
    if (resolved->loops < 0) {
        Debug::LogWarning("Sequence: infinite loops inside a sequence run once");
        resolved->loops = 1;
    }
    // Ownership moves only after all the checks, so a refused tween goes on running on its own.
    auto owned = TweenManager::Get().Adopt(resolved);
    // Drops time gathered while it ran on its own; from here the sequence supplies its position.
    if (owned) owned->elapsed = 0;
    return owned;
}
}  // namespace

// Starts where the timeline now ends, whatever set that end: after Insert(1, a 2 s tween) into an
// empty sequence, the next Append begins at 3 s.
Sequence Sequence::Append(Tween tween) {
    auto* s = static_cast<detail::SequenceCore*>(ResolveBuild("Append"));
    if (!s) return *this;
    if (auto owned = TakeForNesting(*this, tween, tween.Resolve(), "Append"))
        s->Add(s->duration, std::move(owned), nullptr);
    return *this;
}

Sequence Sequence::Join(Tween tween) {
    auto* s = static_cast<detail::SequenceCore*>(ResolveBuild("Join"));
    if (!s) return *this;
    // Add stores the same start in lastInsert again, so several joins in a row all begin together.
    if (auto owned = TakeForNesting(*this, tween, tween.Resolve(), "Join"))
        s->Add(s->lastInsert, std::move(owned), nullptr);
    return *this;
}

Sequence Sequence::Insert(float atTime, Tween tween) {
    auto* s = static_cast<detail::SequenceCore*>(ResolveBuild("Insert"));
    if (!s) return *this;
    if (auto owned = TakeForNesting(*this, tween, tween.Resolve(), "Insert"))
        s->Add(atTime, std::move(owned), nullptr);
    return *this;
}

Sequence Sequence::Prepend(Tween tween) {
    auto* s = static_cast<detail::SequenceCore*>(ResolveBuild("Prepend"));
    if (!s) return *this;
    if (auto owned = TakeForNesting(*this, tween, tween.Resolve(), "Prepend")) {
        // Everything already placed moves first; in the other order the new tween would be pushed
        // along too. Prepending 0.3 s to a 1 s sequence gives 1.3 s, with the old entries starting
        // 0.3 s later.
        s->Shift(owned->FullDuration());
        s->Add(0, std::move(owned), nullptr);
    }
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) {
    auto* s = static_cast<detail::SequenceCore*>(ResolveBuild("AppendInterval"));
    if (!s) return *this;
    // Taken before duration grows, so a following Join starts together with the interval and not
    // after it.
    s->lastInsert = s->duration;
    s->duration += std::max(0.0f, seconds);
    return *this;
}

Sequence Sequence::PrependInterval(float seconds) {
    auto* s = static_cast<detail::SequenceCore*>(ResolveBuild("PrependInterval"));
    if (!s) return *this;
    s->Shift(std::max(0.0f, seconds));
    // The interval is now the first thing on the timeline, so a following Join starts at 0.
    s->lastInsert = 0;
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) {
    auto* s = static_cast<detail::SequenceCore*>(ResolveBuild("AppendCallback"));
    // A callback has no length, so a following Append gets the same start time; the stable sort
    // then keeps the callback ahead of that tween.
    if (s) s->Add(s->duration, nullptr, std::move(callback));
    return *this;
}

Sequence Sequence::InsertCallback(float atTime, std::function<void()> callback) {
    auto* s = static_cast<detail::SequenceCore*>(ResolveBuild("InsertCallback"));
    if (s) s->Add(atTime, nullptr, std::move(callback));
    return *this;
}

// Hides Tween::Complete, which is not virtual: calling through a plain Tween handle takes the
// version that passes false for the callbacks.
void Sequence::Complete(bool withCallbacks) {
    if (TweenCore* c = ResolveControl("Complete")) TweenManager::Get().Complete(c, withCallbacks);
}

}  // namespace tl
