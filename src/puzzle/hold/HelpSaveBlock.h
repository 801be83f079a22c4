// The hold-slot hint: when nothing can be played, one shape is left and the hold slot is
// empty, a hand presses on the shape and glides from it to the hold slot, over and over,
// until a shape is parked or a rotation tap dismisses it.
#pragma once

#include <cstdint>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

class SaveBlockParent;
class ShapeInfo;
namespace tl {
class Image;
}

class HelpSaveBlock : public tl::Component {
  public:
    static constexpr float kPressedScale = 0.8f;
    static constexpr float kPressSpeed = 1.0f;  // scale units per second
    static constexpr float kPressPause = 0.25f;
    static constexpr float kTravelPause = 0.2f;

    // Configuration.
    tl::Ref<SaveBlockParent> saveBlockParent;  // where the hand travels to
    tl::Ref<tl::Image> imgHand;                // its object is shown while the hint runs
    // Travel speed in layout units per second (the reference canvas' units, so the glide
    // takes the same time at any window size).
    float velocity = 100;

    // State.
    bool isComplete = false;

    bool IsComplete() const { return isComplete; }
    bool IsRunning() const { return routine_ != 0 && !isComplete; }

    void StartTutorial(ShapeInfo* shapeInfo);
    void StopTutorial();

  private:
    tl::Routine Hint(tl::Ref<ShapeInfo> shape);
    void ShowHand(bool show);
    uint64_t routine_ = 0;
    tl::Ref<ShapeInfo> shape_;
};
