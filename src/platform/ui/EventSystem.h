// The event system: turns the raw pointer, key and text events of tl::Input into
// pointer down, begin drag, drag, end drag, drop, up and click events on components.
//
// Once per frame (Engine BeforeUpdate) the current EventSystem takes every queued raw
// event and handles them in order. A pointer is hit-tested against the UI (raycast-target
// Graphics, topmost first) and then against world BoxCollider2Ds under the pointer's world
// position (topmost first); only the first hit counts. Each event goes to the first object
// up the parents of that hit that has an enabled component implementing the handler.
//
// Rules:
// - Pointer up goes to the object that took the pointer down, wherever the pointer is.
// - Click goes to it too, when the release is over the same click handler and the press was
//   not taken over by a drag of some other object. A drag handled by the pressed object
//   itself still ends in a click if released over it; Button (inside a ScrollRect, say) has
//   no drag handler, so a drag hands the pointer to the scroll list, the button gets its
//   pointer up at once and never a click.
// - Begin drag waits until the pointer has moved pixelDragThreshold (at a 1920-pixel-high
//   screen; scaled to the real height) from the press position; the first drag event
//   follows in the same frame.
//
// Positions in PointerEventData are screen pixels with the origin at the bottom left, y up
// (what Camera::ScreenToWorldPoint takes). Escape (the device back key) raises onBack.
// Consecutive moves of one pointer within a frame are handled as one move to the last
// position: one hit test and one drag event per frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace tl {

struct RaycastResult {
    enum class Module { None, UI, World };
    Ref<GameObject> gameObject;
    Module module = Module::None;
    Vector2 worldPosition;   // the pointer in world units
    Vector2 screenPosition;  // bottom-left origin
    bool isValid() const { return gameObject.get() != nullptr; }
};

// One pointer's state, handed to every handler (a plain record: read the fields).
class PointerEventData {
  public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    int pointerId = 0;
    InputButton button = InputButton::Left;
    Vector2 position;       // now, screen pixels (bottom-left origin)
    Vector2 delta;          // since the previous event of this pointer
    Vector2 pressPosition;  // where the pointer went down
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerPress;     // took the pointer down (null once a drag took it over)
    Ref<GameObject> rawPointerPress;  // the hit object at the press, handler or not
    Ref<GameObject> lastPress;        // pointerPress of the previous press
    Ref<GameObject> pointerDrag;      // the drag handler of this press
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;  // an IInitializePotentialDragHandler may clear it
    float clickTime = 0;           // unscaled time of the last click
    int clickCount = 0;
    int pressFrame = -1;    // Time::frameCount when it went down
    int releaseFrame = -1;  // ... and when it went up
    bool pressed = false;
    bool used = false;
    void Use() { used = true; }
    // The pointer went down (or up) in the current frame.
    bool WentDownThisFrame() const;
    bool WentUpThisFrame() const;
};

// Handler interfaces: components implement the ones they want.
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& eventData) = 0;
};
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Keyboard input for the selected object (an InputField with focus).
struct IKeyboardHandler {
    virtual ~IKeyboardHandler() = default;
    // UTF-8 text typed (from SDL text input).
    virtual void OnTextInput(const std::string& utf8) = 0;
    // A key by name: "Backspace", "Return", "Left", ... (Escape goes to onBack instead).
    virtual void OnKey(const std::string& name) = 0;
};

class EventSystem : public Component {
  public:
    // The most recently enabled live EventSystem (or a disabled one when none is enabled).
    static EventSystem* current();

    // The back key (Escape). Raised even while the system is switched off: like a
    // phone's back key, it is not a pointer event.
    static inline Event<> onBack;

    // Pixels the pointer must travel before a drag begins, on a 1920-pixel-high screen.
    float pixelDragThreshold = 10;
    // World layers whose colliders take pointer events.
    uint32_t worldEventMask = 0xFFFFFFFFu;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselects the previous object (IDeselectHandler) and selects this one (ISelectHandler).
    void SetSelectedGameObject(GameObject* go);

    // True when the pointer (any, for -1) is over something that takes raycasts.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // Hits under a screen position (bottom-left origin), topmost first: UI, then world.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) const;
    // Pointer state of a pointer id, or null.
    const PointerEventData* pointer(int pointerId) const;

    // Threshold in real pixels for the current screen.
    float EffectiveDragThreshold() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Handles the queued raw events now (the engine hook calls this once per frame).
    void Process();

  private:
    void PointerDown(int id, Vector2 screen);
    void PointerMove(int id, Vector2 screen);
    void PointerUp(int id, Vector2 screen);
    void Key(const std::string& name);
    void Text(const std::string& text);
    void UpdateRaycast(PointerEventData& p) const;
    void ResetPointers();

    std::map<int, PointerEventData> pointers_;
    Ref<GameObject> selected_;
    int hook_ = 0;
    bool selecting_ = false;
};

// Helpers to send events, usable by widgets that forward them (a Button inside a ScrollRect).
namespace ExecuteEvents {
// The first object up from go (itself included) with an enabled handler of type H, or null.
template <typename H>
GameObject* GetEventHandler(GameObject* go);
// Calls fn on every enabled H of go itself. False when it has none.
template <typename H>
bool Execute(GameObject* go, const std::function<void(H&)>& fn);
// Execute on GetEventHandler<H>(go); returns the object that handled it, or null.
template <typename H>
GameObject* ExecuteHierarchy(GameObject* go, const std::function<void(H&)>& fn);
}  // namespace ExecuteEvents

namespace ExecuteEvents {

template <typename H>
H* FirstHandler(GameObject* go) {
    if (!go || go->IsDestroyPending() || !go->activeInHierarchy()) return nullptr;
    for (auto& c : go->components())
        if (c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<H*>(c.get())) return h;
    return nullptr;
}

template <typename H>
GameObject* GetEventHandler(GameObject* go) {
    for (GameObject* g = go; g; g = g->parentObject())
        if (FirstHandler<H>(g)) return g;
    return nullptr;
}

template <typename H>
bool Execute(GameObject* go, const std::function<void(H&)>& fn) {
    if (!go || !go->activeInHierarchy()) return false;
    // Collect first: a handler may add or remove components.
    std::vector<Ref<Component>> targets;
    for (auto& c : go->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) fn(*dynamic_cast<H*>(c));
    return !targets.empty();
}

template <typename H>
GameObject* ExecuteHierarchy(GameObject* go, const std::function<void(H&)>& fn) {
    GameObject* target = GetEventHandler<H>(go);
    if (target) Execute<H>(target, fn);
    return target;
}

}  // namespace ExecuteEvents
}  // namespace tl
