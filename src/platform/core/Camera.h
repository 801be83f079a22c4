// The screen, and the main camera's mapping between world units and screen pixels:
// orthographic, 10 world units for the screen's height, centred on the camera position.
#pragma once

#include "platform/core/Math.h"

namespace tl {

struct Screen {
    static inline int width = 540;
    static inline int height = 960;
};

struct Camera {
    static inline Vector2 position{0, 0};
    static inline float orthographicSize = 5.0f;  // half the screen height, world units
    static float PixelsPerUnit() { return Screen::height / (2.0f * orthographicSize); }
    // Screen pixels have their origin at the bottom left, y up (as the game reads them).
    static Vector3 ScreenToWorldPoint(Vector3 screen);
    static Vector3 WorldToScreenPoint(Vector3 world);
    // Top-left origin, y down: what SDL and the renderer use.
    static Vector2 WorldToPixel(Vector2 world);
    static Vector2 PixelToWorld(Vector2 pixel);
};

}  // namespace tl
