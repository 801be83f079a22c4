/*
 * Holds device events in arrival order until TakeAll empties the queue. Push also updates the
 * pointer position and pressed state at once, so those can run ahead of events not yet taken.
 */
#include "platform/core/Input.h"

namespace tl {

namespace {
std::vector<RawInputEvent>& Queue() {
    static std::vector<RawInputEvent> queue;
    return queue;
}
}  // namespace

void Input::Push(RawInputEvent e) {
    if (e.type == RawInputEvent::Type::PointerDown || e.type == RawInputEvent::Type::PointerMove ||
        e.type == RawInputEvent::Type::PointerUp) {
        pointerPixel = e.pixel;
        if (e.type == RawInputEvent::Type::PointerDown) pointerDown = true;
        if (e.type == RawInputEvent::Type::PointerUp) pointerDown = false;
    }
    Queue().push_back(std::move(e));
}

void Input::PushPointer(RawInputEvent::Type type, Vector2 pixel, int pointerId) {
    RawInputEvent e{type, pointerId, pixel, {}};
    Push(std::move(e));
}

void Input::PushKey(std::string name) {
    Push({RawInputEvent::Type::Key, 0, {}, std::move(name)});
}

void Input::PushText(std::string utf8) {
    Push({RawInputEvent::Type::Text, 0, {}, std::move(utf8)});
}

std::vector<RawInputEvent> Input::TakeAll() {
    std::vector<RawInputEvent> out;
    // Swapping with an empty vector hands over the events without copying them and leaves the
    // queue empty for the next frame.
    out.swap(Queue());
    return out;
}

}  // namespace tl
