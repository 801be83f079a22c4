// Base of everything the UI draws (Image, Text): a colour, a raycast-target flag and a
// Draw call made by the renderer in hierarchy order.
#pragma once

#include "platform/core/Object.h"
#include "platform/render/Renderable.h"

namespace tl {

class DrawContext;

class Graphic : public Renderable {
  public:
    Color color() const { return color_; }
    void SetColor(Color c) {
        if (c == color_) return;
        color_ = c;
        Changes::Mark();
    }
    // Hit by pointer raycasts (the event system's topmost target wins).
    bool raycastTarget() const { return raycastTarget_; }
    // Marks, as everything hit tests read does.
    void SetRaycastTarget(bool v) {
        if (v == raycastTarget_) return;
        raycastTarget_ = v;
        Changes::Mark();
    }
    bool IsRaycastTarget() const override { return raycastTarget_; }

    void Draw(DrawContext& ctx) override = 0;

    void OnEnable() override { Changes::Mark(); }
    void OnDisable() override { Changes::Mark(); }

  private:
    Color color_ = Color::white();
    bool raycastTarget_ = true;
};

}  // namespace tl
