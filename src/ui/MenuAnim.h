// MenuAnim: shows and hides a popup by driving its animation items, frame by frame,
// toward their show or hide targets at constant speed (no easing). A popup's root
// carries one MenuAnim and stays active; the moving parts carry MenuAnimItems.
// Nothing is reported when an animation ends: callers read IsShow and time their own
// routines.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

class MenuAnimItem : public tl::Component {
  public:
    virtual bool IsShow() const = 0;
    // The item has reached what its state asks for.
    virtual bool IsRunComplete() const = 0;
    // Puts the item into a state at once, without animation.
    virtual void SetState(bool isShow) = 0;
    // Starts heading toward a state.
    virtual void Run(bool isShow) = 0;
    virtual void RunUpdate(float deltaTime) = 0;
};

// Switches its own object on or off once its delay has run out.
class MenuAnimItemActive : public MenuAnimItem {
  public:
    float hideDelayTime = 0;
    float showDelayTime = 0;
    bool isShow = false;
    float runDelay = 0;

    bool IsShow() const override { return isShow; }
    bool IsRunComplete() const override;
    void SetState(bool show) override;
    void Run(bool show) override;
    void RunUpdate(float deltaTime) override;
};

// Shared by the move, scale and size items: a two-component value stepped along the
// straight line between its hide and show values. The speed comes from the full
// distance, so an item turned around half-way returns at full speed.
class MenuAnimItemVector : public MenuAnimItem {
  public:
    tl::Vector2 hideValue{0, 0};  // hidePos / hideScale / hideSize
    float hideTime = 0;
    float hideDelayTime = 0;
    tl::Vector2 showValue{0, 0};  // showPos / showScale / showSize
    float showTime = 0;
    float showDelayTime = 0;
    bool isShow = false;
    float runVelocity = 0;
    float runDelay = 0;

    tl::Vector2 Target() const { return isShow ? showValue : hideValue; }
    tl::RectTransform* ThisRectTF() const { return transform(); }

    bool IsShow() const override { return isShow; }
    bool IsRunComplete() const override;
    void SetState(bool show) override;
    void Run(bool show) override;
    void RunUpdate(float deltaTime) override;

    virtual tl::Vector2 Current() const = 0;
    virtual void Apply(tl::Vector2 value) = 0;
};

// Anchored position.
class MenuAnimItemMove : public MenuAnimItemVector {
  public:
    tl::Vector2 Current() const override;
    void Apply(tl::Vector2 value) override;
};

// Local scale x, y (z stays 1).
class MenuAnimItemScale : public MenuAnimItemVector {
  public:
    tl::Vector2 Current() const override;
    void Apply(tl::Vector2 value) override;
};

// Size delta.
class MenuAnimItemSize : public MenuAnimItemVector {
  public:
    tl::Vector2 Current() const override;
    void Apply(tl::Vector2 value) override;
};

class MenuAnim : public tl::Component {
  public:
    std::vector<tl::Ref<MenuAnimItem>> items;  // started and updated in this order
    bool unScaleTime = false;                  // animate on real time (runs while time scale is 0)

    bool IsShow() const { return isShow_; }
    // Sets IsShow at once and animates every item toward it after `delay` seconds.
    // The first step runs inside this call.
    void Run(bool isShow, float delay);
    // No animation: every item jumps to the state.
    void SetState(bool isShow);

  private:
    tl::Routine RunAnim(bool isShow, float delay);
    float FrameTime() const;
    bool isShow_ = false;
};

// Squared distance under which an item counts as arrived.
constexpr float kMenuAnimArrived = 1e-10f;
