#include "puzzle/progress/BlockData.h"

#include "puzzle/progress/PuzzlePrefs.h"

namespace {
std::string Key(const char* prefix, int n) {
    return prefix + std::to_string(n);
}
}  // namespace

int BlockData::blockID() const {
    return PuzzlePrefs::GetInt(Key(PuzzlePrefs::KEY_BLOCK_ID_PREFIX, idData_), -1);
}

void BlockData::SetBlockID(int id) {
    PuzzlePrefs::SetInt(Key(PuzzlePrefs::KEY_BLOCK_ID_PREFIX, idData_), id);
}

bool BlockData::IsFilled() const {
    return PuzzlePrefs::GetBool(Key(PuzzlePrefs::KEY_IS_FILLED_PREFIX, idData_));
}

void BlockData::SetIsFilled(bool filled) {
    PuzzlePrefs::SetBool(Key(PuzzlePrefs::KEY_IS_FILLED_PREFIX, idData_), filled);
}

void BlockData::SetFilled(bool isFilled, int id) {
    SetIsFilled(isFilled);
    SetBlockID(id);
}

void BlockData::LoadDataBlockImage() {
    if (!IsFilled()) return;
    int id = blockID();
    if (const ShapeLook* look = ShapeLooks::Find(id)) {
        currentBlockImage = look->sprite;
        blockEffect_Color = look->clearColor;
        SetBlockID(look->shapeID);
    }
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
