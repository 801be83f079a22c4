// Raw input: the window backend and the script runner push device events here; the
// UI event system takes them once per frame (BeforeUpdate) and dispatches them.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace tl {

struct RawInputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, Key, Text };
    Type type;
    int pointerId = 0;
    Vector2 pixel;     // window pixels, origin top left, y down
    std::string text;  // key name ("Escape", "Return", "Backspace", "A", ...) or UTF-8 text
};

struct Input {
    static void Push(RawInputEvent e);
    static void PushPointer(RawInputEvent::Type type, Vector2 pixel, int pointerId = 0);
    static void PushKey(std::string name);
    static void PushText(std::string utf8);
    static std::vector<RawInputEvent> TakeAll();
    // Last known pointer position (window pixels, top-left origin) and whether it is down.
    static inline Vector2 pointerPixel{0, 0};
    static inline bool pointerDown = false;
};

}  // namespace tl
