// The end of a game in the game scene: the end-game card and the new-best celebration.
#pragma once

namespace tl {
class Transform;
}
class AdsControl;
class GameManager;
class PopupEndGame;
class PopupLeaderboardFake;

PopupEndGame* BuildEndGame(tl::Transform* parent, GameManager* gm, AdsControl* ads);
PopupLeaderboardFake* BuildCelebration(tl::Transform* parent, PopupEndGame* endGame);
