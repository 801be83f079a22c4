// The hold slot: the parking place beside the tray for one shape taken out of it. Its
// stored kind ("ShapeIDData") lets the held shape survive a restart.
#pragma once

#include "platform/core/Event.h"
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

    // A shape from the tray can be parked here now.
    bool CanPark(ShapeInfo* shape) const;
    // Parks it: the slot it leaves forgets it, this slot records the kind first dealt to it
    // (a turned shape comes back after a restart as dealt). Raises onParked.
    void Park(ShapeInfo* shape);
    tl::Event<ShapeInfo*> onParked;
};
