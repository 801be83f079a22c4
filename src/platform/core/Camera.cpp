/*
 * Converts points between world units and screen pixels around the camera position, which lands at
 * the screen's centre. The bottom-left pair does the scaling; the top-left pair wraps it and flips
 * y.
 */
#include "platform/core/Camera.h"

namespace tl {

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) {
    float ppu = PixelsPerUnit();
    return {position.x + (screen.x - Screen::width * 0.5f) / ppu,
            position.y + (screen.y - Screen::height * 0.5f) / ppu, screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) {
    float ppu = PixelsPerUnit();
    return {(world.x - position.x) * ppu + Screen::width * 0.5f,
            (world.y - position.y) * ppu + Screen::height * 0.5f, world.z};
}

Vector2 Camera::WorldToPixel(Vector2 world) {
    Vector3 s = WorldToScreenPoint(world);
    // With a height of 960, screen y 576 becomes pixel y 384.
    return {s.x, Screen::height - s.y};
}

Vector2 Camera::PixelToWorld(Vector2 pixel) {
    Vector3 w = ScreenToWorldPoint({pixel.x, Screen::height - pixel.y, 0});
    return {w.x, w.y};
}

}  // namespace tl
