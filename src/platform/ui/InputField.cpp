/*
 * Keeps one line of text, its focus state and the objects that show them. Text changes go through
 * Assign, which filters and clips the value, stores it, refreshes the display and then raises
 * onValueChanged. Focus normally follows the event system's selection: OnSelect turns on focus and
 * SDL text input, and OnDeselect ends both through DeactivateInputField, which raises onEndEdit.
 * While focused, Update blinks the caret that PlaceCaret positions.
 */
#include "platform/ui/InputField.h"

#include <SDL.h>

#include <cmath>

#include "platform/core/Time.h"
#include "platform/render/DrawContext.h"
#include "platform/ui/Text.h"

namespace tl {

namespace {

// A plain filled rectangle: the caret.
class CaretGraphic : public Graphic {
  public:
    // Keeps the caret out of hit tests, so a press on it reaches what lies beneath.
    CaretGraphic() { SetRaycastTarget(false); }
    void Draw(DrawContext& ctx) override {
        Rect r = transform()->rect();
        const Matrix2D& m = ctx.matrix();
        Color c = color();
        SDL_Color col{static_cast<Uint8>(std::lround(c.r * 255)), static_cast<Uint8>(std::lround(c.g * 255)),
                      static_cast<Uint8>(std::lround(c.b * 255)),
                      static_cast<Uint8>(std::lround(Mathf::Clamp01(c.a * ctx.alpha()) * 255))};
        // Transforms the corners itself, so the caret follows any rotation or scale of the matrix.
        Vector2 p[4] = {m.Apply(r.min()), m.Apply({r.x + r.width, r.y}), m.Apply(r.max()),
                        m.Apply({r.x, r.y + r.height})};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = {{p[i].x, p[i].y}, col, {0, 0}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        ctx.DrawGeometry(nullptr, v, 4, idx, 6);
    }
};

// Counts the bytes that start a UTF-8 character, skipping continuation bytes (10xxxxxx): the two
// bytes of "é" count once.
size_t CodePoints(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Byte length of the first `count` code points.
size_t PrefixBytes(std::string_view s, size_t count) {
    // Stops at the first byte of the character after the prefix, so none is split: for "aéb" and a
    // count of 2 it returns 3. Shorter strings return their full size.
    size_t i = 0, n = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == count) return i;
            ++n;
        }
        ++i;
    }
    return s.size();
}

// Without SDL video the start and stop calls are skipped, while focus and editing still work.
bool TextInputAvailable() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

void InputField::SetText(std::string_view value) {
    Assign(std::string(value), true);
}

void InputField::SetTextWithoutNotify(std::string_view value) {
    Assign(std::string(value), false);
}

void InputField::SetCharacterLimit(int limit) {
    // A negative limit becomes 0, no limit. Reassigning the current text clips it at once and
    // notifies only if that shortened it.
    characterLimit_ = std::max(0, limit);
    Assign(text_, true);
}

void InputField::SetTextComponent(Text* t) {
    textComponent_ = t;
    Refresh();
}

void InputField::SetPlaceholder(Graphic* g) {
    placeholder_ = g;
    Refresh();
}

void InputField::Assign(std::string value, bool notify) {
    // Line breaks and control characters never enter a one-line field.
    std::erase_if(value, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    if (characterLimit_ > 0 && CodePoints(value) > static_cast<size_t>(characterLimit_))
        value.resize(PrefixBytes(value, static_cast<size_t>(characterLimit_)));
    // Compared after filtering and clipping, so input that is entirely dropped raises no event.
    bool changed = value != text_;
    text_ = std::move(value);
    Refresh();
    // Invoked last, so a handler already sees the new text in text() and on screen.
    if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::Refresh() {
    if (Text* t = textComponent_.get()) t->SetText(text_);
    if (Graphic* p = placeholder_.get()) p->SetEnabled(text_.empty());
    PlaceCaret();
}

void InputField::PlaceCaret() {
    Text* t = textComponent_.get();
    if (!focused_ || !t) {
        if (Graphic* c = caret_.get()) c->SetEnabled(false);
        return;
    }
    // Created on first need as a child of the text object, then reused and merely disabled when
    // focus leaves.
    if (!caret_) {
        GameObject* go = GameObject::Create("Caret", t->transform());
        auto* g = go->AddComponent<CaretGraphic>();
        caret_ = g;
    }
    Graphic* c = caret_.get();
    Transform* ct = c->transform();
    Rect r = t->transform()->rect();
    // Capped at the rectangle, so overlong text leaves the caret at its edge.
    float width = text_.empty() ? 0.0f : std::min(t->preferredSize().x, r.width);
    int col = static_cast<int>(t->alignment()) % 3;
    // Finds where the text ends: 60 units centred in 200 run from 70 to 130, and (200 + 60) / 2
    // gives 130. Right-aligned text ends at the right edge.
    float x = col == 0 ? r.x + width : col == 1 ? r.x + (r.width + width) * 0.5f : r.x + r.width;
    float h = std::min(r.height, t->fontSize() * 1.2f);
    ct->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    ct->SetPivot({0, 0.5f});
    ct->SetSizeDelta({caretWidth, h});
    ct->SetLocalPosition({x + caretWidth * 0.5f, r.y + r.height * 0.5f, 0});
    c->SetColor(caretColor);
    c->SetEnabled(true);
    // Restarts the blink so the caret shows steadily right after an edit.
    blinkStart_ = Time::unscaledTime;
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() != gameObject()) {
        es->SetSelectedGameObject(gameObject());  // comes back through OnSelect
        // OnSelect has already done the work in that case; going on would start text input twice.
        // Without an event system, or if already selected, the steps below do it.
        if (focused_) return;
    }
    focused_ = true;
    if (TextInputAvailable()) SDL_StartTextInput();
    PlaceCaret();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before anything else, so a nested or repeated call returns early and onEndEdit is
    // raised once per focus.
    focused_ = false;
    if (TextInputAvailable()) SDL_StopTextInput();
    PlaceCaret();
    onEndEdit.Invoke(text_);
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::OnDestroy() {
    // Releases text input without raising onEndEdit or touching the caret.
    if (focused_ && TextInputAvailable()) SDL_StopTextInput();
    focused_ = false;
}

void InputField::Update() {
    Selectable::Update();
    Graphic* c = caret_.get();
    // A rate of 0 or less leaves the caret on, as PlaceCaret set it.
    if (!focused_ || !c || caretBlinkRate <= 0) return;
    // On for the first half of every blink period.
    float phase = std::fmod((Time::unscaledTime - blinkStart_) * caretBlinkRate, 1.0f);
    c->SetEnabled(phase < 0.5f);
}

void InputField::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (!IsInteractable() || eventData.button != PointerEventData::InputButton::Left) return;
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
    // Covers the case where selecting did not bring focus, such as when there is no event system.
    if (!focused_) ActivateInputField();
}

void InputField::OnSelect() {
    if (!IsInteractable()) return;
    if (!focused_) {
        focused_ = true;
        if (TextInputAvailable()) SDL_StartTextInput();
        PlaceCaret();
    }
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::OnTextInput(const std::string& utf8) {
    if (!focused_ || readOnly_) return;
    Assign(text_ + utf8, true);
    blinkStart_ = Time::unscaledTime;
}

void InputField::OnKey(const std::string& name) {
    if (!focused_) return;
    // Handled before the read-only check, so Return can end focus on a read-only field too.
    if (name == "Return" || name == "Enter" || name == "KeypadEnter") {
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject()) {
            es->SetSelectedGameObject(nullptr);  // ends the edit through OnDeselect
        } else {
            DeactivateInputField();
        }
        return;
    }
    if (readOnly_) return;
    if (name == "Backspace" && !text_.empty()) {
        size_t n = CodePoints(text_);
        // Removes a whole character: "aé" has two, so one is kept and both bytes of "é" go.
        Assign(text_.substr(0, PrefixBytes(text_, n - 1)), true);
        blinkStart_ = Time::unscaledTime;
    }
}

}  // namespace tl
