// TogglePopupMusic: one track row of the music chooser: its check box (the track is in
// the playlist) and its preview button. The row's ID is its index among its siblings,
// the same as its track's index in BackgroundMusic::lstBgClip.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class Image;
class Toggle;
}  // namespace tl

class TogglePopupMusic : public tl::Component {
  public:
    // Configuration.
    tl::Ref<tl::Toggle> toggle;
    tl::Ref<tl::Image> imgClick;  // the preview button's face
    tl::Ref<tl::Image> imgItem;
    tl::Ref<tl::Image> imgBgToggle;

    bool IsClickPlay = false;  // this row is being previewed

    int ID() const;
    // The stored "isToggleIsOn" + ID; until one is stored, the box as placed.
    bool IsToggleIsOn() const;
    void SetIsToggleIsOn(bool value);
};
