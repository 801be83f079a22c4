/*
 * Narrows the renderer's hits at a pixel to Graphic objects, keeping their order and dropping
 * other renderables.
 */
#include "platform/ui/Raycast.h"

#include "platform/render/Raycast.h"
#include "platform/ui/Graphic.h"

namespace tl {

std::vector<Graphic*> RaycastGraphics(Vector2 pixel) {
    std::vector<Graphic*> hits;
    for (Renderable* r : RaycastRenderables(pixel))
        if (auto* g = dynamic_cast<Graphic*>(r)) hits.push_back(g);
    return hits;
}

}  // namespace tl
