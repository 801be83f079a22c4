#include "platform/render/Raycast.h"

#include "platform/render/Display.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneRenderer.h"

namespace tl {

std::vector<Renderable*> RaycastRenderables(Vector2 pixel) {
    std::vector<Renderable*> hits;
    // The display's own walk when there is one, so hits follow what was drawn; it is walked
    // again only when something visible moved since its last build.
    static SceneRenderer fallback;
    Display* d = Display::Current();
    SceneRenderer& walk = d && d->ok() ? d->scene() : fallback;
    walk.BuildIfChanged();
    const auto& items = walk.items();
    const auto& clips = walk.clips();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->blocksRaycasts || !it->renderable->IsRaycastTarget()) continue;
        if (it->clip >= 0) {
            const SDL_Rect& c = clips[static_cast<size_t>(it->clip)];
            if (pixel.x < c.x || pixel.y < c.y || pixel.x >= c.x + c.w || pixel.y >= c.y + c.h) continue;
        }
        float det = it->matrix.a * it->matrix.d - it->matrix.b * it->matrix.c;
        if (det == 0) continue;
        if (!it->renderable->HitLocal(it->matrix.Inverse().Apply(pixel))) continue;
        hits.push_back(it->renderable);
    }
    return hits;
}

}  // namespace tl
