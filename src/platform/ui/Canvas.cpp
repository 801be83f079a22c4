/*
 * Finds the outermost enabled canvas and scales a root canvas so that its layout fills the screen
 * at any resolution. CanvasScaler compares screen and camera with the values last applied, and
 * Apply recomputes size, scale and position when one differs.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Camera.h"

namespace tl {

bool Canvas::isRootCanvas() const {
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) root = c;
    return root;
}

void CanvasScaler::SetReferenceResolution(Vector2 r) {
    // Sizes of zero or less are refused because ScaleFactorFor divides by them and takes a
    // logarithm.
    if (r.x <= 0 || r.y <= 0 || r == reference_) return;
    reference_ = r;
    Apply();
}

void CanvasScaler::SetMatchWidthOrHeight(float m) {
    m = Mathf::Clamp01(m);
    if (m == match_) return;
    match_ = m;
    Apply();
}

float CanvasScaler::ScaleFactorFor(float w, float h) const {
    // Blending in log space: a screen twice as wide and half as tall at 0.5 keeps scale 1.
    float lw = std::log2(std::max(w, 1.0f) / reference_.x);
    float lh = std::log2(std::max(h, 1.0f) / reference_.y);
    return std::exp2(Mathf::LerpUnclamped(lw, lh, match_));
}

void CanvasScaler::Update() {
    if (Screen::width != lastW_ || Screen::height != lastH_ || Camera::PixelsPerUnit() != lastPpu_ ||
        Camera::position != lastCamera_)
        Apply();
}

void CanvasScaler::Apply() {
    if (!gameObject()) return;
    // Stored before the nested canvas return, or Update would call Apply every frame there.
    lastW_ = Screen::width;
    lastH_ = Screen::height;
    lastPpu_ = Camera::PixelsPerUnit();
    lastCamera_ = Camera::position;
    Canvas* canvas = GetComponent<Canvas>();
    if (canvas && !canvas->isRootCanvas()) return;
    float sf = ScaleFactorFor(static_cast<float>(lastW_), static_cast<float>(lastH_));
    if (canvas) canvas->scaleFactor_ = sf;
    Transform* t = transform();
    t->SetSizeDelta({lastW_ / sf, lastH_ / sf});
    // World units per layout unit, divided by what the parents already scale.
    float k = sf / lastPpu_;
    Vector3 parentScale = t->parent() ? t->parent()->lossyScale() : Vector3{1, 1, 1};
    // At sf 2 and 100 pixels per unit k is 0.02; a parent scale of 0.5 makes the local scale 0.04.
    Vector3 local{k / (parentScale.x != 0 ? parentScale.x : 1), k / (parentScale.y != 0 ? parentScale.y : 1),
                  1};
    t->SetLocalScale(local);
    t->SetPosition({lastCamera_.x, lastCamera_.y, t->position().z});
}

}  // namespace tl
