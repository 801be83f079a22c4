/*
 * Tints a graphic to show whether a widget is normal, pressed or disabled, and raises onClick for
 * buttons. State changes go through RefreshLook, which multiplies the graphic's own colour by the
 * state tint and either sets the result or starts a fade that Update carries out. lastSet_ holds
 * the last colour written here; a graphic showing anything else was recoloured from outside, and
 * that colour becomes the new base.
 */
#include "platform/ui/Button.h"

#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace tl {

namespace {
// Caps each channel at 1, alpha included: 0.78 times 1.5 gives 1, not 1.17.
Color Tint(Color c, float multiplier) {
    return {std::min(1.0f, c.r * multiplier), std::min(1.0f, c.g * multiplier),
            std::min(1.0f, c.b * multiplier), std::min(1.0f, c.a * multiplier)};
}
}  // namespace

void Selectable::SetInteractable(bool value) {
    if (value == interactable_) return;
    interactable_ = value;
    if (!value) pressed_ = false;
    RefreshLook(false);
}

void Selectable::SetTargetGraphic(Graphic* g) {
    if (Graphic* old = target_.get(); old && old != g && hasBase_)
        old->SetColor(base_);  // hand it back untinted
    target_ = g;
    // Makes RefreshLook take the new graphic's own colour as the base.
    hasBase_ = false;
    RefreshLook(true);
}

void Selectable::SetColors(const ColorBlock& c) {
    colors_ = c;
    RefreshLook(true);
}

bool Selectable::IsInteractable() const {
    if (!interactable_ || !isActiveAndEnabled()) return false;
    for (GameObject* go = gameObject(); go; go = go->parentObject())
        for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!g->interactable()) return false;
            // Groups are checked from this object upwards, so one that ignores its parents ends
            // the walk before any ancestor can block.
            if (g->ignoreParentGroups()) return true;
        }
    return true;
}

void Selectable::Awake() {
    if (!target_) target_ = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    RefreshLook(true);
}

void Selectable::OnDisable() {
    pressed_ = false;
    fading_ = false;
    if (Graphic* g = target_.get(); g && hasBase_) {
        // Leave the graphic in its normal look while the widget sleeps.
        Color c = base_ * Tint(colors_.normalColor, colors_.colorMultiplier);
        g->SetColor(c);
        // Recorded so that the refresh in OnEnable does not mistake this colour for an outside
        // change.
        lastSet_ = c;
    }
}

Color Selectable::StateTint() const {
    // Disabled wins over pressed.
    Color c = !interactable_ ? colors_.disabledColor : pressed_ ? colors_.pressedColor : colors_.normalColor;
    return Tint(c, colors_.colorMultiplier);
}

void Selectable::RefreshLook(bool instant) {
    Graphic* g = target_.get();
    if (!g) return;
    if (!hasBase_ || g->color() != lastSet_) {
        base_ = g->color();  // first sight, or someone else recoloured it
        hasBase_ = true;
    }
    Color want = base_ * StateTint();
    // Fades advance in Update, so an inactive widget takes its colour at once. A zero fadeDuration
    // also ends here, which keeps the division in Update valid.
    if (instant || colors_.fadeDuration <= 0 || !isActiveAndEnabled()) {
        fading_ = false;
        g->SetColor(want);
        lastSet_ = want;
        return;
    }
    // Starts from the colour on show, so a release in the middle of a press fade does not jump.
    fadeFrom_ = g->color();
    fadeTo_ = want;
    fadeStart_ = Time::unscaledTime;
    fading_ = true;
}

void Selectable::Update() {
    if (!fading_) return;
    Graphic* g = target_.get();
    if (!g) {
        fading_ = false;
        return;
    }
    if (g->color() != lastSet_) {  // recoloured mid-fade: restart from it
        base_ = g->color();
        fadeFrom_ = base_;
        fadeTo_ = base_ * StateTint();
    }
    float t = Mathf::Clamp01((Time::unscaledTime - fadeStart_) / colors_.fadeDuration);
    Color c = Color::Lerp(fadeFrom_, fadeTo_, t);
    g->SetColor(c);
    lastSet_ = c;
    if (t >= 1) fading_ = false;
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (!IsInteractable() || eventData.button != PointerEventData::InputButton::Left) return;
    pressed_ = true;
    RefreshLook(false);
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    // IsInteractable is not asked: a press must clear even if a group blocked the widget
    // meanwhile.
    if (eventData.button != PointerEventData::InputButton::Left || !pressed_) return;
    pressed_ = false;
    RefreshLook(false);
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (!IsInteractable() || eventData.button != PointerEventData::InputButton::Left) return;
    onClick.Invoke();
}

}  // namespace tl
