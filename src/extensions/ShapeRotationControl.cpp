/*
 * Keeps the stock of turns in PlayerPrefs and passes the resulting on/off state to the tray slots.
 * Slots are enabled only while stock remains.
 */
#include "extensions/ShapeRotationControl.h"

#include <algorithm>

#include "extensions/ShapeParent.h"
#include "foundations/PrefKeys.h"
#include "platform/store/PlayerPrefs.h"

namespace {
constexpr std::string_view KEY_ROTATION_NUMBER = PrefKeys::KEY_ROTATION_NUMBER;
}

int ShapeRotationControl::NumberRotation() const {
    return std::max(0, tl::PlayerPrefs::GetInt(KEY_ROTATION_NUMBER, 0));
}

void ShapeRotationControl::SetNumberRotation(int v) {
    tl::PlayerPrefs::SetInt(KEY_ROTATION_NUMBER, v);
    if (v == 0) rotationMode = false;
}

void ShapeRotationControl::SetEnable(bool enable) {
    isEnable = enable;
    // Enabling passes on the current mode rather than forcing it on.
    SetRotaionEnable(enable && RotaitonEnable());
}

void ShapeRotationControl::SetRotaionEnable(bool enable) {
    bool stock = NumberRotation() > 0;
    // Without stock the mode is left as it is, yet the slots are still disabled.
    if (stock) rotationMode = enable;
    for (auto& p : shapeParents)
        if (p) p->SetEnable(enable && stock);
}

void ShapeRotationControl::Number_Minus_1(float /*delay*/) {
    int v = std::max(NumberRotation() - 1, 0);
    SetNumberRotation(v);
    // SetNumberRotation clears the mode but does not reach the slots, so the last turn (1 to 0)
    // must disable them here.
    if (v == 0) SetRotaionEnable(false);
}

void ShapeRotationControl::OnSetHighlightBoxSave(bool isShow) {
    if (objBoxSaveHighlight && objBoxSaveHighlight->activeSelf() != isShow)
        objBoxSaveHighlight->SetActive(isShow);
}
