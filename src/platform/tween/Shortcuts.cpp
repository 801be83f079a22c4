// The ready-made tweens: transforms, graphics, jumps, shakes and generic values.
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/tween/TweenCore.h"

namespace tl {

using detail::TweenCore;
using detail::TweenManager;

namespace {

// Last step of every shortcut here: a negative duration becomes 0, the raw core goes to the
// manager, and the caller keeps only a handle. The duration is set after the core's constructor
// has run, so a core may use it in Startup but not while being constructed.
Tween Launch(TweenCore* core, float duration, Object* target) {
    core->duration = std::max(0.0f, duration);
    return Tween(TweenManager::Get().Add(core, target));
}

template <typename T, typename Get, typename Set>
Tween Value(Object* target, Get get, Set set, T end, float duration) {
    return Launch(detail::NewValueTween<T>(std::move(get), std::move(set), end), duration, target);
}

// Moves to an end position in hops: the ease drives the whole path, each hop a parabola.
class JumpTween final : public TweenCore {
  public:
    // At least one hop is kept, so a count of 0 or less still gives a single arc.
    JumpTween(Transform* t, bool world, Vector3 end, float power, int jumps)
        : tr_(t), world_(world), end_(end), power_(power), jumps_(std::max(1, jumps)) {}
    bool Startup() override {
        // The start is read here and not in the constructor, so a jump that follows another tween
        // begins wherever that one left the transform. A relative end can only be resolved at this
        // point, once the start is known.
        start_ = world_ ? tr_->position() : tr_->localPosition();
        if (relative) end_ = start_ + end_;
        return true;
    }
    void Render(double pos, int, bool) override {
        float p = Progress(pos);
        Vector3 v = Vector3::Lerp(start_, end_, p);
        float hop = p * static_cast<float>(jumps_);
        // s is the position within the current hop, 0 to 1. With two jumps and p = 0.25, hop is
        // 0.5 and s is 0.5, the top of the first arc; at p = 0.5, hop is 1 and s returns to 0, a
        // landing.
        float s = hop - std::floor(hop);
        // An ease such as OutBack takes p past 1 on the way; without this line that would begin an
        // extra hop beyond the last landing.
        if (p >= 1 || p <= 0) s = 0;
        // 4 * s * (1 - s) is 0 at both ends and 1 at s = 0.5, so power_ is the height of each hop
        // above the straight path.
        v.y += power_ * 4 * s * (1 - s);
        world_ ? tr_->SetPosition(v) : tr_->SetLocalPosition(v);
    }

