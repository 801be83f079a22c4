// An oriented box in an object's local space, for point, ray and box queries.
// Offset and size are local units; the object's world matrix (position, rotation,
// scale of every parent) places it in the world.
#pragma once

#include "platform/core/Object.h"

namespace tl {

namespace physics_detail {
struct Slots;
}

struct Bounds {
    Vector2 center;
    Vector2 size;
    Vector2 min() const { return center - size * 0.5f; }
    Vector2 max() const { return center + size * 0.5f; }
    Vector2 extents() const { return size * 0.5f; }
    bool Contains(Vector2 p) const {
        Vector2 a = min(), b = max();
        return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y;
    }
};

class BoxCollider2D : public Component {
  public:
    ~BoxCollider2D() override;
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 v) { offset_ = v; }
    Vector2 size() const { return size_; }
    void SetSize(Vector2 v) { size_ = v; }

    // Corners in world units, counter-clockwise from bottom-left (mirrored when scale flips).
    void GetWorldCorners(Vector2 out[4]) const;
    // Axis-aligned world box around the collider.
    Bounds bounds() const;
    bool OverlapPoint(Vector2 worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend struct physics_detail::Slots;
    Vector2 offset_{0, 0};
    Vector2 size_{1, 1};
    int registrySlot_ = -1;  // index in the query list while enabled, else -1
};

}  // namespace tl
