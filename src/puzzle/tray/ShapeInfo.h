// A shape: a scene object whose children are block images named "Block-<row>-<column>"
// (the first is the anchor), with one box collider around the whole piece.
#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/tween/Tween.h"
#include "puzzle/tray/ShapeLooks.h"
#include "puzzle/tray/ShapeTable.h"

namespace tl {
class Image;
class BoxCollider2D;
}  // namespace tl

struct ShapeBlock {
    tl::Ref<tl::Transform> block;
    int rowID = 0;
    int columnID = 0;
};

class ShapeInfo : public tl::Component {
  public:
    // Configuration.
    int IndexShape = -1;  // tray slot it was dealt into; -1 in the hold slot
    tl::Ref<ShapeInfo> nextRotationShapeInfo;
    tl::Color breakBlock_Color = tl::Color::white();
    tl::Color colorDisable{0.5f, 0.5f, 0.5f, 1};
    int ShapeID = -1;

    bool isCanAction = true;

    // The tweens on the shape's own transform, one per channel: the tray slide, the lift on
    // a pick and the way back all move it, and a new move replaces the one still running.
    tl::Tween moveTween, scaleTween, turnTween;

    // Parses a child name; false when it is not a block ("Shadow", "Block-1").
    static bool ParseBlockName(const std::string& name, int* row, int* column);

    const std::vector<ShapeBlock>& ShapeBlocks();
    const ShapeBlock* FirstBlock();
    // The blocks' offsets in child order (the rules' view of the shape).
    std::vector<BlockOffset> Offsets();
    int StartOffsetX() {
        auto* f = FirstBlock();
        return f ? f->rowID : 0;
    }
    int StartOffsetY() {
        auto* f = FirstBlock();
        return f ? f->columnID : 0;
    }
    SpritePtr BlockImage();
    ShapeInfo* NextRotationShapeInfo() const { return nextRotationShapeInfo.get(); }
    tl::Color BreakBlock_Color() const { return breakBlock_Color; }
    bool IsCanAction() const { return isCanAction; }
    tl::BoxCollider2D* BoxColl2D();

    void CreateBlockList();
    const std::vector<ShapeBlock>& GetShapeBlocks();
    void SetCanPlace(bool isCanPlace);
    void SetCanAction(bool canAction);
    void SetSelect(bool isSelect);
    // The landing flight onto the board after a drop; destroys the shape on arrival.
    tl::Routine SetDestroy(tl::Ref<tl::Transform> hittingBlock);

    void Awake() override;

  private:
    std::vector<ShapeBlock> shapeBlocks_;
    std::vector<tl::Ref<tl::Image>> images_;
    bool haveBlocks_ = false;
    bool haveImages_ = false;
    tl::Ref<tl::BoxCollider2D> boxColl2D_;
};
