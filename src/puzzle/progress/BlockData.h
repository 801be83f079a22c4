// A cell's stored content ("blockID" + n, "IsFilled" + n, and "BombCounter" + n for a bomb), so an unfinished
// game's board shows again at the next start. n is the cell's row-major index on the board.
#pragma once

#include "platform/core/Object.h"
#include "puzzle/tray/ShapeLooks.h"

class BlockData : public tl::Component {
  public:
    int IDData() const { return idData_; }
    void SetIDData(int n) { idData_ = n; }

    int blockID() const;
    void SetBlockID(int id);
    bool IsFilled() const;
    void SetIsFilled(bool filled);
    void SetFilled(bool isFilled, int blockID);
    // The cell's bomb counter ("BombCounter" + n): -1 when the cell holds no bomb.
    int BombCounter() const;
    void SetBombCounter(int counter);
    void ClearBomb();

    // Resolves the stored shape ID to its look; false for an unknown ID (the last look stays).
    bool LoadDataBlockImage();
    void SetBlockImage(const SpritePtr& sprite, int blockID, tl::Color effectColor);
    void ResetBlockData();

    SpritePtr currentBlockImage;
    tl::Color blockEffect_Color = tl::Color::white();

  private:
    int idData_ = 0;
};
