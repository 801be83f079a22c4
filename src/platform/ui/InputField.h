// InputField: a one-line text entry. A press selects it; while selected it has focus: SDL
// text input is on, typed text (tl::Input Text events) is appended, Backspace deletes
// the last character and Return ends the edit. A read-only field takes focus but never
// changes. Its text is shown by a Text component, a placeholder Graphic while empty,
// and a blinking caret after the last character while focused.
#pragma once

#include <string>

#include "platform/core/Event.h"
#include "platform/ui/Button.h"

namespace tl {

class Text;

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IKeyboardHandler {
  public:
    Event<const std::string&> onValueChanged;
    // Raised when focus leaves (Return, a press elsewhere, deselect) with the final text.
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Clipped to characterLimit; raises onValueChanged when it changes.
    void SetText(std::string_view value);
    void SetTextWithoutNotify(std::string_view value);
    // In characters (Unicode code points); 0 for no limit.
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);
    bool readOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    bool isFocused() const { return focused_; }

    Text* textComponent() const { return textComponent_.get(); }
    void SetTextComponent(Text* t);
    Graphic* placeholder() const { return placeholder_.get(); }
    void SetPlaceholder(Graphic* g);
    Color caretColor = Color::FromRGBA8(255, 255, 255);
    float caretWidth = 4;          // layout units
    float caretBlinkRate = 0.85f;  // blinks per second; 0: steady

    // Focus without a press (opens the keyboard).
    void ActivateInputField();
    void DeactivateInputField();

    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData&) override {}
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(const std::string& utf8) override;
    void OnKey(const std::string& name) override;

  private:
    void Assign(std::string value, bool notify);
    void Refresh();
    void PlaceCaret();
    std::string text_;
    int characterLimit_ = 0;
    bool readOnly_ = false;
    bool focused_ = false;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    Ref<Graphic> caret_;
    float blinkStart_ = 0;
};

}  // namespace tl
