// Walks the loaded scenes into one draw list: world objects first in hierarchy
// order, then each layer (a Canvas) by sortingOrder, ties in hierarchy order. The
// same list serves drawing and hit tests (walked backwards).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace tl {

class GameObject;
class Renderable;
class DrawContext;

struct DrawItem {
    Renderable* renderable;
    Matrix2D matrix;      // local -> window pixels
    float alpha;          // product of the groups above
    int clip;             // index into clips(), -1 when unclipped
    bool blocksRaycasts;  // false under a group that lets raycasts through
};

class SceneRenderer {
  public:
    // World -> window pixels for the current Screen size and Camera.
    static Matrix2D ViewMatrix();

    // Rebuilds the list from the loaded scenes, always.
    void Build();
    // Rebuilds only when the list may be stale: Changes::Version(), the screen size, the
    // camera or the loaded scenes moved since the last build. Hit tests use it, so a burst
    // of queries over a still scene walks it once.
    void BuildIfChanged();
    const std::vector<DrawItem>& items() const { return items_; }
    const std::vector<SDL_Rect>& clips() const { return clips_; }

  private:
    struct Layer {
        int order;
        int seq;
        GameObject* root;
        Matrix2D parent;
        float alpha;
        int clip;
        bool blocks;
        size_t begin = 0, end = 0;
    };
    struct Walk {
        Matrix2D matrix;
        float alpha;
        int clip;
        bool blocks;
    };
    void Visit(GameObject* go, Walk w, const GameObject* layerRoot);

    // What the last build read besides the objects themselves; version 0 is never current.
    struct Key {
        uint64_t version = 0;
        int width = 0, height = 0;
        Vector2 camera;
        float orthographicSize = 0;
        const void* active = nullptr;
        const void* persistent = nullptr;
        bool operator==(const Key&) const = default;
    };
    static Key CurrentKey();
    Key built_;

    std::vector<DrawItem> items_;
    std::vector<DrawItem> scratch_;
    std::vector<SDL_Rect> clips_;
    std::vector<Layer> layers_;
};

}  // namespace tl
