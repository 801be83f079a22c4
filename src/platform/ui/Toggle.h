// Toggle: a Selectable that flips isOn on click and shows its checkmark Graphic while on.
#pragma once

#include "platform/ui/Button.h"

namespace tl {

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    // Shown (enabled) while on.
    Graphic* graphic() const { return graphic_.get(); }
    void SetGraphic(Graphic* g);

    void OnEnable() override;
    void OnPointerClick(PointerEventData& eventData) override;

  private:
    void Apply(bool value, bool notify);
    Ref<Graphic> graphic_;
    bool isOn_ = false;
};

}  // namespace tl
