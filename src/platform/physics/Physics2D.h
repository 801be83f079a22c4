// Queries against the enabled BoxCollider2Ds of active objects, in world units.
// Layers come from GameObject::layer (0..31); a mask has bit (1 << layer) set for
// every layer it accepts. Queries never change the scene and may run from any callback.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace tl {

class BoxCollider2D;

struct RaycastHit2D {
    BoxCollider2D* collider = nullptr;
    Vector2 point;       // first contact, world units
    Vector2 normal;      // surface normal at the contact (zero when the query starts inside)
    float distance = 0;  // along the direction, world units
    float fraction = 0;  // distance / the query's length (0 for point queries)
    explicit operator bool() const { return collider != nullptr; }
};

namespace Physics2D {

constexpr uint32_t AllLayers = 0xFFFFFFFFu;
constexpr uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

// Closest collider crossed by the segment origin + direction * [0, distance]; a collider
// containing the origin is hit at distance 0. A zero direction makes it a point query.
RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = 1e9f,
                     uint32_t layerMask = AllLayers);
// Every crossed collider, nearest first.
std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = 1e9f,
                                     uint32_t layerMask = AllLayers);

// A collider containing the point (the first enabled when several do), or null.
BoxCollider2D* OverlapPoint(Vector2 point, uint32_t layerMask = AllLayers);
// Every collider containing the point, in the order they were enabled.
std::vector<BoxCollider2D*> OverlapPointAll(Vector2 point, uint32_t layerMask = AllLayers);

// Sweeps a box (centre, size, rotation in degrees) along direction over distance and
// reports the first collider it touches; one overlapping at the start is hit at distance 0.
RaycastHit2D BoxCast(Vector2 center, Vector2 size, float angle, Vector2 direction, float distance = 1e9f,
                     uint32_t layerMask = AllLayers);
// Colliders overlapping a box, in no particular order.
std::vector<BoxCollider2D*> OverlapBoxAll(Vector2 center, Vector2 size, float angle,
                                          uint32_t layerMask = AllLayers);

// Enabled colliders of active objects, in the order they were enabled.
const std::vector<BoxCollider2D*>& ActiveColliders();

}  // namespace Physics2D
}  // namespace tl
