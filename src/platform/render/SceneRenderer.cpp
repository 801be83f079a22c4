/*
 * Flattens the scene trees into one back-to-front list. BuildIfChanged compares a key of global
 * state and calls Build when it differs; Build starts Visit at the scene roots, and Visit recurses
 * depth first, handing matrix, alpha, clip and raycast flag down by value. World drawables land in
 * items_ at once, while layers are queued in layers_, walked afterwards and sorted, and their item
 * ranges are then joined behind the world. Items refer to clips_ by index, so both lists must come
 * from the same Build.
 */
#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Scene.h"
#include "platform/render/Renderable.h"

namespace tl {

// On an 800x600 screen at 100 pixels per unit with the camera at (0, 0), world (1, 1) lands at
// (400 + 100, 300 - 100) = (500, 200).
Matrix2D SceneRenderer::ViewMatrix() {
    float ppu = Camera::PixelsPerUnit();
    return {ppu,
            0,
            0,
            -ppu,
            Screen::width * 0.5f - Camera::position.x * ppu,
            Screen::height * 0.5f + Camera::position.y * ppu};
}

SceneRenderer::Key SceneRenderer::CurrentKey() {
    return {Changes::Version(),
            Screen::width,
            Screen::height,
            Camera::position,
            Camera::orthographicSize,
            SceneManager::ActiveScene(),
            SceneManager::PersistentScene()};
}

void SceneRenderer::BuildIfChanged() {
    if (CurrentKey() != built_) Build();
}

void SceneRenderer::Build() {
    // Taken before the walk, so a change marked while it runs makes the next BuildIfChanged build
    // again.
    built_ = CurrentKey();
    items_.clear();
    clips_.clear();
    layers_.clear();
    Walk top{ViewMatrix(), 1.0f, -1, true};
    for (Scene* scene : {SceneManager::ActiveScene(), SceneManager::PersistentScene()}) {
        if (!scene) continue;
        for (size_t i = 0; i < scene->roots().size(); ++i)
            Visit(scene->roots()[i].get(), top, nullptr);
    }
    if (layers_.empty()) return;

    size_t worldEnd = items_.size();
    // Layers found inside layers (override sorting) are appended and walked in turn.
    for (size_t i = 0; i < layers_.size(); ++i) {
        // A copy, because Visit may push onto layers_ and move its storage. Passing l.root as
        // layerRoot keeps Visit from queuing the same object again without end.
        Layer l = layers_[i];
        l.begin = items_.size();
        Visit(l.root, {l.parent, l.alpha, l.clip, l.blocks}, l.root);
        layers_[i].begin = l.begin;
        layers_[i].end = items_.size();
    }
    std::stable_sort(layers_.begin(), layers_.end(), [](const Layer& a, const Layer& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
    // Sorting layers_ leaves the ranges valid, as items_ has not moved. With 4 world items, order
    // 5 at [4, 6) and order 1 at [6, 9), the result is 0-3, 6-8, 4-5.
    scratch_.assign(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(worldEnd));
    for (const Layer& l : layers_)
        scratch_.insert(scratch_.end(), items_.begin() + static_cast<std::ptrdiff_t>(l.begin),
                        items_.begin() + static_cast<std::ptrdiff_t>(l.end));
    items_.swap(scratch_);
}

void SceneRenderer::Visit(GameObject* go, Walk w, const GameObject* layerRoot) {
    if (!go->activeSelf()) return;
    Transform* t = go->transform();
    Walk inner = w;
    inner.matrix = w.matrix * t->LocalMatrix();
    const auto& components = go->components();

    // Groups, layers and clips first: they shape this object's own drawing too.
    Renderable* first = nullptr;
    bool more = false;
    for (const auto& owned : components) {
        Component* c = owned.get();
        const uint8_t role = c->drawRole();
        if (role == kDrawNone) continue;
        if (role == kDrawRenderable) {
            if (!first)
                first = static_cast<Renderable*>(c);
            else
                more = true;
            continue;
        }
        if (!c->enabled()) continue;
        if (role == kDrawLayer) {
            auto* layer = static_cast<DrawLayer*>(c);
            if (go != layerRoot && (!layerRoot || layer->overrideSorting())) {
                // Queued with w, not inner: the later Visit applies this object's own matrix,
                // groups and clips, which would otherwise count twice.
                layers_.push_back({layer->sortingOrder(), static_cast<int>(layers_.size()), go, w.matrix,
                                   w.alpha, w.clip, w.blocks});
                return;
            }
        } else if (role == kDrawGroup) {
            auto* group = static_cast<DrawGroup*>(c);
            if (group->ignoreParentGroups()) {
                // Under alpha 0.5, a group of 0.5 gives 0.5 here but 0.25 in the other branch.
                inner.alpha = group->alpha();
                inner.blocks = group->blocksRaycasts();
            } else {
                inner.alpha *= group->alpha();
                inner.blocks = inner.blocks && group->blocksRaycasts();
            }
        } else if (role == kDrawClip) {
            Rect r = t->rect();
            Vector2 p[4] = {inner.matrix.Apply(r.min()), inner.matrix.Apply({r.x + r.width, r.y}),
                            inner.matrix.Apply(r.max()), inner.matrix.Apply({r.x, r.y + r.height})};
            float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
            for (const Vector2& q : p) {
                x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
                y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
            }
            // Edges are rounded, not the width, so rectangles sharing an edge share a pixel
            // boundary: 10.4 to 20.6 gives x 10, w 11.
            SDL_Rect box{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), 0, 0};
            box.w = std::max(0, static_cast<int>(std::lround(x1)) - box.x);
            box.h = std::max(0, static_cast<int>(std::lround(y1)) - box.y);
            if (inner.clip >= 0) {
                SDL_Rect both;
                // No overlap keeps an empty box; going back to -1 would leave the subtree
                // unclipped.
                if (!SDL_IntersectRect(&box, &clips_[static_cast<size_t>(inner.clip)], &both))
                    both = {box.x, box.y, 0, 0};
                box = both;
            }
            clips_.push_back(box);
            inner.clip = static_cast<int>(clips_.size()) - 1;
        }
    }
    if (first) {
        // Uses inner, so groups and clips on this object also act on its own drawables.
        auto add = [&](Renderable* r) {
            if (r->enabled()) items_.push_back({r, inner.matrix, inner.alpha, inner.clip, inner.blocks});
        };
        add(first);
        if (more) {
            bool seenFirst = false;
            for (const auto& owned : components)
                if (owned->drawRole() == kDrawRenderable) {
                    if (seenFirst) add(static_cast<Renderable*>(owned.get()));
                    seenFirst = true;
                }
        }
    }
    for (const auto& child : go->children())
        Visit(child.get(), inner, layerRoot);
}

}  // namespace tl
