#include "puzzle/rotation/ShapeParent.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "puzzle/hold/SaveBlockParent.h"
#include "puzzle/tray/ShapeInfo.h"

namespace {

// Turns the badge on by `degrees`, kept within one turn so a long game never loses precision.
void Spin(tl::Image* badge, float degrees) {
    tl::Transform* t = badge->transform();
    t->SetLocalRotation(std::fmod(t->localRotation() + degrees, 360.0f));
}

}  // namespace

void ShapeParent::Badge(bool on) {
    if (imgRotation && imgRotation->enabled() != on) imgRotation->SetEnabled(on);
}

bool ShapeParent::BadgeShown() const {
    return imgRotation && imgRotation->enabled();
}

ShapeParent* ShapeParent::Of(ShapeInfo* shape) {
    tl::Transform* slot = shape ? shape->transform()->parent() : nullptr;
    return slot ? slot->gameObject()->GetComponent<ShapeParent>() : nullptr;
}

void ShapeParent::SetShape(ShapeInfo* shapeInfo) {
    if (!shapeInfo) return;
    rotation = shapeInfo->NextRotationShapeInfo() != nullptr;
    shapeID = shapeInfo->ShapeID;
    if (isEnable && rotation) Badge(true);
}

void ShapeParent::SetShape(ShapeInfo* shapeInfo, float delay) {
    if (!shapeInfo) return;
    // The record is the rules' and holds from the deal on; only the badge waits for the slide.
    rotation = shapeInfo->NextRotationShapeInfo() != nullptr;
    shapeID = shapeInfo->ShapeID;
    Invoke("SetShape", delay, [this] {
        if (isEnable && rotation) Badge(true);
    });
}

void ShapeParent::SetShape(ShapeInfo* shapeInfo, int dealtID) {
    rotation = shapeInfo && shapeInfo->NextRotationShapeInfo() != nullptr;
    shapeID = dealtID;
    if (isEnable && rotation) Badge(true);
    if (saveBlockParent) saveBlockParent->SetShapeIDData(dealtID);
}

void ShapeParent::SetDefault() {
    // A deal still waiting for its delay must not bring back the record of a shape that left.
    CancelInvoke("SetShape");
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
    rotatingLeft_ = duration;
    rotatingDone_ = std::move(onComplete);
}

void ShapeParent::Update() {
    float dt = tl::Time::deltaTime;
    if (rotating) {
        if (rotatingLeft_ > 0) {
            rotatingLeft_ -= dt;
            if (imgRotation) Spin(imgRotation.get(), kRotatingSpin * dt);
            return;
        }
        rotating = false;
        // Moved out first: the callback may start the next turn on this slot.
        auto done = std::move(rotatingDone_);
        rotatingDone_ = nullptr;
        if (done) done();
        return;
    }
    if (BadgeShown() && dt > 0) Spin(imgRotation.get(), kIdleSpin * dt);
}
