// The rescue offer of the game scene.
#pragma once

namespace tl {
class Transform;
}
class AdsControl;
class PopupRescue;

PopupRescue* BuildRescuePopup(tl::Transform* parent, AdsControl* ads);
