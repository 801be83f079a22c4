// The hold slot: parks one shape taken out of the tray. Its stored kind ("ShapeIDData")
// lets the held shape survive a restart.
#pragma once

#include "platform/core/Object.h"

class ShapeInfo;
class ShapeParent;

class SaveBlockParent : public tl::Component {
  public:
    tl::Ref<ShapeParent> shapeParent;
    bool isEnable = true;

    int ShapeIDData() const;
    void SetShapeIDData(int id);
    int ChildCount() const { return transform()->childCount(); }
    ShapeInfo* CurrentShapeInfo() const;
    // Empty and enabled: only then can a shape be parked.
    bool IsEnable() const { return isEnable && ChildCount() == 0; }
    void SetShapeInfo(ShapeInfo* shapeInfo);
};
