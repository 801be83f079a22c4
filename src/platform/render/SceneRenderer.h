// Walks the loaded scenes into one draw list: world objects first in hierarchy
// order, then each layer (a Canvas) by sortingOrder, ties in hierarchy order. The
// same list serves drawing and hit tests (walked backwards).
#pragma once

#include <SDL.h>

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

    // Rebuilds the list from the loaded scenes.
    void Build();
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

    std::vector<DrawItem> items_;
    std::vector<DrawItem> scratch_;
    std::vector<SDL_Rect> clips_;
    std::vector<Layer> layers_;
};

}  // namespace tl
