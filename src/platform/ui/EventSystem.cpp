/*
 * Drains the raw input queue once per frame and turns it into handler calls on scene objects. Each
 * pointer id has one record in pointers_ that lives from press to press: PointerDown fills in the
 * targets, PointerMove may hand the press over to a drag, and PointerUp sends the closing events
 * and clears the targets. Handlers run in the middle of these steps and may destroy objects or
 * switch the system off, so targets are read again from their Refs after such calls. Keys and text
 * skip the pointers and go to the selected object.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Raycast.h"

namespace tl {

namespace {

// Registry of the systems that are awake, the latest enabled one last. It holds plain pointers, so
// OnDestroy has to take its entry out.
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> list;
    return list;
}

constexpr float kDoubleClickTime = 0.3f;
constexpr float kReferenceHeight = 1920.0f;

// Flips y between the top-left origin of raw input and UI hit tests and the bottom-left origin of
// event data: on a 1920-pixel-high screen, y 100 becomes 1820.
Vector2 ToPixel(Vector2 screen) {
    return {screen.x, static_cast<float>(Screen::height) - screen.y};
}
Vector2 ToScreen(Vector2 pixel) {
    return {pixel.x, static_cast<float>(Screen::height) - pixel.y};
}

// Sibling indices from the root down: objects drawn later compare greater.
void HierarchyPath(const GameObject* go, std::vector<int>& out) {
    out.clear();
    for (const GameObject* g = go; g; g = g->parentObject())
        out.push_back(g->transform()->GetSiblingIndex());
    std::reverse(out.begin(), out.end());
}

// World hits under the point, topmost (drawn last) first.
void WorldHits(Vector2 world, uint32_t mask, std::vector<GameObject*>& out) {
    std::vector<BoxCollider2D*> cols = Physics2D::OverlapPointAll(world, mask);
    if (cols.empty()) return;
    struct Item {
        GameObject* go;
        std::vector<int> path;
    };
    std::vector<Item> items;
    items.reserve(cols.size());
    for (BoxCollider2D* c : cols) {
        Item it{c->gameObject(), {}};
        HierarchyPath(it.go, it.path);
        items.push_back(std::move(it));
    }
    // Paths compare from the root down, so the highest ancestor that differs decides: {0, 3} lies
    // above {0, 2, 1}. A child lies above its parent, since {0, 2, 1} is greater than its prefix
    // {0, 2}.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.path > b.path; });
    // An object with several colliders under the point is reported once.
    for (auto& it : items)
        if (std::find(out.begin(), out.end(), it.go) == out.end()) out.push_back(it.go);
}

}  // namespace

bool PointerEventData::WentDownThisFrame() const {
    return pressFrame == Time::frameCount;
}
bool PointerEventData::WentUpThisFrame() const {
    return releaseFrame == Time::frameCount;
}

// Falls back to a disabled system when none is enabled, so the queue is still drained and Escape
// still raises onBack. Null only when no system is registered.
EventSystem* EventSystem::current() {
    auto& list = Systems();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) return *it;
    return list.empty() ? nullptr : list.back();
}

// The hook stays while the system is disabled and goes only in OnDestroy, as it captures this.
void EventSystem::Awake() {
    Systems().push_back(this);
    if (Engine* e = Engine::Current()) hook_ = e->AddHook(Phase::BeforeUpdate, [this] { Process(); });
}

void EventSystem::OnEnable() {
    // The latest enabled system becomes current.
    auto& list = Systems();
    // Awake has already added this system, so it is moved to the end rather than added twice.
    std::erase(list, this);
    list.push_back(this);
}

void EventSystem::OnDisable() {
    ResetPointers();
    SetSelectedGameObject(nullptr);
}

void EventSystem::OnDestroy() {
    std::erase(Systems(), this);
    if (hook_)
        if (Engine* e = Engine::Current()) e->RemoveHook(hook_);
    hook_ = 0;
}

// A threshold of 10 becomes 5 on a 960-pixel-high screen and 15 on a 2880-pixel-high one.
float EventSystem::EffectiveDragThreshold() const {
    return pixelDragThreshold * static_cast<float>(Screen::height) / kReferenceHeight;
}

void EventSystem::Process() {
    if (current() != this) return;  // another system owns the queue
    std::vector<RawInputEvent> events = Input::TakeAll();
    // Moves to 10, 20 and 30 in a row are handled as one move to 30, with a delta over the whole
    // way. Only direct neighbours are compared, so another pointer's event in between ends the
    // run.
    for (size_t i = 0; i < events.size(); ++i) {
        const RawInputEvent& e = events[i];
        // A run of moves of one pointer is one move to its last position, as a frame sees it.
        if (e.type == RawInputEvent::Type::PointerMove && i + 1 < events.size() &&
            events[i + 1].type == RawInputEvent::Type::PointerMove && events[i + 1].pointerId == e.pointerId)
            continue;
        if (e.type == RawInputEvent::Type::Key && e.text == "Escape") {
            onBack.Invoke();
            continue;
        }
        // Switched off (possibly by a handler of an earlier event): the rest is dropped.
        if (!isActiveAndEnabled()) continue;
        Vector2 screen = ToScreen(e.pixel);
        switch (e.type) {
            case RawInputEvent::Type::PointerDown:
                PointerDown(e.pointerId, screen);
                break;
            case RawInputEvent::Type::PointerMove:
                PointerMove(e.pointerId, screen);
                break;
            case RawInputEvent::Type::PointerUp:
                PointerUp(e.pointerId, screen);
                break;
            case RawInputEvent::Type::Key:
                Key(e.text);
                break;
            case RawInputEvent::Type::Text:
                Text(e.text);
                break;
        }
    }
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPosition) const {
    std::vector<RaycastResult> out;
    Vector2 world = Camera::ScreenToWorldPoint(screenPosition).xy();
    for (Graphic* g : RaycastGraphics(ToPixel(screenPosition))) {
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.module = RaycastResult::Module::UI;
        r.worldPosition = world;
        r.screenPosition = screenPosition;
        out.push_back(r);
    }
    std::vector<GameObject*> hits;
    WorldHits(world, worldEventMask, hits);
    for (GameObject* go : hits) {
        RaycastResult r;
        r.gameObject = go;
        r.module = RaycastResult::Module::World;
        r.worldPosition = world;
        r.screenPosition = screenPosition;
        out.push_back(r);
    }
    return out;
}

// World colliders are queried only when no Graphic is hit, so UI covers the world behind it. With
// no hit at all the object is null, but both positions are still filled in.
void EventSystem::UpdateRaycast(PointerEventData& p) const {
    RaycastResult r;
    r.screenPosition = p.position;
    r.worldPosition = Camera::ScreenToWorldPoint(p.position).xy();
    std::vector<Graphic*> ui = RaycastGraphics(ToPixel(p.position));
    if (!ui.empty()) {
        r.gameObject = ui.front()->gameObject();
        r.module = RaycastResult::Module::UI;
    } else {
        std::vector<GameObject*> hits;
        WorldHits(r.worldPosition, worldEventMask, hits);
        if (!hits.empty()) {
            r.gameObject = hits.front();
            r.module = RaycastResult::Module::World;
        }
    }
    p.pointerCurrentRaycast = r;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (auto& [id, p] : pointers_) {
        if (pointerId != -1 && id != pointerId) continue;
        if (!RaycastAll(p.position).empty()) return true;
    }
    return false;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

// OnDeselect still sees the old object as selected, and OnSelect already sees the new one. Null
// only deselects.
void EventSystem::SetSelectedGameObject(GameObject* go) {
    if (selecting_) {
        Debug::LogWarning("EventSystem: SetSelectedGameObject called from inside a select handler; ignored");
        return;
    }
    if (selected_.get() == go) return;
    selecting_ = true;
    if (GameObject* old = selected_.get())
        ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    selected_ = go;
    if (go) ExecuteEvents::Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
    selecting_ = false;
}

void EventSystem::PointerDown(int id, Vector2 screen) {
    // The record outlives the release, because clickCount, clickTime and lastPress of the previous
    // press are needed below.
    PointerEventData& p = pointers_[id];
    if (p.pressed) PointerUp(id, p.position);  // a lost release: close the old press first
    p.pointerId = id;
    p.button = PointerEventData::InputButton::Left;
    p.delta = {0, 0};
    p.position = screen;
    p.pressPosition = screen;
    p.pressed = true;
    p.pressFrame = Time::frameCount;
    p.eligibleForClick = true;
    p.dragging = false;
    p.useDragThreshold = true;
    p.used = false;
    UpdateRaycast(p);
    p.pointerPressRaycast = p.pointerCurrentRaycast;
    GameObject* over = p.pointerCurrentRaycast.gameObject.get();

    // Pressing elsewhere drops the selection (an InputField selects itself on its own press).
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != selected_.get())
        SetSelectedGameObject(nullptr);

    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        over, [&p](IPointerDownHandler& h) { h.OnPointerDown(p); });
    // Without a down handler, the click handler counts as pressed, or PointerUp could not match it
    // and send the click.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);

    float now = Time::unscaledTime;
    // Time runs from press to press: presses on one object at 1.0, 1.2 and 1.4 count 1, 2, 3, and
    // one at 1.8 starts again at 1.
    if (pressed && pressed == p.lastPress.get() && now - p.clickTime < kDoubleClickTime) {
        ++p.clickCount;
    } else {
        p.clickCount = 1;
    }
    p.clickTime = now;
    p.pointerPress = pressed;
    p.rawPointerPress = over;
    // Looked up apart from the pressed object: for a button in a scroll list, the button is
    // pressed and the list is the drag handler.
    p.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    if (GameObject* drag = p.pointerDrag.get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&p](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(p); });
}

void EventSystem::PointerMove(int id, Vector2 screen) {
    PointerEventData& p = pointers_[id];
    p.pointerId = id;
    p.delta = screen - p.position;
    p.position = screen;
    if (!p.pressed) return;  // hover: nothing listens to it
    UpdateRaycast(p);
    GameObject* drag = p.pointerDrag.get();
    if (!drag) return;
    if (!p.dragging) {
        float t = EffectiveDragThreshold();
        // Squares are compared to avoid a root: with threshold 10, an offset of (6, 8) gives 100
        // >= 100 and begins the drag.
        if (!p.useDragThreshold || (p.position - p.pressPosition).SqrMagnitude() >= t * t) {
            ExecuteEvents::Execute<IBeginDragHandler>(drag, [&p](IBeginDragHandler& h) { h.OnBeginDrag(p); });
            p.dragging = true;
        }
    }
    if (!p.dragging) return;
    // The drag takes the pointer over from a pressed object that is not the drag handler.
    if (GameObject* press = p.pointerPress.get(); press && press != drag) {
        // The up event goes out before the refs are cleared. With pointerPress null, lastPress
        // also ends up null, so this press cannot count towards a double click.
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&p](IPointerUpHandler& h) { h.OnPointerUp(p); });
        p.eligibleForClick = false;
        p.pointerPress = nullptr;
        p.rawPointerPress = nullptr;
    }
    // Read again, because the handlers above may have destroyed the object or reset the pointers.
    if ((drag = p.pointerDrag.get()))
        ExecuteEvents::Execute<IDragHandler>(drag, [&p](IDragHandler& h) { h.OnDrag(p); });
}

void EventSystem::PointerUp(int id, Vector2 screen) {
    auto it = pointers_.find(id);
    if (it == pointers_.end() || !it->second.pressed) return;
    // Reach the release position first, so a drag ends where the finger left.
    if (screen != it->second.position) PointerMove(id, screen);
    // The move may have run a handler that switched the system off; if it was switched on again
    // too, the pressed test below stops the release.
    if (!isActiveAndEnabled()) return;
    PointerEventData& p = pointers_[id];
    if (!p.pressed) return;
    p.delta = {0, 0};
    UpdateRaycast(p);
    p.releaseFrame = Time::frameCount;
    p.pressed = false;
    GameObject* over = p.pointerCurrentRaycast.gameObject.get();

    if (GameObject* press = p.pointerPress.get()) {
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&p](IPointerUpHandler& h) { h.OnPointerUp(p); });
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // pointerPress is read again after the up handlers, which may have cleared it.
        if (p.eligibleForClick && clickHandler == p.pointerPress.get())
            ExecuteEvents::Execute<IPointerClickHandler>(
                clickHandler, [&p](IPointerClickHandler& h) { h.OnPointerClick(p); });
    }
    if (p.dragging) {
        // The drop goes to what lies under the pointer, and before the end drag, so the drag
        // handler hears of the end once the drop is handled.
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, [&p](IDropHandler& h) { h.OnDrop(p); });
        if (GameObject* drag = p.pointerDrag.get())
            ExecuteEvents::Execute<IEndDragHandler>(drag, [&p](IEndDragHandler& h) { h.OnEndDrag(p); });
    }
    p.lastPress = p.pointerPress;
    p.pointerPress = nullptr;
    p.rawPointerPress = nullptr;
    p.pointerDrag = nullptr;
    p.dragging = false;
    p.eligibleForClick = false;
}

// Only the selected object itself is asked, not its parents; with nothing selected the key is
// dropped.
void EventSystem::Key(const std::string& name) {
    if (GameObject* go = selected_.get())
        ExecuteEvents::Execute<IKeyboardHandler>(go, [&name](IKeyboardHandler& h) { h.OnKey(name); });
}

void EventSystem::Text(const std::string& text) {
    if (GameObject* go = selected_.get())
        ExecuteEvents::Execute<IKeyboardHandler>(go, [&text](IKeyboardHandler& h) { h.OnTextInput(text); });
}

void EventSystem::ResetPointers() {
    // Switched off mid-press: the press is forgotten, and no up, end drag or click follows.
    for (auto& [id, p] : pointers_) {
        // Clearing pressed also makes PointerUp ignore the release that arrives later for this
        // press.
        p.pressed = false;
        p.dragging = false;
        p.eligibleForClick = false;
        p.pointerPress = nullptr;
        p.rawPointerPress = nullptr;
        p.pointerDrag = nullptr;
    }
}

}  // namespace tl
