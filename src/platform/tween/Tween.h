// Tweens: values that move over time towards an end, updated once per frame in the
// engine's Tweens phase (after routines, before LateUpdate).
//
//   Tween::Move(piece->transform(), {0, 2, 0}, 0.25f).SetEase(Ease::OutBack).OnComplete([] { ... });
//   Sequence s = Sequence::Create();
//   s.Append(Tween::Scale(banner, 1.2f, 0.2f)).AppendInterval(0.5f).Append(Tween::Fade(label, 0, 0.3f));
//
// Handles are small values. A handle to a finished, killed or never-created tween is
// inert: every call on it does nothing and IsActive() is false, so keeping one never dangles.
//
// Lifetime: a tween holds its target as a weak Ref; when the target (or its object) is
// destroyed the tween dies silently, with no callback. Start values are read when the
// tween starts (after its delay), so tweens appended in a sequence chain naturally.
//
// Defaults: ease OutQuad for tweens, Linear for sequences and shakes; one loop; game time
// (Time::deltaTime). SetUpdate(true) runs on Time::unscaledDeltaTime, so it keeps moving
// at Time::timeScale 0.
//
// Callbacks (OnComplete, OnUpdate, OnKill, sequence callbacks) may create, kill or
// complete any tween, the running one included. Tweens created inside a callback first
// move on the next frame.
//
// A tween added to a sequence belongs to it: set its delay, loops and ease before adding
// it; controls on it (Kill, Complete, Pause) are refused with a warning. Kill/Complete/
// IsTweening by target look at top-level tweens only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Math.h"
#include "platform/tween/Ease.h"

namespace tl {

class Object;
class Transform;

enum class LoopType {
    Restart,  // every loop runs start to end
    Yoyo,     // every other loop runs backwards
};

enum class RotateMode {
    Fast,           // shortest way round (350 -> 10 turns 20 degrees)
    FastBeyond360,  // the plain difference (0 -> 720 spins twice)
};

// A shake's reach: per axis, or one number for all three axes.
struct ShakeStrength {
    constexpr ShakeStrength(float all) : axes{all, all, all} {}
    constexpr ShakeStrength(Vector3 perAxis) : axes(perAxis) {}
    Vector3 axes;
};

namespace detail {
class TweenCore;
}

class Tween {
  public:
    Tween() = default;
    // Used by the module to hand out a handle to a tween it created.
    explicit Tween(detail::TweenCore* core);

    // ---- settings (chainable) ----
    Tween SetEase(Ease ease);
    // overshoot: Back's overshoot or Elastic's amplitude; period: Elastic's, in normalised time.
    Tween SetEase(Ease ease, float overshoot, float period = kDefaultElasticPeriod);
    // A curve from normalised time [0, 1] to progress (0 = start value, 1 = end value).
    Tween SetEase(const AnimationCurve& curve);
    // Seconds before the first loop starts.
    Tween SetDelay(float seconds);
    // loops: -1 repeats forever (refused inside a sequence: it runs once there).
    Tween SetLoops(int loops, LoopType type = LoopType::Restart);
    // true: real time, unaffected by Time::timeScale.
    Tween SetUpdate(bool unscaled);
    // The end value is an offset from the start value.
    Tween SetRelative(bool relative = true);
    // Ties the tween to an object: it dies with it and Kill/Complete(target) find it.
    // Shortcuts set their transform or graphic already.
    Tween SetTarget(Object* target);
    // Runs from the given end value to the current one; jumps there at once.
    Tween From();
    Tween OnComplete(std::function<void()> callback);
    Tween OnUpdate(std::function<void()> callback);
    // After completion or Kill(); not when the target dies.
    Tween OnKill(std::function<void()> callback);

    // ---- control ----
    // complete: jump to the end (firing OnComplete) before dying.
    void Kill(bool complete = false);
    // Jumps to the end, fires OnComplete and dies. Infinite loops end at the current loop's end.
    void Complete();
    void Pause();
    void Play();

    bool IsActive() const;
    bool IsPlaying() const;
    // Seconds of one loop, or of every loop (-1 when infinite) without the delay.
    float Duration(bool includeLoops = true) const;
    // Seconds played since the delay ended.
    float Elapsed() const;
    bool operator==(const Tween& o) const { return slot_ == o.slot_ && serial_ == o.serial_; }

    // ---- shortcuts: transforms ----
    static Tween Move(Transform* target, Vector3 worldPosition, float duration);
    static Tween LocalMove(Transform* target, Vector3 localPosition, float duration);
    static Tween AnchoredMove(Transform* target, Vector2 anchoredPosition, float duration);
    static Tween Scale(Transform* target, Vector3 scale, float duration);
    static Tween Scale(Transform* target, float uniformScale, float duration);
    // World rotation about z, degrees.
    static Tween Rotate(Transform* target, float degrees, float duration, RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform* target, float degrees, float duration,
                             RotateMode mode = RotateMode::Fast);
    // Moves to a world position in numJumps hops of jumpPower height (world units);
    // the ease shapes the whole path.
    static Tween Jump(Transform* target, Vector3 worldPosition, float jumpPower, int numJumps,
                      float duration);
    static Tween LocalJump(Transform* target, Vector3 localPosition, float jumpPower, int numJumps,
                           float duration);
    // Shakes the local position / scale around its start value and returns to it.
    // vibrato: shakes per second; randomness: 0..180 degrees of direction change;
    // fadeOut: the strength falls to zero. Directions come from tl::Random (seeded runs repeat).
    static Tween ShakePosition(Transform* target, float duration, ShakeStrength strength = 1.0f,
                               int vibrato = 10, float randomness = 90, bool fadeOut = true);
    static Tween ShakeScale(Transform* target, float duration, ShakeStrength strength = 1.0f,
                            int vibrato = 10, float randomness = 90, bool fadeOut = true);

