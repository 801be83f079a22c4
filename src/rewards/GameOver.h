// GameOver: the plain end screen of the older game layer, shown only when a game ends with no
// end-of-game handler: the score, the best score and a coin reward added to the coin balance.
#pragma once

#include <functional>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class Text;
}

class GameOver : public tl::Component {
  public:
    static constexpr int kCoinReward = 10;

    // Configuration.
    tl::Ref<tl::Text> txtScore;
    tl::Ref<tl::Text> txtBestScore;
    tl::Ref<tl::Text> txtCoinReward;
    std::function<void()> onReplay;  // starts a new game

    // "coinBalance".
    static int CoinBalance();

    void SetLevelScore(int score, int coinReward);
    void OnClick_Replay();
};
