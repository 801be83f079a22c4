// Screen-space UI roots. A Canvas draws its subtree above world objects, ordered by
// sortingOrder (a nested Canvas with overrideSorting becomes a layer of its own). Its
// CanvasScaler sizes the root in layout units and scales it into world units, so one
// camera maps everything to pixels.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Renderable.h"

namespace tl {

class Canvas : public DrawLayer {
  public:
    // Pixels per layout unit, as last set by a CanvasScaler (1 without one).
    float scaleFactor() const { return scaleFactor_; }
    // True when no Canvas above it (a root canvas fits the screen).
    bool isRootCanvas() const;
    Canvas* rootCanvas();

  private:
    friend class CanvasScaler;
    float scaleFactor_ = 1;
};

class CanvasScaler : public Component {
  public:
    Vector2 referenceResolution() const { return reference_; }
    void SetReferenceResolution(Vector2 r);
    // 0 fits the width, 1 the height; between, a logarithmic blend of the two.
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float m);

    // Pixels per layout unit for a screen of w x h pixels.
    float ScaleFactorFor(float w, float h) const;

    void OnEnable() override { Apply(); }
    void Update() override;

  private:
    void Apply();
    Vector2 reference_{1080, 1920};
    float match_ = 0;
    int lastW_ = -1, lastH_ = -1;
    float lastPpu_ = -1;
    Vector2 lastCamera_{};
};

// Clips the drawing and hit tests of its children to its rectangle (scroll lists).
class RectMask2D : public DrawClip {};

// Alpha for a whole subtree; interactable and blocksRaycasts for the event system.
class CanvasGroup : public DrawGroup {
  public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }

  private:
    bool interactable_ = true;
};

}  // namespace tl
