/*
 * Runs timed animations on a game object, one slot per channel, so a move and a fade can overlap
 * while a new move replaces the old one. The Anim helpers find the object's Motion through Of and
 * give Play a function that sets the interpolated value. Update counts down the delay, advances
 * the time and applies the eased fraction; Finish ends an animation, whether it ran out, had no
 * length or was completed early. Targets are held by Ref and tested before each write, because
 * they may be gone by then.
 */
#include "puzzle/Motion.h"

#include <memory>
#include <optional>

#include "platform/core/Time.h"
#include "platform/ui/Graphic.h"

// Reuses the component already there: replacing an animation works only if callers share the same
// slots.
Motion* Motion::Of(tl::GameObject* go) {
    if (!go) return nullptr;
    if (auto* m = go->GetComponent<Motion>()) return m;
    return go->AddComponent<Motion>();
}

float Eased(Ease ease, float t) {
    t = tl::Mathf::Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // Two mirrored halves that meet at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            // Goes past 1 before settling: at t = 0.5 it gives about 1.09, and at t = 1 exactly 1.
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

// Replaces whatever runs on the channel; the old done is dropped without being called. With
// neither duration nor delay, apply(1) and done run before this returns.
void Motion::Play(Channel ch, float duration, std::function<void(float)> apply, std::function<void()> done,
                  float delay, Ease ease) {
    Slot& s = slots_[ch];
    s.active = true;
    s.elapsed = 0;
    s.delay = delay;
    s.duration = duration;
    s.ease = ease;
    s.apply = std::move(apply);
    s.done = std::move(done);
    ++s.generation;
    if (duration <= 0 && delay <= 0) Finish(ch);
}

bool Motion::IsPlaying() const {
    for (const Slot& s : slots_)
        if (s.active) return true;
    return false;
}

void Motion::Finish(Channel ch) {
    Slot& s = slots_[ch];
    unsigned gen = s.generation;
    // Moved out of the slot first, so a Play from inside done can fill the slot without destroying
    // the function that is running.
    auto apply = std::move(s.apply);
    auto done = std::move(s.done);
    s.active = false;
    if (apply) apply(1.0f);
    // done may start a new animation on this channel; that one must survive.
    if (done) done();
    if (s.generation == gen) s.active = false;
}

// Jumps to the end value and calls done, even if the delay has not run out yet.
void Motion::Complete(Channel ch) {
    if (slots_[ch].active) Finish(ch);
}

// Leaves the value where it is and does not call done.
void Motion::Kill(Channel ch) {
    Slot& s = slots_[ch];
    s.active = false;
    s.apply = nullptr;
    s.done = nullptr;
    ++s.generation;
}

// If done starts an animation on a later channel, this loop completes that one too; one started on
// the same or an earlier channel keeps running.
void Motion::CompleteAll() {
    for (int i = 0; i < kChannels; ++i)
        Complete(static_cast<Channel>(i));
}

void Motion::KillAll() {
    for (int i = 0; i < kChannels; ++i)
        Kill(static_cast<Channel>(i));
}

void Motion::Update() {
    float dt = tl::Time::deltaTime;
    for (int i = 0; i < kChannels; ++i) {
        Slot& s = slots_[i];
        if (!s.active) continue;
        if (s.delay > 0) {
            s.delay -= dt;
            if (s.delay > 0) continue;
            // With 0.010 s of delay left and a frame of 0.016 s, delay becomes -0.006 and the
            // animation starts 0.006 s in.
            dt = -s.delay;  // the rest of this frame counts towards the animation
            s.delay = 0;
        }
        s.elapsed += dt;
        // Restores the full frame time for the channels that follow.
        dt = tl::Time::deltaTime;
        // Also catches a duration of zero after a delay, so the division below has a positive
        // divisor.
        if (s.elapsed >= s.duration) {
            Finish(static_cast<Channel>(i));
        } else if (s.apply) {
            s.apply(Eased(s.ease, s.elapsed / s.duration));
        }
    }
}

namespace Anim {

void LocalMoveTo(tl::Transform* t, tl::Vector3 target, float duration, std::function<void()> done,
                 float delay) {
    if (!t) return;
    tl::Ref<tl::Transform> ref(t);
    // The start is read on the first step, after any delay. It is shared because std::function may
    // copy the closure, and the copies must agree on one start.
    auto from = std::make_shared<std::optional<tl::Vector3>>();
    Motion::Of(t->gameObject())
        ->Play(
            Motion::Position, duration,
            [ref, from, target](float k) {
                if (!ref) return;
                if (!*from) *from = ref->localPosition();
                ref->SetLocalPosition(tl::Vector3::Lerp(**from, target, k));
            },
            std::move(done), delay);
}

void MoveTo(tl::Transform* t, tl::Vector3 worldTarget, float duration, std::function<void()> done) {
    if (!t) return;
    tl::Ref<tl::Transform> ref(t);
    // The start is taken at the call, in world space; SetPosition writes a world position on each
    // step.
    tl::Vector3 from = t->position();
    Motion::Of(t->gameObject())
        ->Play(
            Motion::Position, duration,
            [ref, from, worldTarget](float k) {
                if (ref) ref->SetPosition(tl::Vector3::Lerp(from, worldTarget, k));
            },
            std::move(done));
}

void ScaleTo(tl::Transform* t, tl::Vector3 target, float duration, std::function<void()> done, float delay,
             Ease ease) {
    if (!t) return;
    tl::Ref<tl::Transform> ref(t);
    // Read at the call even when there is a delay, so a scale change made during the delay is
    // overwritten at the first step.
    tl::Vector3 from = t->localScale();
    Motion::Of(t->gameObject())
        ->Play(
            Motion::Scale, duration,
            [ref, from, target](float k) {
                if (ref) ref->SetLocalScale(tl::Vector3::Lerp(from, target, k));
            },
            std::move(done), delay, ease);
}

void RotateTo(tl::Transform* t, float degrees, float duration, std::function<void()> done) {
    if (!t) return;
    tl::Ref<tl::Transform> ref(t);
    float from = t->localRotation();
    Motion::Of(t->gameObject())
        ->Play(
            Motion::Rotation, duration,
            [ref, from, degrees](float k) {
                // Interpolates the plain numbers and does not seek the shorter way round: from 350
                // to 10 it passes through 180.
                if (ref) ref->SetLocalRotation(tl::Mathf::LerpUnclamped(from, degrees, k));
            },
            std::move(done));
}

void FadeTo(tl::Graphic* g, float alpha, float duration, float delay, std::function<void()> done,
            bool second) {
    if (!g) return;
    tl::Ref<tl::Graphic> ref(g);
    // The start value is read when the fade begins, so a delayed fade starts from what is shown then.
    auto from = std::make_shared<float>(-1.0f);
    Motion::Of(g->gameObject())
        ->Play(
            second ? Motion::Alpha2 : Motion::Alpha, duration,
            [ref, from, alpha](float k) {
                if (!ref) return;
                // Read afresh on each step, so a colour change made during the fade is kept and
                // only alpha is driven.
                tl::Color c = ref->color();
                if (*from < 0) *from = c.a;
                ref->SetColor(c.WithAlpha(tl::Mathf::LerpUnclamped(*from, alpha, k)));
            },
            std::move(done), delay, Ease::Linear);
}

// Takes no callback: the empty done is skipped by Finish.
void SizeTo(tl::Transform* t, tl::Vector2 target, float duration, float delay) {
    if (!t) return;
    tl::Ref<tl::Transform> ref(t);
    auto from = std::make_shared<tl::Vector2>(-1.0f, -1.0f);
    Motion::Of(t->gameObject())
        ->Play(
            Motion::Size, duration,
            [ref, from, target](float k) {
                if (!ref) return;
                if (from->x < 0) *from = ref->sizeDelta();
                ref->SetSizeDelta(tl::Vector2::Lerp(*from, target, k));
            },
            {}, delay, Ease::Linear);
}

}  // namespace Anim
