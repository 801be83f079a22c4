/*
 * Keeps at most one parked shape, as the child of this object, so the child count alone tells
 * whether the slot is free. Park checks CanPark, then moves the shape, its recorded kind and its
 * index before raising onParked, so listeners see the finished state.
 */
#include "puzzle/hold/SaveBlockParent.h"

#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "puzzle/progress/PuzzlePrefs.h"
#include "puzzle/rotation/ShapeParent.h"
#include "puzzle/tray/ShapeInfo.h"

int SaveBlockParent::ShapeIDData() const {
    return ZorbPlayerPrefs::GetInt(PrefKeys::KEY_SHAPE_ID_DATA, -1);
}

void SaveBlockParent::SetShapeIDData(int id) {
    ZorbPlayerPrefs::SetInt(PrefKeys::KEY_SHAPE_ID_DATA, id);
}

ShapeInfo* SaveBlockParent::CurrentShapeInfo() const {
    if (ChildCount() == 0) return nullptr;
    return transform()->GetChild(0)->gameObject()->GetComponent<ShapeInfo>();
}

void SaveBlockParent::SetShapeInfo(ShapeInfo* shapeInfo) {
    if (!shapeInfo || ChildCount() != 0) return;
    shapeInfo->transform()->SetParent(transform(), true);
}

bool SaveBlockParent::CanPark(ShapeInfo* shape) const {
    return shape && IsEnable() && shape->transform()->parent() != transform();
}

void SaveBlockParent::Park(ShapeInfo* shape) {
    if (!CanPark(shape)) return;
    ShapeParent* from = ShapeParent::Of(shape);
    // Read before SetDefault resets the old slot; a shape without a slot record falls back to its
    // own ShapeID.
    int kind = from ? from->shapeID : shape->ShapeID;
    if (from) from->SetDefault();
    SetShapeInfo(shape);
    if (shapeParent) shapeParent->SetShape(shape, kind);
    shape->IndexShape = -1;
    onParked.Invoke(shape);
}
