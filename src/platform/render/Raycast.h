// Hit testing over what the renderer draws: what lies under a window pixel, topmost first
// (the reverse of the drawing order), using each renderable's transformed rectangle
// (rotation and scale aware) and the clipping of masks above it.
#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace tl {

class Renderable;

// Active, enabled Renderables with IsRaycastTarget() under the pixel (window pixels, origin
// top left, y down), skipping those clipped away or under a DrawGroup that does not block
// raycasts. Topmost first.
std::vector<Renderable*> RaycastRenderables(Vector2 pixel);

}  // namespace tl
