// Keeps an object inside its parent's rectangle: a uniform scale, never above maxScale, that
// fits its own rectangle plus a margin on every side; applied again whenever the parent's or
// its own size changes (a resized window, a turned phone).
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"

class FitInParent : public tl::Component {
  public:
    // Configuration.
    tl::Vector2 margin{0, 0};  // parent units kept free left and right (x), above and below (y)
    float maxScale = 1;

    // The scale that fits `size` plus the margins into `space`, at most maxScale (0 for no room).
    static float ScaleToFit(tl::Vector2 size, tl::Vector2 space, tl::Vector2 margin, float maxScale);
    // Applies the fit now and returns the scale.
    float Fit();

    void OnEnable() override { Fit(); }
    void LateUpdate() override;

  private:
    tl::Vector2 lastSpace_{-1, -1}, lastSize_{-1, -1};
};
