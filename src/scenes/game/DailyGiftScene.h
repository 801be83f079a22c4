// The daily gift's screens: the seven-day calendar with its claim buttons, the claim
// confirmation, and the date watcher; their layout, art and each day's gift.
#pragma once

namespace tl {
class Transform;
}
class AdsControl;
class PopupDailyGift;
class PopupEndGame;

// Under the popup canvas, hidden until shown; the date watcher is a scene root of its own.
PopupDailyGift* BuildDailyGift(tl::Transform* parent, AdsControl* ads, PopupEndGame* endGame);