  private:
    Transform* tr_;
    bool world_;
    Vector3 start_, end_;
    float power_;
    int jumps_;
};

// Random offsets around the start value, each turning back by about 180 degrees (give or
// take randomness), shrinking to zero when fading out; the last point is the start itself.
class ShakeTween final : public TweenCore {
  public:
    ShakeTween(Transform* t, bool scale, Vector3 strength, int vibrato, float randomness, bool fadeOut)
        : tr_(t),
          scale_(scale),
          strength_(strength),
          vibrato_(vibrato),
          randomness_(randomness),
          fadeOut_(fadeOut) {
        // Set in the constructor, so a later SetEase on the handle still replaces it.
        ease = Ease::Linear;
    }
    // Lays out the whole shake in advance: a list of offsets to visit and the normalised time at
    // which each is reached. Render only interpolates between them, so the random numbers are
    // drawn here and not per frame.
    bool Startup() override {
        start_ = scale_ ? tr_->localScale() : tr_->localPosition();
        // One segment per shake, vibrato times duration: 10 per second over 0.5 s gives 5. At
        // least two are kept, one going out and one coming back.
        int n = std::max(2, static_cast<int>(static_cast<float>(vibrato_) * duration));
        points_.resize(static_cast<size_t>(n));
        ends_.resize(static_cast<size_t>(n));
        // Fading shakes slow down as they weaken.
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            // With fading and 5 segments the running sums are 1, 3, 6, 10 and 15, so after the
            // division they end at 1/15, 3/15, 6/15, 10/15 and 1, each segment lasting longer than
            // the one before.
            sum += fadeOut_ ? static_cast<double>(i + 1) : 1.0;
            ends_[static_cast<size_t>(i)] = sum;
        }
        for (auto& e : ends_)
            e /= sum;
        float randomness = std::clamp(randomness_, 0.0f, 180.0f);
        float angle = Random::Range(0.0f, 360.0f);
        for (int i = 0; i < n - 1; ++i) {
            // A randomness of 0 shakes back and forth along one line; 90 turns the next direction
            // by 90 to 270 degrees.
            if (i > 0) angle = angle - 180 + Random::Range(-randomness, randomness);
            // With 5 segments the strength factors are 1, 0.8, 0.6 and 0.4; the fifth point is the
            // zero offset set after the loop.
            float k = fadeOut_ ? 1.0f - static_cast<float>(i) / static_cast<float>(n) : 1.0f;
            float rad = angle * kDeg2Rad;
            points_[static_cast<size_t>(i)] = {std::cos(rad) * strength_.x * k,
                                               std::sin(rad) * strength_.y * k, 0};
        }
        points_.back() = Vector3::zero();
        return true;
    }
    void Render(double pos, int, bool) override {
        // An ease that overshoots would otherwise run outside the table of segments.
        float p = std::clamp(Progress(pos), 0.0f, 1.0f);
        size_t i = 0;
        // Finds the first segment that has not ended before p. The bound on i keeps the last
        // segment selected even if rounding leaves its end just short of p.
        while (i + 1 < ends_.size() && ends_[i] < p)
            ++i;
        double from = i == 0 ? 0.0 : ends_[i - 1];
        double span = ends_[i] - from;
        // A segment without length counts as finished, which avoids a division by zero.
        float s = span > 0 ? static_cast<float>((p - from) / span) : 1.0f;
        // Each segment slows down as it nears its point, separately from the ease on the whole
        // shake.
        s = EvaluateEase(Ease::OutQuad, s);
        // The first segment leaves from the start value itself, which has no entry in points_.
        Vector3 a = i == 0 ? Vector3::zero() : points_[i - 1];
        Vector3 v = start_ + Vector3::Lerp(a, points_[i], s);
        scale_ ? tr_->SetLocalScale(v) : tr_->SetLocalPosition(v);
    }

  private:
    Transform* tr_;
    bool scale_;
    Vector3 strength_;
    int vibrato_;
    float randomness_;
    bool fadeOut_;
    Vector3 start_;
    std::vector<Vector3> points_;
    std::vector<double> ends_;  // normalised end time of each segment
};

}  // namespace

// Returns from the function that uses it, so it fits only functions returning a Tween. __func__
// expands there too, so the log names the shortcut that was called.
#define TL_NEED(ptr)                                            \
    if (!(ptr)) {                                               \
        Debug::LogError("Tween: {0} with no target", __func__); \
        return Tween();                                         \
    }

