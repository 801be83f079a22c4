/*
 * Answers ray, point and box queries by walking one shared list of enabled colliders. Each query
 * filters by layer, and the ray and box casts also reject on bounding boxes before the exact test.
 * A box sweep is reduced to a segment test: the moving centre is clipped against the collider
 * grown by the box, so rays and boxes share SegmentVsConvex. Leaving the list only empties a slot;
 * Colliders squeezes the gaps out before a query walks it, so the loops meet no nulls.
 */
#include "platform/physics/Physics2D.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Registry.h"

namespace tl {

namespace physics_detail {

// The friend through which the registry writes a collider's private slot number.
struct Slots {
    static int& Of(BoxCollider2D* c) { return c->registrySlot_; }
};

namespace {
// For every non-null entry, slots[i] has registrySlot_ == i; holes counts the null entries.
struct List {
    std::vector<BoxCollider2D*> slots;  // null where a collider left
    size_t holes = 0;
};
// Built on first use, so it exists even for a collider registered during static initialisation.
List& TheList() {
    static List list;
    return list;
}

// Squeezes the holes out, keeping the enable order; each survivor learns its new slot.
void Compact(List& l) {
    size_t out = 0;
    for (BoxCollider2D* c : l.slots)
        if (c) {
            // Compacting in place loses nothing, because out never passes the read position: [A,
            // null, C] becomes [A, C] and C's slot goes from 2 to 1.
            Slots::Of(c) = static_cast<int>(out);
            l.slots[out++] = c;
        }
    l.slots.resize(out);
    l.holes = 0;
}
}  // namespace

void Register(BoxCollider2D* c) {
    List& l = TheList();
    int& slot = Slots::Of(c);
    // Already listed: a repeated call keeps the collider's place in the order.
    if (slot >= 0) return;
    // Churn with no query in between must not grow the list without bound.
    if (l.holes > 64 && l.holes * 2 > l.slots.size()) Compact(l);
    // Read after the possible compaction: 100 slots with 70 holes shrink to 30, so the newcomer
    // gets slot 30.
    slot = static_cast<int>(l.slots.size());
    l.slots.push_back(c);
}

void Unregister(BoxCollider2D* c) {
    int& slot = Slots::Of(c);
    if (slot < 0) return;
    List& l = TheList();
    // Nulled rather than erased, since erasing would shift later colliders away from their
    // recorded slots.
    l.slots[static_cast<size_t>(slot)] = nullptr;
    slot = -1;
    ++l.holes;
}

const std::vector<BoxCollider2D*>& Colliders() {
    List& l = TheList();
    // The reference returned is to the live list: enabling a collider while walking it can
    // reallocate the storage, and disabling one leaves a null there.
    if (l.holes > 0) Compact(l);
    return l.slots;
}
}  // namespace physics_detail

namespace {

using physics_detail::Colliders;

// A layer outside 0..31 has no bit, so such an object is rejected even by AllLayers.
bool Accepts(const BoxCollider2D* c, uint32_t mask) {
    return (Physics2D::LayerBit(c->gameObject()->layer) & mask) != 0;
}

// Positive when b points counter-clockwise from a, zero when they are parallel.
float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}
float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}
// A zero vector stays zero, which the queries take to mean no direction.
Vector2 Normalized(Vector2 v) {
    float m = v.Magnitude();
    return m > 0 ? v / m : Vector2{};
}

