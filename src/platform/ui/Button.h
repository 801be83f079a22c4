// Selectable: the shared look of pressable widgets (a colour tint on a target Graphic for
// normal, pressed and disabled), and Button: a Selectable that raises onClick.
#pragma once

#include "platform/core/Event.h"
#include "platform/ui/EventSystem.h"

namespace tl {

class Graphic;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;  // unscaled seconds; 0 switches at once
};

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
  public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // The Graphic tinted by the state colours. Its own colour is kept as the base the
    // tint multiplies; a colour set on it by others becomes the new base.
    Graphic* targetGraphic() const { return target_.get(); }
    void SetTargetGraphic(Graphic* g);
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& c);

    // Pressed by a pointer that has not been released (or taken over by a drag).
    bool isPressed() const { return pressed_; }
    // Interactable, active and enabled.
    bool IsInteractable() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

  protected:
    void RefreshLook(bool instant);

  private:
    Color StateTint() const;
    Ref<Graphic> target_;
    ColorBlock colors_;
    Color base_ = Color::white();
    Color lastSet_ = Color::white();
    Color fadeFrom_, fadeTo_;
    float fadeStart_ = 0;
    bool fading_ = false;
    bool hasBase_ = false;
    bool interactable_ = true;
    bool pressed_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
  public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace tl
