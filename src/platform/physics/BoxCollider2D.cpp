/*
 * Places a box given by a local offset and size in the world by passing its corners through the
 * object's matrix, and tests points the opposite way, through the inverse. Enabling, disabling and
 * destroying move it in and out of the query list.
 */
#include "platform/physics/BoxCollider2D.h"

#include <algorithm>

#include "platform/physics/Registry.h"

namespace tl {

void BoxCollider2D::GetWorldCorners(Vector2 out[4]) const {
    Matrix2D m = transform()->localToWorldMatrix();
    Vector2 h = size_ * 0.5f;
    out[0] = m.Apply({offset_.x - h.x, offset_.y - h.y});
    out[1] = m.Apply({offset_.x + h.x, offset_.y - h.y});
    out[2] = m.Apply({offset_.x + h.x, offset_.y + h.y});
    out[3] = m.Apply({offset_.x - h.x, offset_.y + h.y});
}

Bounds BoxCollider2D::bounds() const {
    Vector2 c[4];
    GetWorldCorners(c);
    Vector2 lo = c[0], hi = c[0];
    for (int i = 1; i < 4; ++i) {
        lo = {std::min(lo.x, c[i].x), std::min(lo.y, c[i].y)};
        hi = {std::max(hi.x, c[i].x), std::max(hi.y, c[i].y)};
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

bool BoxCollider2D::OverlapPoint(Vector2 worldPoint) const {
    Matrix2D m = transform()->localToWorldMatrix();
    float det = m.a * m.d - m.b * m.c;
    if (det == 0.0f) return false;  // squashed flat: covers no area
    Vector2 p = m.Inverse().Apply(worldPoint) - offset_;
    Vector2 h = size_ * 0.5f;
    // Half sizes compare by magnitude, so a negative size covers the same area, and the edges
    // count as inside.
    return std::fabs(p.x) <= std::fabs(h.x) && std::fabs(p.y) <= std::fabs(h.y);
}

void BoxCollider2D::OnEnable() {
    physics_detail::Register(this);
}

void BoxCollider2D::OnDisable() {
    physics_detail::Unregister(this);
}

BoxCollider2D::~BoxCollider2D() {
    // Does nothing after OnDisable, which left the slot at -1.
    physics_detail::Unregister(this);
}

}  // namespace tl
