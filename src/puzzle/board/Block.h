// One board cell: position, content (the shape kind that filled it) and the display
// states of placement and clearing: preview, line-clear preview, hint, fade, clear sweep.
#pragma once

#include <functional>

#include "platform/core/Object.h"
#include "puzzle/tray/ShapeLooks.h"

namespace tl {
class Image;
class Text;
}  // namespace tl
class BlockData;

class Block : public tl::Component {
  public:
    // Configuration (the cell template sets them).
    tl::Ref<BlockData> blockData;
    tl::Ref<tl::Image> frameImage;  // the empty-cell frame (the cell's own image)
    tl::Ref<tl::Image> blockImage;  // piece: its colour when filled, the preview while a shape hovers
    tl::Ref<tl::Image> blockFaded;  // grey overlay while the board is faded
    tl::Ref<tl::Image> blockHint;   // tutorial hint marker
    tl::Ref<tl::Text> txtCounter;   // a bomb's counter, hidden unless the cell holds one

    int rowID = 0;
    int columnID = 0;
    int blockID = -1;  // ShapeID that filled the cell, -1 when empty
    tl::Color colorActive{1, 1, 1, 0.5f};
    tl::Color colorDeactive{1, 1, 1, 0};
    bool isFilled = false;
    int bombCounter = 0;
    bool isBomb = false;
    bool isHighlight = false;
    SpritePtr currentBlockImage;
    tl::Color blockEffect_Color = tl::Color::white();

    bool IsHighlight() const { return isHighlight; }
    bool IsHint() const;

    void SetHintImage();
    void StopHintImage();
    void SetHighlightImage(const SpritePtr& sprite);
    void StopHighlighting();
    void SetDemoBreaking(const SpritePtr& sprite);
    void StopDemoBreaking();
    void SetFaded();
    void StopFaded();
    void SetBlockImage(const SpritePtr& sprite, int blockID, tl::Color effectColor);
    // Empties the cell now and sweeps it clear after delay seconds. Nothing when empty.
    void ClearBlock(float delay);
    void LoadDataBlock();
    void ResetBlock();

    // Bombs: the piece shows the bomb, the cell counts as filled, the counter is stored
    // ("BombCounter" + n) so a resumed game has its bombs back.
    void ConvertToBomb(int counterValue, const SpritePtr& bombSprite);
    void SetCounter(int counterValue);
    // One less; true when the counter has just reached 0.
    bool DecreaseCounter();

    // Called as the clear sweep starts (the clear burst listens here).
    std::function<void(Block*)> onCleared;

    void Start() override;

  private:
    void ClearBomb();
    bool loadedOnce_ = false;
};
