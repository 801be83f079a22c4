// The rescue offer of the game scene, and its dump fields.
#pragma once

namespace tl {
class Transform;
}
class AdsControl;
class PopupRescue;

PopupRescue* BuildRescuePopup(tl::Transform* parent, AdsControl* ads);
// rescuesUsed (this game's granted rescues), rescueCountdown (the number the offer
// shows, null while hidden) and rewardedAd (the stand-in video on screen, or null).
void RegisterRescueDumpFields();
