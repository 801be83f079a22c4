// The components the renderer knows: things it draws, and the ones that shape how a
// subtree is drawn (ui/Canvas.h gives these their familiar names: Canvas, RectMask2D,
// CanvasGroup).
#pragma once

#include "platform/core/Object.h"

namespace tl {

class DrawContext;

// Component::drawRole() of the classes below.
enum DrawRole : uint8_t { kDrawNone = 0, kDrawRenderable, kDrawLayer, kDrawClip, kDrawGroup };

// Anything drawn in hierarchy order: Graphics (Image, Text), particle systems.
class Renderable : public Component {
  public:
    Renderable() { SetDrawRole(kDrawRenderable); }
    virtual void Draw(DrawContext& ctx) = 0;
    // Counted by hit tests (Graphic: its raycastTarget flag).
    virtual bool IsRaycastTarget() const { return false; }
    // Hit test in the object's local units; the transform's rectangle by default.
    virtual bool HitLocal(Vector2 local) const { return transform()->rect().Contains(local); }
    // Names to ctx.textures() (TextureCache::KeepExact, KeepNear) the art Draw would need
    // through ctx.matrix(), so it is made ahead of a first draw (Display::Warm). Nothing by
    // default; drawables that make their own textures (text) make them here.
    virtual void Warm(DrawContext&) {}

    void OnEnable() override { Changes::Mark(); }
    void OnDisable() override { Changes::Mark(); }
};

// Its subtree draws as a layer above world objects, ordered by sortingOrder. A nested
// one is part of its parent layer unless overrideSorting is set.
class DrawLayer : public Component {
  public:
    DrawLayer() { SetDrawRole(kDrawLayer); }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) {
        if (order == sortingOrder_) return;
        sortingOrder_ = order;
        Changes::Mark();
    }
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value) {
        if (value == overrideSorting_) return;
        overrideSorting_ = value;
        Changes::Mark();
    }

    void OnEnable() override { Changes::Mark(); }
    void OnDisable() override { Changes::Mark(); }

  private:
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
};

// Clips the object's descendants (not itself) to its rectangle's pixel bounds.
class DrawClip : public Component {
  public:
    DrawClip() { SetDrawRole(kDrawClip); }
    void OnEnable() override { Changes::Mark(); }
    void OnDisable() override { Changes::Mark(); }
};

// Multiplies the alpha of its subtree; can take the subtree out of hit tests.
class DrawGroup : public Component {
  public:
    DrawGroup() { SetDrawRole(kDrawGroup); }
    float alpha() const { return alpha_; }
    void SetAlpha(float a) {
        a = Mathf::Clamp01(a);
        if (a == alpha_) return;
        alpha_ = a;
        Changes::Mark();
    }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    // Marks: hit tests reuse the last walk until something visible changes.
    void SetBlocksRaycasts(bool v) {
        if (v == blocksRaycasts_) return;
        blocksRaycasts_ = v;
        Changes::Mark();
    }
    // Ignores the alpha and raycast settings of groups above it.
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool v) {
        if (v == ignoreParentGroups_) return;
        ignoreParentGroups_ = v;
        Changes::Mark();
    }

    void OnEnable() override { Changes::Mark(); }
    void OnDisable() override { Changes::Mark(); }

  private:
    float alpha_ = 1;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace tl
