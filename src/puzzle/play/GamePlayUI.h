// The game-play object's bar: the short failure notice and the events the game manager
// connects (pause, rescue offer). The pause button itself comes with the pause popup.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "puzzle/play/GameController.h"

namespace tl {
class Text;
}

class GamePlayUI : public tl::Component {
  public:
    static GamePlayUI* Instance();

    tl::Ref<tl::GameObject> alertWindow;
    tl::Ref<tl::Text> txtAlertText;
    GameOverReason currentGameOverReson = GameOverReason::OUT_OF_MOVES;
    tl::Event<> OnShowPause;
    tl::Event<> OnRescueGame;

    void OnPauseButtonPressed();
    void ShowAlert();
    void CloseAlert();
    // The failure notice, then the rescue offer when isRescue, else the end of the game.
    tl::Routine ShowRescueScreen(GameOverReason reason, bool isRescue);
    void ShowRescue(GameOverReason reason, bool isRescue);

    // The text tag of each reason's notice.
    static const char* ReasonTag(GameOverReason reason);
};
