#include "puzzle/progress/BlockData.h"

#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "puzzle/progress/PuzzlePrefs.h"

int BlockData::blockID() const {
    return ZorbPlayerPrefs::GetInt(PrefKeys::BlockID(idData_), -1);
}

void BlockData::SetBlockID(int id) {
    ZorbPlayerPrefs::SetInt(PrefKeys::BlockID(idData_), id);
}

bool BlockData::IsFilled() const {
    return ZorbPlayerPrefs::GetBool(PrefKeys::IsFilled(idData_));
}

void BlockData::SetIsFilled(bool filled) {
    ZorbPlayerPrefs::SetBool(PrefKeys::IsFilled(idData_), filled);
}

void BlockData::SetFilled(bool isFilled, int id) {
    SetIsFilled(isFilled);
    SetBlockID(id);
}

bool BlockData::LoadDataBlockImage() {
    if (!IsFilled()) return true;
    const ShapeLook* look = ShapeLooks::Find(blockID());
    if (!look) return false;
    currentBlockImage = look->sprite;
    blockEffect_Color = look->clearColor;
    SetBlockID(look->shapeID);
    return true;
}

void BlockData::SetBlockImage(const SpritePtr& sprite, int id, tl::Color effectColor) {
    currentBlockImage = sprite;
    blockEffect_Color = effectColor;
    SetBlockID(id);
}

void BlockData::ResetBlockData() {
    SetBlockID(-1);
    SetIsFilled(false);
    blockEffect_Color = tl::Color::white();
    currentBlockImage = nullptr;
}
