// A tray slot's (or the hold slot's) record of the shape dealt into it, and its rotation
// badge. The dealt kind survives turning and goes back to -1 when the shape leaves the
// slot, so a placement can tell whether the shape is still in its dealt orientation.
#pragma once

#include <functional>

#include "platform/core/Object.h"

class ShapeInfo;
class SaveBlockParent;
namespace tl {
class Image;
}

class ShapeParent : public tl::Component {
  public:
    // Badge spin: a slow idle turn, and a fast one while the shape turns.
    static constexpr float kIdleSpin = -15.0f;       // degrees per second
    static constexpr float kRotatingSpin = -540.0f;  // degrees per second

    int shapeParentID = 0;
    tl::Ref<tl::Image> imgRotation;  // the slot's rotation badge
    int shapeID = -1;
    bool isEnable = true;
    bool rotation = false;
    bool rotating = false;
    tl::Ref<SaveBlockParent> saveBlockParent;  // set on the hold slot only

    bool IsEnable() const { return isEnable; }
    bool Rotation() const { return rotation; }
    bool IsRotating() const { return rotating; }
    int ShapeID() const { return shapeID; }
    bool IsRotaion() const { return isEnable && rotation; }
    bool BadgeShown() const;
    // The slot a shape sits in (its parent's record), or null.
    static ShapeParent* Of(ShapeInfo* shape);

    // A shape was dealt into the slot: recorded now, its badge shown now or after delay seconds.
    void SetShape(ShapeInfo* shapeInfo);
    void SetShape(ShapeInfo* shapeInfo, float delay);
    // A shape was created in place of another: the slot keeps dealtID as its record.
    void SetShape(ShapeInfo* shapeInfo, int dealtID);
    void SetDefault();
    // Marks a restored shape rotatable without showing the badge.
    void SetRotation(int dealtID);
    void SetEnable(bool enable);
    void SetShowImgRotation(bool isShow);
    void SetindexShapeInfo(ShapeInfo* shapeInfo, int value);
    // rotating for `duration` seconds with the badge spinning fast, then onComplete.
    void SetRotating(float duration, std::function<void()> onComplete);

    void Update() override;

  private:
    void Badge(bool on);
    float rotatingLeft_ = 0;
    std::function<void()> rotatingDone_;
};
