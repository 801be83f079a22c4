// Hit testing for the event system: the Graphics (Image, Text) under a window pixel,
// topmost first, as the renderer's hit test finds them (platform/render/Raycast.h).
#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace tl {

class Graphic;

// Active, enabled Graphics with raycastTarget() under the pixel (window pixels, origin
// top left, y down), skipping those clipped away or under a CanvasGroup that does not
// block raycasts. Topmost first.
std::vector<Graphic*> RaycastGraphics(Vector2 pixel);

}  // namespace tl
