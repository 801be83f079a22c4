// What a dragged shape shows on the board: the cells it would fill where it is now, the
// lines those would complete, and the tutorial's hint of the one place a shape fits.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "puzzle/tray/ShapeLooks.h"

class Block;
class GamePlay;
class ShapeInfo;

class PlacementPreview {
  public:
    std::vector<tl::Ref<Block>> highlightingBlocks;       // cells the shape would fill
    std::vector<int> demoBreakingRows, demoBreakingCols;  // lines those would complete
    std::vector<tl::Ref<Block>> hintBlocks;               // the tutorial's hint

    bool empty() const { return highlightingBlocks.empty(); }

    // Previews `cells` in the shape's sprite, and in it the lines they would complete.
    void Show(const GamePlay& play, const std::vector<Block*>& cells, const SpritePtr& sprite);
    void Stop(const GamePlay& play);
    // The placement: the previewed cells, and the lines they complete, take the shape's look.
    // highlightingBlocks stay: the line check of the next frame starts from them.
    void Fill(const GamePlay& play, const SpritePtr& sprite, int shapeID, tl::Color effect);

    // Marks the cells of the one place `shape` fits; nothing when it fits in two or more.
    void ShowHint(const GamePlay& play, ShapeInfo* shape);
    void StopHint();

  private:
    template <typename F>
    void ForLineCells(const GamePlay& play, F f) const;
};
