// Hit testing for the event system: what lies under a window pixel, topmost first
// (the reverse of the drawing order), using each graphic's transformed rectangle
// (rotation and scale aware) and the clipping of masks above it.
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