Tween Tween::Move(Transform* t, Vector3 to, float duration) {
    TL_NEED(t);
    // The lambdas hold t as a plain pointer. Passing t as the target as well is what ties the
    // tween's life to the transform's.
    return Value<Vector3>(
        t, [t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, to, duration);
}

Tween Tween::LocalMove(Transform* t, Vector3 to, float duration) {
    TL_NEED(t);
    return Value<Vector3>(
        t, [t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, to, duration);
}

Tween Tween::AnchoredMove(Transform* t, Vector2 to, float duration) {
    TL_NEED(t);
    return Value<Vector2>(
        t, [t] { return t->anchoredPosition(); }, [t](Vector2 v) { t->SetAnchoredPosition(v); }, to,
        duration);
}

Tween Tween::Scale(Transform* t, Vector3 to, float duration) {
    TL_NEED(t);
    return Value<Vector3>(
        t, [t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, to, duration);
}

Tween Tween::Scale(Transform* t, float to, float duration) {
    return Scale(t, Vector3{to, to, to}, duration);
}

namespace {
template <typename Get, typename Set>
Tween Angle(Transform* t, Get get, Set set, float to, float duration, RotateMode mode) {
    auto* core = detail::NewValueTween<float>(std::move(get), std::move(set), to);
    // Set directly on the core, which is why angles do not go through Value: that returns only a
    // handle.
    core->shortestAngle = mode == RotateMode::Fast;
    return Launch(core, duration, t);
}
}  // namespace

Tween Tween::Rotate(Transform* t, float degrees, float duration, RotateMode mode) {
    TL_NEED(t);
    return Angle(
        t, [t] { return t->rotation(); }, [t](float v) { t->SetRotation(v); }, degrees, duration, mode);
}

Tween Tween::LocalRotate(Transform* t, float degrees, float duration, RotateMode mode) {
    TL_NEED(t);
    return Angle(
        t, [t] { return t->localRotation(); }, [t](float v) { t->SetLocalRotation(v); }, degrees, duration,
        mode);
}

Tween Tween::Jump(Transform* t, Vector3 to, float jumpPower, int numJumps, float duration) {
    TL_NEED(t);
    return Launch(new JumpTween(t, true, to, jumpPower, numJumps), duration, t);
}

Tween Tween::LocalJump(Transform* t, Vector3 to, float jumpPower, int numJumps, float duration) {
    TL_NEED(t);
    return Launch(new JumpTween(t, false, to, jumpPower, numJumps), duration, t);
}

Tween Tween::ShakePosition(Transform* t, float duration, ShakeStrength strength, int vibrato,
                           float randomness, bool fadeOut) {
    TL_NEED(t);
    return Launch(new ShakeTween(t, false, strength.axes, vibrato, randomness, fadeOut), duration, t);
}

Tween Tween::ShakeScale(Transform* t, float duration, ShakeStrength strength, int vibrato, float randomness,
                        bool fadeOut) {
    TL_NEED(t);
    return Launch(new ShakeTween(t, true, strength.axes, vibrato, randomness, fadeOut), duration, t);
}

// Does the job of TL_NEED for the templates in the header, where the macro is not available.
Tween Tween::NoTarget(const char* shortcut) {
    Debug::LogError("Tween: {0} with no target", shortcut);
    return Tween();
}

#undef TL_NEED

namespace {
template <typename T>
Tween Generic(std::function<T()> get, std::function<void(T)> set, T end, float duration, Object* target) {
    // Calling an empty std::function throws, so an empty one is reported here, at creation, and
    // not in the middle of an update. A null target is accepted, unlike in the shortcuts above.
    if (!get || !set) {
        Debug::LogError("Tween: To() needs a getter and a setter");
        return Tween();
    }
    return Value<T>(target, std::move(get), std::move(set), end, duration);
}
}  // namespace

// A lambda can convert only to a std::function whose value type it fits, which helps the compiler
// pick among these overloads; end then has to match as well.
Tween Tween::To(std::function<float()> g, std::function<void(float)> s, float end, float d, Object* target) {
    return Generic<float>(std::move(g), std::move(s), end, d, target);
}
Tween Tween::To(std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 end, float d,
                Object* target) {
    return Generic<Vector2>(std::move(g), std::move(s), end, d, target);
}
Tween Tween::To(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 end, float d,
                Object* target) {
    return Generic<Vector3>(std::move(g), std::move(s), end, d, target);
}
Tween Tween::To(std::function<Color()> g, std::function<void(Color)> s, Color end, float d, Object* target) {
    return Generic<Color>(std::move(g), std::move(s), end, d, target);
}

}  // namespace tl
