// A tray slot's (or the hold slot's) record of the shape dealt into it: the dealt kind
// survives turning, and goes back to -1 when the shape leaves the slot.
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
    int shapeParentID = 0;
    tl::Ref<tl::Image> imgRotation;  // rotation badge; none until the rotation feature has art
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

    void SetShape(ShapeInfo* shapeInfo);
    void SetShape(ShapeInfo* shapeInfo, float delay);
    void SetShape(ShapeInfo* shapeInfo, int dealtID);
    void SetDefault();
    void SetRotation(int dealtID);
    void SetEnable(bool enable);
    void SetShowImgRotation(bool isShow);
    void SetindexShapeInfo(ShapeInfo* shapeInfo, int value);
    // Runs the slot's spin for duration seconds, then onComplete.
    void SetRotating(float duration, std::function<void()> onComplete);

  private:
    void Badge(bool on);
};
