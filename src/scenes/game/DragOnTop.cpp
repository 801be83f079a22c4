/*
 * Keeps a list of shapes whose own canvas is switched on: each LateUpdate adds the held shape,
 * then drops those that are gone or have come back to their parent's origin.
 */
#include "scenes/game/DragOnTop.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/tray/ShapeInfo.h"

using namespace tl;

void DragOnTop::AddLayer(GameObject* shape) {
    auto* layer = shape->AddComponent<Canvas>();
    layer->SetOverrideSorting(true);
    layer->SetSortingOrder(kOrder);
    layer->SetEnabled(false);
}

void DragOnTop::SetRaised(ShapeInfo* shape, bool raised) {
    if (auto* layer = shape->GetComponent<Canvas>()) layer->SetEnabled(raised);
}

void DragOnTop::LateUpdate() {
    GamePlay* p = play.get();
    ShapeInfo* held = p ? p->currentShape.get() : nullptr;
    if (held && std::none_of(raised_.begin(), raised_.end(), [held](auto& r) { return r.get() == held; })) {
        SetRaised(held, true);
        raised_.emplace_back(held);
    }
    // A shape let go stays on top while it flies back; one that landed is gone with its flight.
    std::erase_if(raised_, [held](Ref<ShapeInfo>& r) {
        ShapeInfo* s = r.get();
        if (!s) return true;
        if (s == held) return false;
        // The position is local to the parent, so zero means home; 1e-6 is a squared length, a
        // distance of 0.001.
        if (s->transform()->localPosition().xy().SqrMagnitude() > 1e-6f) return false;
        SetRaised(s, false);
        return true;
    });
    bool hide = held != nullptr;
    // Alphas are written only when the held state flips, not on every frame.
    if (hide == hidden_) return;
    hidden_ = hide;
    for (auto& ref : hideWhileHeld)
        if (CanvasGroup* g = ref.get()) g->SetAlpha(hide ? 0 : 1);
}
