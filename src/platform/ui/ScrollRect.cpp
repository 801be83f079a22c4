/*
 * Moves a content transform inside a viewport by dragging, inertia and an edge spring, with the
 * limits worked out in the viewport's local space. A drag stores the pointer and content positions
 * at its start, and each drag event places the content from those two, so errors do not add up.
 * LateUpdate does the rest: with no drag running it springs or coasts the content, during one it
 * measures the velocity that release will use, and it raises onValueChanged when the position has
 * changed. CalculateOffset is the edge test shared by dragging, springing and clamping.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Time.h"

namespace tl {

namespace {

// Damps a pull past the edge: the result grows ever more slowly and stays below viewSize. With a
// view of 400, a pull of 100 gives (1 - 1 / 1.1375) * 400, about 48.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// Critically damped spring towards target (the classic game-engine SmoothDamp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // Approximates e^-x and stays within 0..1 for x >= 0, so a long frame cannot make the spring
    // blow up.
    float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    if ((target - current > 0) == (out > target)) {  // overshot: stop on the target
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

float Axis(Vector2 v, int i) {
    return i == 0 ? v.x : v.y;
}
void SetAxis(Vector2& v, int i, float value) {
    (i == 0 ? v.x : v.y) = value;
}

}  // namespace

ScrollRect::Box ScrollRect::ViewBounds() const {
    Rect r = viewport()->rect();
    return {r.min(), r.max()};
}

ScrollRect::Box ScrollRect::ContentBounds() const {
    Transform* c = content_.get();
    Transform* v = viewport();
    if (!c) return ViewBounds();
    // The content's corners in the viewport's space (any nesting, scale or offset).
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    // Inverted to start with, so the first corner sets both ends.
    Box b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (auto& w : corners) {
        Vector2 p = v->InverseTransformPoint(w).xy();
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    // Content smaller than the view behaves as if it filled it from the top-left.
    Box view = ViewBounds();
    // Content 200 high in a view of 500 gets its bottom lowered by 300: nothing is left to scroll,
    // and the edge test holds its top at the view's top.
    if (b.size().y < view.size().y) b.min.y = b.max.y - view.size().y;
    if (b.size().x < view.size().x) b.max.x = b.min.x + view.size().x;
    return b;
}

// ContentBounds is at least as large as the view, so an axis can show a gap on one side only and
// else-if is enough. The 0.001 tolerance keeps rounding errors from counting as over-scroll.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Box view = ViewBounds();
    Box c = ContentBounds();
    c.min += delta;
    c.max += delta;
    if (horizontal) {
        if (c.min.x > view.min.x + 0.001f)
            offset.x = view.min.x - c.min.x;
        else if (c.max.x < view.max.x - 0.001f)
            offset.x = view.max.x - c.max.x;
    }
    if (vertical) {
        if (c.max.y < view.max.y - 0.001f)
            offset.y = view.max.y - c.max.y;
        else if (c.min.y > view.min.y + 0.001f)
            offset.y = view.min.y - c.min.y;
    }
    return offset;
}

Vector2 ScrollRect::PointerLocal(Vector2 screen) const {
    Vector3 world = Camera::ScreenToWorldPoint({screen.x, screen.y, 0});
    return viewport()->InverseTransformPoint(world).xy();
}

// An axis that is switched off keeps its current coordinate, whatever p holds.
void ScrollRect::SetContentPosition(Vector2 p) {
    Transform* c = content_.get();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    c->SetAnchoredPosition(p);
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {0, 0};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    velocity_ = {0, 0};  // a touch catches a moving list
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (!content_ || eventData.button != PointerEventData::InputButton::Left) return;
    // From the press, not from where the threshold was crossed: the content stays under the finger.
    pointerStart_ = PointerLocal(eventData.pressPosition);
    contentStart_ = content_->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!dragging_ || !content_) return;
    Vector2 delta = PointerLocal(eventData.position) - pointerStart_;
    Vector2 position = contentStart_ + delta;
    // CalculateOffset expects a move from where the content is now, not from where the drag began.
    Vector2 offset = CalculateOffset(position - content_->anchoredPosition());
    // This puts the content on the edge. Elastic then gives back a damped part of the pull, so 100
    // past the edge of a 400 view shows as about 48.
    position += offset;
    if (movementType == MovementType::Elastic) {
        Box view = ViewBounds();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.size().y);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::LateUpdate() {
    Transform* c = content_.get();
    if (!c) return;
    // Unscaled, so the list keeps moving while game time is slowed or stopped.
    float dt = Time::unscaledDeltaTime;
    Vector2 offset = CalculateOffset({0, 0});
    if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{}) && dt > 0) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (!(axis == 0 ? horizontal : vertical)) {
                SetAxis(velocity_, axis, 0);
                continue;
            }
            float v = Axis(velocity_, axis);
            // Past the edge the spring replaces inertia, starting from the velocity the release
            // left.
            if (movementType == MovementType::Elastic && Axis(offset, axis) != 0) {
                float p = Axis(position, axis);
                SetAxis(position, axis, SmoothDamp(p, p + Axis(offset, axis), v, elasticity, dt));
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // Decay that does not depend on the frame rate: at 0.135, a velocity of 1000 is
                // about 967 after 1/60 s and 135 after a full second.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                SetAxis(position, axis, Axis(position, axis) + v * dt);
            } else {
                v = 0;
            }
            SetAxis(velocity_, axis, v);
        }
        // Inertia may have carried the content past an edge, so the step is cut back before it is
        // written.
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - c->anchoredPosition());
        SetContentPosition(position);
    }
    Vector2 now = c->anchoredPosition();
    // Smoothed so that one jerky frame does not decide the fling: at 60 frames per second
    // velocity_ moves a sixth of the way to the measured value each frame.
    if (dragging_ && inertia && dt > 0 && hasPrev_) {
        Vector2 v = (now - prevPosition_) / dt;
        velocity_ = Vector2::Lerp(velocity_, v, std::min(1.0f, dt * 10));
    }
    // The first pass only records the position. Because now was read before the handlers run, a
    // move made by one of them is reported next frame.
    if (!hasPrev_ || now != prevPosition_) {
        if (hasPrev_) onValueChanged.Invoke(normalizedPosition());
        prevPosition_ = now;
        hasPrev_ = true;
    }
}

// Content 1000 high in a view of 400 hides 600; at the top its lower edge lies 600 below the
// view's, giving 1. Over-scroll gives values outside 0..1.
Vector2 ScrollRect::normalizedPosition() const {
    Box view = ViewBounds();
    Box c = ContentBounds();
    Vector2 out;
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = Axis(c.size(), axis) - Axis(view.size(), axis);
        if (hidden <= 0.001f) {
            SetAxis(out, axis, axis == 0 ? 0.0f : 1.0f);
            continue;
        }
        SetAxis(out, axis, (Axis(view.min, axis) - Axis(c.min, axis)) / hidden);
    }
    return out;
}

// The inverse of normalizedPosition: shifts the content so that value * hidden lies before the
// view's minimum edge. It raises no event itself; LateUpdate notices the new position.
void ScrollRect::SetNormalized(int axis, float value) {
    Transform* c = content_.get();
    if (!c) return;
    Box view = ViewBounds();
    Box b = ContentBounds();
    float hidden = Axis(b.size(), axis) - Axis(view.size(), axis);
    if (hidden <= 0) return;
    float wantMin = Axis(view.min, axis) - Mathf::Clamp01(value) * hidden;
    float move = wantMin - Axis(b.min, axis);
    Vector2 p = c->anchoredPosition();
    SetAxis(p, axis, Axis(p, axis) + move);
    c->SetAnchoredPosition(p);
    velocity_ = {0, 0};
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    SetNormalized(1, v);
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    SetNormalized(0, v);
}

}  // namespace tl
