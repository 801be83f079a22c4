/*
 * Reads and writes one cell's content straight through to the preference store, under keys made
 * from idData_, so the index has to be set before the other calls or they work on cell 0. Only the
 * picture and the effect colour live in memory; LoadDataBlockImage finds them again from the
 * stored ID.
 */
#include "puzzle/progress/BlockData.h"

#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/store/PlayerPrefs.h"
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

// Because this drops the bomb, a counter meant for the same cell has to be stored after this call,
// not before it.
void BlockData::SetFilled(bool isFilled, int id) {
    SetIsFilled(isFilled);
    SetBlockID(id);
    ClearBomb();  // a piece in the cell: no bomb is left there
}

int BlockData::BombCounter() const {
    std::string key = PrefKeys::BombCounter(idData_);
    return tl::PlayerPrefs::HasKey(key) ? ZorbPlayerPrefs::GetInt(key, -1) : -1;
}

void BlockData::SetBombCounter(int counter) {
    ZorbPlayerPrefs::SetInt(PrefKeys::BombCounter(idData_), counter);
}

void BlockData::ClearBomb() {
    std::string key = PrefKeys::BombCounter(idData_);
    if (tl::PlayerPrefs::HasKey(key)) tl::PlayerPrefs::DeleteKey(key);
}

// An empty cell counts as success and keeps whatever picture it had, so a caller that needs a
// blank one has to reset it.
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
    ClearBomb();
    blockEffect_Color = tl::Color::white();
    currentBlockImage = nullptr;
}
