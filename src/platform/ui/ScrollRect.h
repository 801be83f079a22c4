// ScrollRect: a scroll list. Dragging moves its content inside the viewport (vertical
// and/or horizontal), with inertia after release and an elastic (or clamped) edge. The
// viewport should clip its children (RectMask2D) so items outside it neither draw nor
// take hits. Content is expected to be a child of the viewport.
#pragma once

#include "platform/core/Event.h"
#include "platform/ui/EventSystem.h"

namespace tl {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    // Raised with the normalised position whenever the content moved.
    Event<Vector2> onValueChanged;

    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to spring back from over-scroll
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second

    RectTransform* content() const { return content_.get(); }
    void SetContent(RectTransform* t) { content_ = t; }
    // Defaults to this object's own transform.
    RectTransform* viewport() const { return viewport_ ? viewport_.get() : transform(); }
    void SetViewport(RectTransform* t) { viewport_ = t; }

    // Content velocity in the viewport's units per second.
    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {0, 0}; }
    bool dragging() const { return dragging_; }

    // 0..1 on each axis: x 0 = left edge shown, y 1 = top shown, 0 = bottom shown.
    Vector2 normalizedPosition() const;
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float v);

    void OnDisable() override;
    void LateUpdate() override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

  private:
    struct Box {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
    };
    Box ViewBounds() const;
    Box ContentBounds() const;
    // How far the content must move (after moving by delta) to be back inside its limits.
    Vector2 CalculateOffset(Vector2 delta) const;
    Vector2 PointerLocal(Vector2 screen) const;
    void SetContentPosition(Vector2 p);
    void SetNormalized(int axis, float value);

    Ref<Transform> content_;
    Ref<Transform> viewport_;
    Vector2 velocity_;
    Vector2 pointerStart_;
    Vector2 contentStart_;
    Vector2 prevPosition_;
    bool dragging_ = false;
    bool hasPrev_ = false;
};

}  // namespace tl
