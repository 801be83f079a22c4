// Rescue through the real "Game" scene: a failure shows the notice, then the offer
// with its countdown; a watched video clears the middle band and play goes on; a
// second failure in the same game ends it.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/FreshStore.h"
#include "foundations/PrefKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/device/Paths.h"
#include "platform/store/PlayerPrefs.h"
#include "puzzle/board/Block.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/play/GamePlayUI.h"
#include "puzzle/play/ScoreManager.h"
#include "puzzle/rescue/PopupRescue.h"
#include "puzzle/tray/BlockShapeSpawner.h"
#include "puzzle/tray/ShapeInfo.h"
#include "puzzle/tray/ShapeLooks.h"
#include "rewards/PopupEndGame.h"
#include "rewards/PopupLeaderboardFake.h"
#include "scenes/game/GameScene.h"
#include "services/RewardedStandIn.h"

using namespace tl;

namespace {

constexpr int kFiller = 9;  // the 2 x 2 square's look

class RescueTest : public ::testing::Test {
  protected:
    FreshStore store;  // before the engine: objects write the store on their way out
    void SetUp() override {
        ASSERT_EQ(store.Open(), PrefStore::OpenStatus::Opened);
        // A finished tutorial, and a bag without the single block: nothing fits a checkerboard.
        PlayerPrefs::SetInt(std::string(PrefKeys::KEY_IS_SHOW_HELP_NEW), 1);
        PlayerPrefs::SetInt(std::string(PrefKeys::KEY_BLOCK_SPAWNER), 1);
        RegisterGameScene();
        SceneManager::LoadScene("Game");
        engine.Step();
        engine.RunFor(2.5);  // the start routine deals the tray
        play = FindObjectOfType<GamePlay>();
        rescue = FindObjectOfType<PopupRescue>(true);
        ASSERT_TRUE(play && rescue);
        ASSERT_TRUE(play->spawner);
    }

    // Fills every other cell (where empty) and runs the fit check: the tray is stuck.
    void Fail() {
        const ShapeLook* look = ShapeLooks::Find(kFiller);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (Block* b = play->GetBlockGrid(r, c); b && (r + c) % 2 == 0 && !b->isFilled)
                    b->SetBlockImage(look ? look->sprite : nullptr, kFiller, Color::white());
        play->spawner->CheckOnBoardShapeStatus();
    }
    bool Filled(int r, int c) const { return play->GetBlockGrid(r, c)->isFilled; }
    bool AlertShown() const {
        GamePlayUI* ui = play->GetComponent<GamePlayUI>();
        return ui && ui->alertWindow && ui->alertWindow->activeSelf();
    }
    bool GameEnded() const {
        auto* card = FindObjectOfType<PopupEndGame>(true);
        auto* fake = FindObjectOfType<PopupLeaderboardFake>(true);
        return (card && card->IsShow()) || (fake && (fake->IsShow() || fake->isCelebrating()));
    }
    // From the failure: 0.5 s, the notice for 1.5 s, then the offer.
    void ToTheOffer() {
        Fail();
        ASSERT_TRUE(play->isFailGame);
        EXPECT_FALSE(AlertShown());
        engine.RunFor(0.6);
        EXPECT_TRUE(AlertShown());
        EXPECT_FALSE(rescue->IsShow());
        engine.RunFor(1.5);
        EXPECT_FALSE(AlertShown());
        ASSERT_TRUE(rescue->IsShow());
    }

