#include "puzzle/hold/HelpSaveBlock.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "puzzle/hold/SaveBlockParent.h"
#include "puzzle/tray/ShapeInfo.h"

namespace {

tl::Vector3 KeepDepth(tl::Vector3 p, float z) {
    return {p.x, p.y, z};
}

}  // namespace

void HelpSaveBlock::ShowHand(bool show) {
    if (imgHand && imgHand->gameObject()->activeSelf() != show) imgHand->gameObject()->SetActive(show);
}

void HelpSaveBlock::StartTutorial(ShapeInfo* shapeInfo) {
    // Every fit check of the same stuck tray asks again: the running hint goes on.
    if (IsRunning() && shapeInfo && shape_.get() == shapeInfo) return;
    if (routine_) StopRoutine(routine_);
    routine_ = 0;
    isComplete = false;
    if (!shapeInfo || !imgHand || !saveBlockParent) return;  // nothing to show it with
    shape_ = shapeInfo;
    routine_ = StartRoutine(Hint(shape_));
}

void HelpSaveBlock::StopTutorial() {
    isComplete = true;
    ShowHand(false);
}

tl::Routine HelpSaveBlock::Hint(tl::Ref<ShapeInfo> shape) {
    ShowHand(true);
    tl::Transform* hand = imgHand->transform();
    hand->SetAsLastSibling();  // over the tray, the hold slot and anything built after them
    const tl::Vector3 pressed{kPressedScale, kPressedScale, 1};
    hand->SetLocalScale({1, 1, 1});
    float progress = 0;
    while (!isComplete && shape && imgHand && saveBlockParent) {
        // Press on the shape, following it while it slides.
        while (!isComplete && shape && (hand->localScale() - pressed).SqrMagnitude() > 0) {
            hand->SetPosition(KeepDepth(shape->transform()->position(), hand->position().z));
            hand->SetLocalScale(
                tl::Vector3::MoveTowards(hand->localScale(), pressed, kPressSpeed * tl::Time::deltaTime));
            co_await tl::NextFrame();
        }
        if (isComplete || !shape) break;
        co_await tl::Wait(kPressPause);

        // Glide to the hold slot.
        tl::Vector3 current = hand->position();
        // World units per layout unit of the hand's canvas.
        tl::Transform* up = hand->parent();
        float worldPerUnit = up ? std::fabs(up->lossyScale().x) : 1.0f;
        while (!isComplete && shape && saveBlockParent) {
            tl::Vector3 end = KeepDepth(saveBlockParent->transform()->position(), hand->position().z);
            if ((current - end).SqrMagnitude() < 1e-10f) break;
            tl::Vector3 from = KeepDepth(shape->transform()->position(), hand->position().z);
            float d = tl::Vector3::Distance(from, end);
            if (d != 0) {
                progress += std::min(velocity * worldPerUnit / d * tl::Time::deltaTime, 1.0f);
                current = from + (end - from) * std::clamp(progress, 0.0f, 1.0f);
            } else {
                progress = 1;
                current = end;
            }
            hand->SetPosition(current);
            co_await tl::NextFrame();
        }
        progress = 0;
        co_await tl::Wait(kTravelPause);
        if (isComplete) break;
        hand->SetLocalScale({1, 1, 1});
    }
    // The shape went away without a park (placed, or a new game): the hint has nothing to show.
    if (!shape) ShowHand(false);
    routine_ = 0;
}
