#include "puzzle/hold/SaveBlockParent.h"

#include "puzzle/progress/PuzzlePrefs.h"
#include "puzzle/tray/ShapeInfo.h"

int SaveBlockParent::ShapeIDData() const {
    return PuzzlePrefs::GetInt(PuzzlePrefs::KEY_SHAPE_ID_DATA, -1);
}

void SaveBlockParent::SetShapeIDData(int id) {
    PuzzlePrefs::SetInt(PuzzlePrefs::KEY_SHAPE_ID_DATA, id);
}

ShapeInfo* SaveBlockParent::CurrentShapeInfo() const {
    if (ChildCount() == 0) return nullptr;
    return transform()->GetChild(0)->gameObject()->GetComponent<ShapeInfo>();
}

void SaveBlockParent::SetShapeInfo(ShapeInfo* shapeInfo) {
    if (!shapeInfo || ChildCount() != 0) return;
    shapeInfo->transform()->SetParent(transform(), true);
}
