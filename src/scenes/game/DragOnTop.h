// The shape in the player's hand draws above the whole game screen (the hold slot's
// highlight, a parked shape, the rotation counter) until it has settled back in its slot or
// left the board's way; the hints' hands hide while a shape is in the hand.
#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class CanvasGroup;
}
class GamePlay;
class ShapeInfo;

class DragOnTop : public tl::Component {
  public:
    // Above the board, the effects and the tutorial's lifted parts; below the popups.
    static constexpr int kOrder = 5;

    // Configuration.
    tl::Ref<GamePlay> play;
    std::vector<tl::Ref<tl::CanvasGroup>> hideWhileHeld;

    // A shape's own drawing layer, off until it is picked (the template gives every shape one).
    static void AddLayer(tl::GameObject* shape);
    // Shapes drawn on top now.
    size_t raisedCount() const { return raised_.size(); }

    void LateUpdate() override;

  private:
    static void SetRaised(ShapeInfo* shape, bool raised);
    std::vector<tl::Ref<ShapeInfo>> raised_;
    bool hidden_ = false;
};
