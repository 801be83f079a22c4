/*
 * Records which shape a slot holds and shows the rotation badge when the slot is enabled and the
 * shape has a next rotation. The hold slot also passes its ID on to saveBlockParent.
 */
#include "extensions/ShapeParent.h"

#include "extensions/SaveBlockParent.h"
#include "platform/ui/Image.h"
#include "puzzle/ShapeInfo.h"

void ShapeParent::Badge(bool on) {
    if (imgRotation) imgRotation->SetEnabled(on);
}

void ShapeParent::SetShape(ShapeInfo* shapeInfo) {
    if (!shapeInfo) return;
    rotation = shapeInfo->NextRotationShapeInfo() != nullptr;
    shapeID = shapeInfo->ShapeID;
    // Only ever turns the badge on; SetDefault or SetEnable(false) takes it off.
    if (isEnable && rotation) Badge(true);
}

void ShapeParent::SetShape(ShapeInfo* shapeInfo, float delay) {
    // The shape is tested again when the delay ends; if the reference is empty by then, the slot
    // keeps its record.
    tl::Ref<ShapeInfo> shape(shapeInfo);
    Invoke("SetShape", delay, [this, shape] {
        if (shape) SetShape(shape.get());
    });
}

// Unlike the one-argument form, a null shape still records dealtID, with rotation false.
void ShapeParent::SetShape(ShapeInfo* shapeInfo, int dealtID) {
    rotation = shapeInfo && shapeInfo->NextRotationShapeInfo() != nullptr;
    shapeID = dealtID;
    if (isEnable && rotation) Badge(true);
    if (saveBlockParent) saveBlockParent->SetShapeIDData(dealtID);
}

void ShapeParent::SetDefault() {
    rotation = false;
    shapeID = -1;
    Badge(false);
    if (saveBlockParent) saveBlockParent->SetShapeIDData(-1);
}

void ShapeParent::SetRotation(int dealtID) {
    shapeID = dealtID;
    rotation = true;
}

void ShapeParent::SetEnable(bool enable) {
    isEnable = enable;
    Badge(isEnable && rotation);
}

void ShapeParent::SetShowImgRotation(bool isShow) {
    if (isEnable && rotation) Badge(isShow);
}

void ShapeParent::SetindexShapeInfo(ShapeInfo* shapeInfo, int value) {
    if (shapeInfo) shapeInfo->IndexShape = value;
}

void ShapeParent::SetRotating(float duration, std::function<void()> onComplete) {
    rotating = true;
    Invoke("SetRotating", duration, [this, done = std::move(onComplete)] {
        // Cleared before the callback, so that onComplete already finds the slot idle and may
        // start another turn.
        rotating = false;
        if (done) done();
    });
}