    Engine engine{1.0 / 60.0};
    GamePlay* play = nullptr;
    PopupRescue* rescue = nullptr;
};

TEST_F(RescueTest, AWatchedVideoClearsTheMiddleAndASecondFailureEndsTheGame) {
    int score = play->scoreManager->Score();
    ToTheOffer();
    // The countdown: hidden for half a second, then 5; the close button from 2 s left.
    EXPECT_EQ(rescue->ShownTime(), -1);
    engine.RunFor(0.55);
    EXPECT_EQ(rescue->ShownTime(), 5);
    EXPECT_FALSE(rescue->btnClose->activeSelf());
    engine.RunFor(2.8);  // 2.2 s left
    EXPECT_EQ(rescue->ShownTime(), 3);
    EXPECT_FALSE(rescue->btnClose->activeSelf());
    engine.RunFor(0.3);
    EXPECT_TRUE(rescue->btnClose->activeSelf());
    EXPECT_EQ(rescue->ShownTime(), 2);

    // The video holds the countdown until it has been watched.
    rescue->OnClick_Rescue();
    ASSERT_NE(RewardedStandIn::Current(), nullptr);
    EXPECT_EQ(RewardedStandIn::Current()->where(), "Rescue");
    engine.RunFor(RewardedStandIn::kWatchSeconds - 0.5);
    EXPECT_TRUE(rescue->IsShow());
    EXPECT_EQ(rescue->ShownTime(), 2);
    engine.RunFor(0.6);
    EXPECT_EQ(RewardedStandIn::Current(), nullptr);
    EXPECT_FALSE(rescue->IsShow());
    EXPECT_FALSE(play->isFailGame);
    EXPECT_EQ(play->TotalRescueDone, 1);

    // A second later the band of rows and columns 2 to 5 clears; nothing scores.
    engine.RunFor(1.0 + 0.2 + 0.6);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            bool band = (r >= 2 && r <= 5) || (c >= 2 && c <= 5);
            EXPECT_EQ(Filled(r, c), !band && (r + c) % 2 == 0) << r << "," << c;
        }
    EXPECT_EQ(play->scoreManager->Score(), score);
    engine.RunFor(1.0);
    bool usable = false;
    for (auto& slot : play->spawner->ShapeContainers)
        if (ShapeInfo* s = BlockShapeSpawner::ShapeIn(slot)) usable = usable || s->IsCanAction();
    EXPECT_TRUE(usable);  // play goes on

    // The limit is one rescue a game: the next failure shows the notice and ends.
    Fail();
    ASSERT_TRUE(play->isFailGame);
    engine.RunFor(0.6);
    EXPECT_TRUE(AlertShown());
    engine.RunFor(1.5);
    EXPECT_FALSE(rescue->IsShow());
    engine.RunFor(1.0);
    EXPECT_TRUE(GameEnded());
}

TEST_F(RescueTest, AVideoClosedEarlyLetsTheCountdownRunOutAndEndTheGame) {
    ToTheOffer();
    engine.RunFor(0.55 + 1.0);  // 4 s left
    rescue->OnClick_Rescue();
    engine.RunFor(1.0);
    ASSERT_NE(RewardedStandIn::Current(), nullptr);
    RewardedStandIn::Current()->Close();
    EXPECT_TRUE(rescue->IsShow());
    EXPECT_EQ(rescue->ShownTime(), 4);
    engine.RunFor(3.0);
    EXPECT_TRUE(rescue->IsShow());
    EXPECT_FALSE(GameEnded());
    EXPECT_EQ(play->TotalRescueDone, 0);
    engine.RunFor(1.2 + 0.5);  // to 0, then half a second: the end destroys the game
    EXPECT_FALSE(rescue->IsShow());
    engine.RunFor(1.0);
    EXPECT_TRUE(GameEnded());
}

TEST_F(RescueTest, TheCloseButtonDeclinesAtOnce) {
    ToTheOffer();
    engine.RunFor(0.55 + 3.1);
    ASSERT_TRUE(rescue->btnClose->activeSelf());
    rescue->OnClick_Close();
    EXPECT_FALSE(rescue->IsShow());
    rescue->OnClick_Rescue();  // too late: the offer is closed
    EXPECT_EQ(RewardedStandIn::Current(), nullptr);
    engine.RunFor(1.0);
    EXPECT_TRUE(GameEnded());
}

}  // namespace
