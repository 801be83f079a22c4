/*
 * Keeps an on/off state and a graphic that is enabled to match it, with both setters and the click
 * going through Apply.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/Graphic.h"

namespace tl {

void Toggle::SetIsOn(bool value) {
    Apply(value, true);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    Apply(value, false);
}

void Toggle::SetGraphic(Graphic* g) {
    graphic_ = g;
    if (g) g->SetEnabled(isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (Graphic* g = graphic_.get()) g->SetEnabled(isOn_);
}

void Toggle::Apply(bool value, bool notify) {
    if (Graphic* g = graphic_.get()) g->SetEnabled(value);
    if (value == isOn_) return;
    // Stored before the event, so a handler that sets the same value again returns early and does
    // not loop.
    isOn_ = value;
    Changes::Mark();
    if (notify) onValueChanged.Invoke(value);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (!IsInteractable() || eventData.button != PointerEventData::InputButton::Left) return;
    SetIsOn(!isOn_);
}

}  // namespace tl
