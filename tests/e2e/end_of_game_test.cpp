// The end of a game through the real "Game" scene: a new best plays the celebration,
// confirming opens the end-game card with score and best, replay builds a new game.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/FreshStore.h"
#include "flow/GameManager.h"
#include "foundations/PrefKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/device/Paths.h"
#include "platform/store/PlayerPrefs.h"
#include "rewards/BestScore.h"
#include "rewards/PopupEndGame.h"
#include "rewards/PopupLeaderboardFake.h"
#include "scenes/game/GameScene.h"
#include "ui/NumberFont.h"

using namespace tl;

namespace {

// Starts the real game scene on a fresh store and hands a final score straight to
// popLeaderboardFake, so no board has to be played out. A score above the stored best passes
// through the celebration popup and its OK button to the card, while an equal score reaches the
// card directly. The animations advance only when the engine is stepped, so each check depends on
// the waits before it.
class EndOfGameTest : public ::testing::Test {
  protected:
    FreshStore store;  // before the engine: objects write the store on their way out
    void SetUp() override {
        ASSERT_EQ(store.Open(), PrefStore::OpenStatus::Opened);
        PlayerPrefs::SetInt(PrefKeys::KEY_IS_SHOW_HELP_NEW, 1);  // a game after the tutorial
        RegisterGameScene();
        SceneManager::LoadScene("Game");
        engine.Step();
    }
    Engine engine{1.0 / 60.0};
};

TEST_F(EndOfGameTest, NewBestCelebratesThenTheCardShowsScoreAndBest) {
    GameManager* gm = FindObjectOfType<GameManager>();
    auto* fake = FindObjectOfType<PopupLeaderboardFake>(true);
    auto* card = FindObjectOfType<PopupEndGame>(true);
    ASSERT_TRUE(gm && fake && card);
    gm->popLeaderboardFake(120);
    EXPECT_EQ(BestScoreOfCurrentMode(), 120);  // written before any animation
    EXPECT_TRUE(fake->isCelebrating());
    engine.RunFor(0.5);
    EXPECT_EQ(fake->effectVuongMien->localScale(), PopupLeaderboardFake::kCrownScale);
    EXPECT_FALSE(fake->IsShow());
    // 0.5 + 1.85 = 2.35 s after the score the ranking is up; the next 2.5 s let its rows finish
    // moving before they are read.
    engine.RunFor(1.85);
    EXPECT_TRUE(fake->IsShow());
    engine.RunFor(2.5);
    int rank = fake->playerYou->rank();
    EXPECT_GE(rank, 300);
    EXPECT_LE(rank, 499);
    // Walks from the last guest to the first, each strictly below the one before, starting under
    // the player's 120, so a tie fails too.
    int above = 120;
    for (int i = static_cast<int>(fake->playerGuests.size()) - 1; i >= 0; --i) {
        PlayerGuest* g = fake->playerGuests[i].get();
        EXPECT_LT(g->score(), above);
        EXPECT_GE(g->score(), 1);
        above = g->score();
        EXPECT_EQ(g->transform()->anchoredPosition(), g->endPoint);
    }
    fake->OnClickOk();
    EXPECT_FALSE(fake->IsShow());
    engine.RunFor(1.0);
    EXPECT_TRUE(card->IsShow());
    EXPECT_EQ(card->txtScore->Number(), 120);
    EXPECT_EQ(card->txtBestScore->Number(), 120);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel", 0), 1);
    // Read before the replay, which lowers it by one; the same manager object is read again
    // afterwards.
    int before = gm->numberLevel;
    card->OnClick_Replay();
    EXPECT_FALSE(card->IsShow());
    engine.RunFor(0.6);
    EXPECT_EQ(gm->numberLevel, before - 1);
}

TEST_F(EndOfGameTest, ScoreEqualToBestGoesStraightToTheCard) {
    // Best and score are both 50: only a strictly higher score celebrates.
    SetBestScoreOfCurrentMode(50);
    auto* fake = FindObjectOfType<PopupLeaderboardFake>(true);
    auto* card = FindObjectOfType<PopupEndGame>(true);
    FindObjectOfType<GameManager>()->popLeaderboardFake(50);
    EXPECT_FALSE(fake->isCelebrating());
    engine.RunFor(1.0);
    EXPECT_TRUE(card->IsShow());
    EXPECT_EQ(BestScoreOfCurrentMode(), 50);
}

}  // namespace
