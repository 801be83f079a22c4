// The pause popup, the continue popup and the pause button of the game screen: their
// layout and art, and the dump field that tests read them through.
#pragma once

namespace tl {
class Transform;
}
class AdsControl;
class GameManager;
class GamePlay;
class GamePlayUI;
class PopupContinue;
class PopupPause;

// Under the popup canvas; hidden until shown.
PopupContinue* BuildContinuePopup(tl::Transform* parent, GameManager* gm);
PopupPause* BuildPausePopup(tl::Transform* parent, GameManager* gm, AdsControl* ads,
                            PopupContinue* popupContinue);
// The pause button at the top left of the game-play object, pressing into
// ui->OnPauseButtonPressed, with the music-news badge of the controller on it.
void BuildPauseButton(tl::Transform* parent, GamePlayUI* ui, GamePlay* play);
