// The game screen never goes blank between games: when a game's controller goes (the end-game
// popup, a replay, a scene reload) a still copy of its screen stays in its place until the next
// game has built its board, and a new game shows only once its board is there.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class GameManager;
class GamePlay;

// On the game manager's object.
class GameBackdropKeeper : public tl::Component {
  public:
    tl::Ref<GameManager> gameManager;

    // Leaves a still copy of this game's screen (once per game); call before its cells leave.
    void Leave(tl::GameObject* gamePlay);
    void LateUpdate() override;

  private:
    tl::Ref<tl::GameObject> watched_, copied_;
};

// On the copy: goes once the next game shows its board.
class GameBackdrop : public tl::Component {
  public:
    tl::Ref<GameManager> gameManager;
    void LateUpdate() override;
};

// On a game-play root with a CanvasGroup at alpha 0: shows it once its board is built (or
// after a few frames whatever happens, so a game is never left unseen).
class ShowWhenBoardBuilt : public tl::Component {
  public:
    static constexpr int kMaxFrames = 30;
    void LateUpdate() override;

  private:
    int frames_ = 0;
};

// True once the game on this root has laid out its cells.
bool BoardBuilt(const tl::GameObject* gamePlay);
