/*
 * Keeps a row's tick in the preference store under a key built from its sibling index, so
 * reordering the rows would hand stored ticks to other rows.
 */
#include "flow/TogglePopupMusic.h"

#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/ui/Toggle.h"

int TogglePopupMusic::ID() const {
    return transform()->GetSiblingIndex();
}

bool TogglePopupMusic::IsToggleIsOn() const {
    // A row without a box defaults to unticked.
    const bool placed = toggle ? toggle->isOn() : false;
    return ZorbPlayerPrefs::GetBool(PrefKeys::IsToggleIsOn(ID()), placed);
}

void TogglePopupMusic::SetIsToggleIsOn(bool value) {
    ZorbPlayerPrefs::SetBool(PrefKeys::IsToggleIsOn(ID()), value);
}
