// The appear animation of a board cell: after a short random delay the cell grows from
// nothing to its collider's size, so a new board pops in cell by cell (most cells at
// 0.7 to 0.9 s). It runs when the cell object first starts, so a cell reused from the
// pool does not replay it, and again on request (tutorial steps).
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

class BlockAnimation : public tl::Component {
  public:
    bool IsAnimRun = false;
    tl::RectTransform* RTF();

    // Starts the animation unless one is running; scaleTime speeds it up (1 when the
    // cell first starts, 3 on tutorial steps).
    void StartAnim_Init(float scaleTime);
    // The delay before growing, in seconds at scaleTime 1, for a draw r in 0..99.
    static float DelayFor(int r);
    // Layout units per second at scaleTime 1.
    static constexpr float kGrowSpeed = 100.0f;

    void Start() override;
    void OnDisable() override;

  private:
    tl::Routine Grow(float scaleTime);
    tl::Vector2 Target() const;
    tl::Ref<tl::RectTransform> rtf_;
};
