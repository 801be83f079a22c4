// Keeps the tray stocked: draws shape kinds from a shuffled, weighted bag, deals them
// into the slots, remembers the tray across runs, and after every change of the tray
// decides which shapes still fit (the board's answer comes from GamePlay); raises
// onNothingFits when nothing can be played, onOnlyHoldLeft when parking would help.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"

class ShapeInfo;
class ShapeParent;
class SaveBlockParent;
class ShapeRotationControl;
class GamePlay;

struct ShapeBlockSpawn {
    int BlockID = -1;
    tl::Ref<ShapeInfo> shapeBlock;  // an inactive built instance: read, never moved
    std::string templatePath;       // what a copy is built from
    int spawnProbability = 1;
};

struct ShapeBlockList {
    std::vector<ShapeBlockSpawn> ShapeBlocks;
    const ShapeBlockSpawn* Find(int id) const {
        for (const auto& s : ShapeBlocks)
            if (s.BlockID == id) return &s;
        return nullptr;
    }
};

// One tray slot's saved shape ("IndexShapeBlockID" + ID).
struct SaveBlockID {
    int ID = 0;
    int IndexShapeBlockID() const;
    void SetIndexShapeBlockID(int v) const;
};

class BlockShapeSpawner : public tl::Component {
  public:
    static BlockShapeSpawner* Instance();

    // Configuration.
    bool keepFilledAlways = false;
    bool isReorderShapes = true;
    ShapeBlockList shapeBlockList;
    ShapeBlockList shapeBlockList_Plus;
    tl::Ref<ShapeRotationControl> shapeRotationControl;
    std::vector<tl::Ref<tl::Transform>> ShapeContainers;
    tl::Ref<SaveBlockParent> saveContainers;
    tl::Ref<GamePlay> gamePlay;
    float shapeBlockScale = 0.6f;
    int shapeBlockPoolCount = 1;
    std::vector<SaveBlockID> lstSaveBlockID;

    // The fit check's verdicts: nothing in the tray and hold slot can be played; or one
    // stuck shape is left with the hold slot empty (the hold-slot hint shows where to park it).
    tl::Event<> onNothingFits;
    tl::Event<ShapeInfo*> onOnlyHoldLeft;

    std::vector<int> shapeBlockProbabilityPool;
    std::vector<int> lstShapeBlock;

    const ShapeBlockList& ActiveShapeBlockModule() const;
    SaveBlockParent* SaveContainers() const { return saveContainers.get(); }
    float ShapeBlockScale() const { return shapeBlockScale; }
    bool IsStart() const;
    void SetIsStart(bool v) const;

    void FillShapeContainer();
    void FillShapeContainer(tl::Transform* shapeContainer, int shapeID);
    ShapeInfo* AddRandomShapeToContainer(tl::Transform* shapeContainer);
    ShapeInfo* CreateShapeWithID(tl::Transform* shapeContainer, int shapeID, int oldShapeID);
    void SpawnSaveContainer();
    void CheckOnBoardShapeStatus();
    bool CheckRotationShapeStatus(ShapeInfo* shapeInfo);
    void ReorderShapes();
    void CheckLstSaveBlockID(ShapeInfo* shapeInfo);
    void ResetShapeBlockID();
    std::string GetAllOnBoardShapeNames() const;

    // The shape in a slot, or null.
    static ShapeInfo* ShapeIn(tl::Transform* container);
    ShapeParent* ParentOf(tl::Transform* container) const;

    void Awake() override;

  private:
    void CreateShapeBlockProbabilityList();
    ShapeInfo* CreateCopy(tl::Transform* container, int shapeID);
    int fillGeneration_ = 0;
};
