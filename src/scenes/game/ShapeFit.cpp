/*
 * Shrinks a shape's blocks towards its origin while the shape rests in a slot too small for it.
 * Awake records the full layout, and each LateUpdate computes a factor and lays the blocks out
 * from that record when the factor has changed.
 */
#include "scenes/game/ShapeFit.h"

#include <algorithm>

#include "puzzle/play/GamePlay.h"
#include "puzzle/tray/ShapeInfo.h"

using namespace tl;

// Size 500 at scale 0.5 takes 250; with 200 of room the fit is 0.8. Halfway from rest to full
// scale the result is 0.8 + 0.2 * 0.5 = 0.9. The tighter axis decides, and a fit never exceeds 1.
float ShapeSlotFit::Factor(Vector2 size, Vector2 inner, float scale, float restScale, float fullScale,
                           bool picked) {
    if (picked || scale <= 0) return 1;
    float fit = 1;
    if (size.x > 0) fit = std::min(fit, inner.x / (size.x * scale));
    if (size.y > 0) fit = std::min(fit, inner.y / (size.y * scale));
    float grown =
        fullScale > restScale ? std::clamp((scale - restScale) / (fullScale - restScale), 0.0f, 1.0f) : 0.0f;
    return fit + (1 - fit) * grown;
}

// Must run while the blocks still have their full layout, since every later layout is scaled from
// these values.
void ShapeSlotFit::Awake() {
    size_ = transform()->sizeDelta();
    blocks_.clear();
    for (int i = 0; i < transform()->childCount(); ++i) {
        Transform* child = transform()->GetChild(i);
        blocks_.push_back({child, child->anchoredPosition(), child->sizeDelta()});
    }
    shape_ = GetComponent<ShapeInfo>();
}

void ShapeSlotFit::Apply(float f) {
    applied_ = f;
    for (const Placed& p : blocks_)
        if (Transform* t = p.block.get()) {
            t->SetAnchoredPosition(p.position * f);
            t->SetSizeDelta(p.size * f);
        }
}

void ShapeSlotFit::LateUpdate() {
    if (!play_) play_ = GetComponentInParent<GamePlay>();
    Transform* parent = transform()->parent();
    // A parent without a SlotBox sets no limit, so the factor goes back to 1.
    SlotBox* slot = parent ? parent->gameObject()->GetComponent<SlotBox>() : nullptr;
    float f = 1;
    if (slot) {
        bool picked = play_ && shape_ && play_->currentShape.get() == shape_.get();
        f = Factor(size_, slot->inner, transform()->localScale().x, restScale, fullScale, picked);
    }
    if (f != applied_) Apply(f);
}
