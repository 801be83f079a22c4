/*
 * Runs the growth as a routine that waits a random delay, then steps the size toward the target
 * once per frame. IsAnimRun guards against a second run and is cleared either when the routine
 * ends or in OnDisable, which finishes the growth at once.
 */
#include "puzzle/board/BlockAnimation.h"

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"

tl::RectTransform* BlockAnimation::RTF() {
    if (!rtf_) rtf_ = transform();
    return rtf_.get();
}

// Of the 100 draws, 5 give 0.5 s, 15 give 0.6, 20 give 0.7, 40 give 0.8, 15 give 0.9 and 5 give
// 1.0.
float BlockAnimation::DelayFor(int r) {
    if (r < 5) return 0.5f;
    if (r < 20) return 0.6f;
    if (r < 40) return 0.7f;
    if (r < 80) return 0.8f;
    if (r < 95) return 0.9f;
    return 1.0f;
}

tl::Vector2 BlockAnimation::Target() const {
    if (auto* box = GetComponent<tl::BoxCollider2D>()) return box->size();
    return transform()->sizeDelta();
}

void BlockAnimation::Start() {
    StartAnim_Init(1);
}

void BlockAnimation::StartAnim_Init(float scaleTime) {
    // The scale is a divisor in Grow, so zero and below are refused. An inactive object is refused
    // before the flag is set, or the flag could block later requests.
    if (IsAnimRun || scaleTime <= 0 || !gameObject()->activeInHierarchy()) return;
    IsAnimRun = true;
    StartRoutine(Grow(scaleTime));
}

tl::Routine BlockAnimation::Grow(float scaleTime) {
    // Read before the size is zeroed, since without a collider the target is the current size.
    tl::Vector2 target = Target();
    RTF()->SetSizeDelta({0, 0});
    co_await tl::Wait(DelayFor(tl::Random::Range(0, 100)) / scaleTime);
    for (;;) {
        tl::Vector2 now = RTF()->sizeDelta();
        // The speed applies along the diagonal: a 56 by 56 target is about 79 units away, so it
        // takes about 0.79 s, or 0.26 s at scaleTime 3.
        tl::Vector2 next = tl::Vector3::MoveTowards({now.x, now.y, 0}, {target.x, target.y, 0},
                                                    kGrowSpeed * scaleTime * tl::Time::deltaTime)
                               .xy();
        RTF()->SetSizeDelta(next);
        if ((next - target).SqrMagnitude() < 1e-10f) break;
        co_await tl::NextFrame();
    }
    IsAnimRun = false;
}

void BlockAnimation::OnDisable() {
    // The routine ends with the disable (a cell going back to the pool): leave the
    // cell whole and ready to animate again.
    if (!IsAnimRun) return;
    RTF()->SetSizeDelta(Target());
    IsAnimRun = false;
}