    // ---- shortcuts: graphics (Image, Text) ----
    // Templates over anything with color() and SetColor(Color), so this module needs no link to
    // the UI library that defines Graphic.
    template <typename GraphicT>
    requires requires(GraphicT* g) { g->SetColor(g->color()); }
    static Tween Fade(GraphicT* target, float alpha, float duration) {
        if (!target) return NoTarget("Fade");
        return To([target] { return target->color().a; },
                  [target](float a) { target->SetColor(target->color().WithAlpha(a)); }, alpha, duration,
                  target);
    }
    template <typename GraphicT>
    requires requires(GraphicT* g) { g->SetColor(g->color()); }
    static Tween ColorTo(GraphicT* target, Color color, float duration) {
        if (!target) return NoTarget("ColorTo");
        return To([target] { return target->color(); }, [target](Color c) { target->SetColor(c); }, color,
                  duration, target);
    }
    // Image fill amount (0..1). A template so this module needs no link to the UI library.
    template <typename ImageT>
    requires requires(ImageT* i) {
        i->fillAmount();
        i->SetFillAmount(0.0f);
    }
    static Tween FillAmount(ImageT* target, float amount, float duration) {
        if (!target) return Tween();
        return To([target] { return target->fillAmount(); }, [target](float v) { target->SetFillAmount(v); },
                  amount, duration, target);
    }

    // ---- generic values ----
    // lifetimeTarget (optional): the tween dies with it and Kill/Complete(target) find it.
    // Without one the getter and setter must stay valid until the tween ends.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end,
                    float duration, Object* lifetimeTarget = nullptr);
    static Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end,
                    float duration, Object* lifetimeTarget = nullptr);
    static Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                    float duration, Object* lifetimeTarget = nullptr);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
                    float duration, Object* lifetimeTarget = nullptr);

    // ---- by target (top-level tweens only); each returns how many it touched ----
    static int Kill(Object* target, bool complete = false);
    static int Complete(Object* target);
    static bool IsTweening(Object* target);
    static int KillAll(bool complete = false);
    // Live top-level tweens and sequences.
    static int TotalActive();

  protected:
    friend class Sequence;
    // Logs a shortcut called with a null target; returns an inert handle.
    static Tween NoTarget(const char* shortcut);
    detail::TweenCore* Resolve() const;
    // Resolves a top-level tween for a control call; warns about a nested one.
    detail::TweenCore* ResolveControl(const char* what) const;

    uint32_t slot_ = 0;
    uint64_t serial_ = 0;  // never reused, so a stale handle cannot reach a newer tween
};

// Tweens and callbacks placed on one timeline. Build it right after Create (it is fixed
// once it starts); it starts on the next Tweens phase like any tween.
class Sequence : public Tween {
  public:
    Sequence() = default;
    static Sequence Create();

    // At the end of the timeline.
    Sequence Append(Tween tween);
    // At the start of the last tween, interval or callback added.
    Sequence Join(Tween tween);
    Sequence Insert(float atTime, Tween tween);
    // At time 0, pushing everything else later.
    Sequence Prepend(Tween tween);
    Sequence AppendInterval(float seconds);
    Sequence PrependInterval(float seconds);
    Sequence AppendCallback(std::function<void()> callback);
    Sequence InsertCallback(float atTime, std::function<void()> callback);

    // Settings, as on Tween, keeping the Sequence type for chaining.
    Sequence SetEase(Ease ease) { return Keep(Tween::SetEase(ease)); }
    Sequence SetEase(const AnimationCurve& curve) { return Keep(Tween::SetEase(curve)); }
    Sequence SetDelay(float seconds) { return Keep(Tween::SetDelay(seconds)); }
    Sequence SetLoops(int loops, LoopType type = LoopType::Restart) {
        return Keep(Tween::SetLoops(loops, type));
    }
    Sequence SetUpdate(bool unscaled) { return Keep(Tween::SetUpdate(unscaled)); }
    Sequence SetTarget(Object* target) { return Keep(Tween::SetTarget(target)); }
    Sequence OnComplete(std::function<void()> cb) { return Keep(Tween::OnComplete(std::move(cb))); }
    Sequence OnUpdate(std::function<void()> cb) { return Keep(Tween::OnUpdate(std::move(cb))); }
    Sequence OnKill(std::function<void()> cb) { return Keep(Tween::OnKill(std::move(cb))); }

    // withCallbacks: also fire the callbacks and OnComplete of what it contains
    // (the sequence's own OnComplete always fires).
    void Complete(bool withCallbacks = false);

  private:
    explicit Sequence(detail::TweenCore* core) : Tween(core) {}
    Sequence Keep(Tween) const { return *this; }
    detail::TweenCore* ResolveBuild(const char* what) const;
};

}  // namespace tl
