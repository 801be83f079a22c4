/*
 * Scales an object uniformly to its parent's free space, remembering the sizes of the last fit so
 * that LateUpdate refits just on a change.
 */
#include "ui/FitInParent.h"

#include <algorithm>

using namespace tl;

float FitInParent::ScaleToFit(Vector2 size, Vector2 space, Vector2 margin, float maxScale) {
    // Size 200x100 in space 120x100 with margin 10 leaves 100x80: min(1, 0.5, 0.8) gives 0.5.
    float s = maxScale;
    float w = space.x - 2 * margin.x, h = space.y - 2 * margin.y;
    if (size.x > 0) s = std::min(s, w / size.x);
    if (size.y > 0) s = std::min(s, h / size.y);
    return std::max(s, 0.0f);
}

float FitInParent::Fit() {
    Transform* t = transform();
    Transform* p = t->parent();
    Vector2 space = p ? p->rect().size() : t->size();
    Vector2 size = t->size();
    lastSpace_ = space;
    lastSize_ = size;
    float s = ScaleToFit(size, space, margin, maxScale);
    t->SetLocalScale({s, s, 1});
    return s;
}

void FitInParent::LateUpdate() {
    Transform* p = transform()->parent();
    Vector2 space = p ? p->rect().size() : transform()->size();
    if (space != lastSpace_ || transform()->size() != lastSize_) Fit();
}