// Counter-clockwise convex hull (monotone chain); n is small (16 at most).
int ConvexHull(Vector2* pts, int n, Vector2* hull) {
    std::sort(pts, pts + n, [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    int k = 0;
    for (int i = 0; i < n; ++i) {
        // Using <= also drops duplicate and collinear points: of (0,0), (1,0), (2,0) the middle
        // one goes.
        while (k >= 2 && Cross(hull[k - 1] - hull[k - 2], pts[i] - hull[k - 2]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    // The way back builds the upper chain; the lower bound stops it from popping points of the
    // finished lower chain.
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross(hull[k - 1] - hull[k - 2], pts[i] - hull[k - 2]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    // The upper chain ends on the starting point again, so that repeat is left out.
    return k > 1 ? k - 1 : k;
}

struct SegmentHit {
    bool hit = false;
    float t = 0;  // 0..1 along the segment
    Vector2 normal;
};

// Segment p + s * [0, 1] against a counter-clockwise convex polygon (Cyrus-Beck clipping).
SegmentHit SegmentVsConvex(Vector2 p, Vector2 s, const Vector2* poly, int n) {
    SegmentHit out;
    if (n < 3) return out;
    // The part of the segment inside all edges so far is [tEnter, tExit]. For p (0,0), s (4,0) and
    // a square from (1,-1) to (3,1), the left edge gives t = 1/4 and the right edge t = 3/4, so
    // the hit is at 0.25 with normal (-1,0).
    float tEnter = 0, tExit = 1;
    Vector2 enterNormal{};
    for (int i = 0; i < n; ++i) {
        Vector2 a = poly[i], b = poly[(i + 1) % n];
        Vector2 e = b - a;
        Vector2 nrm = Normalized({e.y, -e.x});  // outward for a counter-clockwise polygon
        float dist = Dot(nrm, p - a);           // > 0: outside this edge
        float rate = Dot(nrm, s);
        // With a zero-length segment every edge lands here, which turns the clipping into a
        // point-in-polygon test with t = 0.
        if (rate == 0.0f) {
            if (dist > 0) return out;  // parallel and outside
            continue;
        }
        float t = -dist / rate;
        if (rate < 0) {  // entering
            if (t > tEnter) {
                tEnter = t;
                enterNormal = nrm;
            }
        } else if (t < tExit) {
            tExit = t;
        }
        if (tEnter > tExit) return out;
    }
    out.hit = true;
    out.t = tEnter;
    out.normal = enterNormal;  // zero when p starts inside
    return out;
}

// Collider corners; false when the collider has no area.
bool Corners(const BoxCollider2D* c, std::array<Vector2, 4>& out) {
    c->GetWorldCorners(out.data());
    // Signed area of the parallelogram spanned by two edges; its sign tells the winding.
    float area = Cross(out[1] - out[0], out[3] - out[0]);
    if (area == 0.0f) return false;
    if (area < 0) std::swap(out[1], out[3]);  // mirrored by a negative scale: keep counter-clockwise
    return true;
}

RaycastHit2D RayVsCollider(BoxCollider2D* c, Vector2 origin, Vector2 dir, float distance) {
    RaycastHit2D hit;
    std::array<Vector2, 4> poly;
    if (!Corners(c, poly)) return hit;
    SegmentHit s = SegmentVsConvex(origin, dir * distance, poly.data(), 4);
    if (!s.hit) return hit;
    hit.collider = c;
    hit.fraction = s.t;
    hit.distance = s.t * distance;
    hit.point = origin + dir * hit.distance;
    hit.normal = s.normal;
    return hit;
}

std::array<Vector2, 4> BoxCorners(Vector2 center, Vector2 size, float angle) {
    Matrix2D m = Matrix2D::TRS(center, angle, {1, 1});
    // Magnitudes, so a negative size describes the same box.
    Vector2 h = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    return {m.Apply({-h.x, -h.y}), m.Apply({h.x, -h.y}), m.Apply({h.x, h.y}), m.Apply({-h.x, h.y})};
}

// Closest point of the collider to p (the contact reported by box casts).
Vector2 ClosestPoint(const BoxCollider2D* c, Vector2 p) {
    Matrix2D m = c->transform()->localToWorldMatrix();
    Vector2 local = m.Inverse().Apply(p) - c->offset();
    Vector2 h = {std::fabs(c->size().x) * 0.5f, std::fabs(c->size().y) * 0.5f};
    // Clamped in local space, where the box is axis-aligned; a point inside it is its own contact.
    local = {std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y)};
    return m.Apply(local + c->offset());
}

// The moving box's centre meets the collider where it enters the Minkowski sum of the
// collider and the mirrored box.
SegmentHit Sweep(const BoxCollider2D* c, const std::array<Vector2, 4>& box, Vector2 center, Vector2 sweep) {
    std::array<Vector2, 4> poly;
    if (!Corners(c, poly)) return {};
    // Four collider corners times four box corners. A collider of half size 1 and an unrotated box
    // of half size 0.5 give a square of half size 1.5 for the centre to enter.
    Vector2 pts[16];
    int n = 0;
    for (Vector2 p : poly)
        for (Vector2 q : box)
            pts[n++] = p - (q - center);
    Vector2 hull[32];
    int h = ConvexHull(pts, n, hull);
    return SegmentVsConvex(center, sweep, hull, h);
}

bool BoundsOverlap(const Bounds& a, Vector2 lo, Vector2 hi) {
    Vector2 amin = a.min(), amax = a.max();
    // Touching edges count as overlap, in keeping with the exact test.
    return amin.x <= hi.x && lo.x <= amax.x && amin.y <= hi.y && lo.y <= amax.y;
}

}  // namespace

namespace Physics2D {

const std::vector<BoxCollider2D*>& ActiveColliders() {
    return Colliders();
}

std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask) {
    std::vector<RaycastHit2D> hits;
    Vector2 dir = Normalized(direction);
    // Written as a negation so that a NaN distance is refused along with negative ones.
    if (!(distance >= 0) || !std::isfinite(origin.x) || !std::isfinite(origin.y)) return hits;
    if (dir == Vector2{}) {
        for (BoxCollider2D* c : Colliders())
            if (Accepts(c, layerMask) && c->OverlapPoint(origin)) {
                // Distance, fraction and normal keep their zero defaults for a point query.
                RaycastHit2D h;
                h.collider = c;
                h.point = origin;
                hits.push_back(h);
            }
        return hits;
    }
    // Cheap reject on the segment's bounding box before the exact test.
    Vector2 end = origin + dir * std::min(distance, 1e9f);
    Vector2 lo{std::min(origin.x, end.x), std::min(origin.y, end.y)};
    Vector2 hi{std::max(origin.x, end.x), std::max(origin.y, end.y)};
    float len = std::min(distance, 1e9f);
    for (BoxCollider2D* c : Colliders()) {
        if (!Accepts(c, layerMask) || !BoundsOverlap(c->bounds(), lo, hi)) continue;
        RaycastHit2D h = RayVsCollider(c, origin, dir, len);
        if (h) hits.push_back(h);
    }
    // Stable, so colliders at equal distance stay in enable order and Raycast returns the earliest
    // enabled.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
    return hits;
}

RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask) {
    auto hits = RaycastAll(origin, direction, distance, layerMask);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

BoxCollider2D* OverlapPoint(Vector2 point, uint32_t layerMask) {
    for (BoxCollider2D* c : Colliders())
        if (Accepts(c, layerMask) && c->OverlapPoint(point)) return c;
    return nullptr;
}

std::vector<BoxCollider2D*> OverlapPointAll(Vector2 point, uint32_t layerMask) {
    std::vector<BoxCollider2D*> out;
    for (BoxCollider2D* c : Colliders())
        if (Accepts(c, layerMask) && c->OverlapPoint(point)) out.push_back(c);
    return out;
}

RaycastHit2D BoxCast(Vector2 center, Vector2 size, float angle, Vector2 direction, float distance,
                     uint32_t layerMask) {
    RaycastHit2D best;
    if (!(distance >= 0) || !std::isfinite(center.x) || !std::isfinite(center.y)) return best;
    Vector2 dir = Normalized(direction);
    // Without a direction the cast becomes an overlap test at the starting place.
    float len = dir == Vector2{} ? 0.0f : std::min(distance, 1e9f);
    auto box = BoxCorners(center, size, angle);
    Vector2 lo = box[0], hi = box[0];
    for (Vector2 p : box) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Vector2 sweep = dir * len;
    // Only the side facing the motion grows: a sweep of (5,0) adds 5 to hi.x and leaves lo alone.
    lo = {std::min(lo.x, lo.x + sweep.x), std::min(lo.y, lo.y + sweep.y)};
    hi = {std::max(hi.x, hi.x + sweep.x), std::max(hi.y, hi.y + sweep.y)};
    for (BoxCollider2D* c : Colliders()) {
        if (!Accepts(c, layerMask) || !BoundsOverlap(c->bounds(), lo, hi)) continue;
        SegmentHit s = Sweep(c, box, center, sweep);
        if (!s.hit) continue;
        float d = s.t * len;
        // On a tie the collider enabled earlier wins, as in Raycast.
        if (best && d >= best.distance) continue;
        best.collider = c;
        best.distance = d;
        best.fraction = len > 0 ? s.t : 0;
        best.normal = s.normal;
        // Measured from the box's centre at the moment of contact, not from where it started.
        best.point = ClosestPoint(c, center + dir * d);
    }
    return best;
}

std::vector<BoxCollider2D*> OverlapBoxAll(Vector2 center, Vector2 size, float angle, uint32_t layerMask) {
    std::vector<BoxCollider2D*> out;
    auto box = BoxCorners(center, size, angle);
    // A zero sweep asks whether the centre already lies in the grown collider; touching counts.
    for (BoxCollider2D* c : Colliders())
        if (Accepts(c, layerMask) && Sweep(c, box, center, {0, 0}).hit) out.push_back(c);
    return out;
}

}  // namespace Physics2D
}  // namespace tl
