// Shapes that stay inside their slots: a shape resting in a slot too small for it (the
// five-block line in a tray slot or the hold slot) draws its blocks closer together and
// smaller, and takes its full layout back as it grows to board size when picked, so a
// dragged shape always matches the board's cells.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class GamePlay;
class ShapeInfo;

// On a slot: the room a resting shape may take, in the slot's units.
class SlotBox : public tl::Component {
  public:
    tl::Vector2 inner{100, 100};
};

// On a shape whose children are its blocks.
class ShapeSlotFit : public tl::Component {
  public:
    // Configuration: the shape's scale resting in the tray and on the board (when picked).
    float restScale = 1;
    float fullScale = 1;

    // How much the blocks' layout shrinks: a shape of `size` (its own units) at `scale` in a
    // slot of `inner` room. 1 when it fits or is picked; towards 1 as it grows from the rest
    // scale to the full one.
    static float Factor(tl::Vector2 size, tl::Vector2 inner, float scale, float restScale, float fullScale,
                        bool picked);
    float factor() const { return applied_; }

    void Awake() override;
    void LateUpdate() override;

  private:
    struct Placed {
        tl::Ref<tl::Transform> block;
        tl::Vector2 position, size;
    };
    void Apply(float f);
    std::vector<Placed> blocks_;
    tl::Vector2 size_;
    float applied_ = 1;
    tl::Ref<GamePlay> play_;
    tl::Ref<ShapeInfo> shape_;
};
