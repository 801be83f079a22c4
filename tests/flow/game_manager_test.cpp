// The game manager's start-up, replay cycle and scene reload, and the loading screen label.
#include <gtest/gtest.h>

#include "../support/FreshStore.h"
#include "flow/FlowKeys.h"
#include "flow/GameManager.h"
#include "flow/PopupLoadScene.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdsControl.h"

using namespace tl;

namespace {

// Counts what the manager asks of its surroundings while the engine steps through simulated time.
// SetUp registers a stub controller template and a scene whose callbacks only bump these counters,
// then loads that scene; the manager builds its first controller on the first step, so most tests
// begin with one. The counters are shared by all tests and are zeroed before the load, which
// itself counts as scene build 1.
int gBuilt = 0;
int gWired = 0;
int gPooled = 0;
int gSceneBuilds = 0;

PopupLoadScene* MakeLoading(Transform* parent) {
    GameObject* go = GameObject::Create("PopupLoadScene", parent);
    auto* pop = go->AddComponent<PopupLoadScene>();
    GameObject* panel = GameObject::Create("Panel", go);
    pop->panelMenu = panel;
    pop->imgProccess = GameObject::Create("Bar", panel)->AddComponent<Image>();
    pop->txtProccess = GameObject::Create("Label", panel)->AddComponent<Text>();
    // The bar fills in one second, so the tests' waits read directly as fractions of it.
    pop->timeAutoRun = 1.0f;
    return pop;
}

void BuildScene() {
    ++gSceneBuilds;
    BuildScope scope;
    GameObject* root = GameObject::Create("GameManager");
    auto* gm = root->AddComponent<GameManager>();
    gm->adsControl = root->AddComponent<AdsControl>();
    gm->popupLoadScene = MakeLoading(nullptr);
    gm->wireGamePlay = [](GameObject*) { ++gWired; };
    gm->returnBoardToPool = [](GameObject*) { ++gPooled; };
}

class GameManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(store.Open(), PrefStore::OpenStatus::Opened);
        gBuilt = gWired = gPooled = gSceneBuilds = 0;
        GameManager::reloadCount = 0;
        Resources::RegisterTemplate(GameManager::kGamePlayTemplate, [](Transform* parent) {
            ++gBuilt;
            return GameObject::Create("Template", parent);
        });
        SceneManager::Register("gm-test", BuildScene);
        SceneManager::LoadScene("gm-test");
    }
    // Looked up afresh on each call, since a scene reload replaces the manager and an older
    // pointer would dangle.
    GameManager* Manager() { return FindObjectOfType<GameManager>(); }
    // A destroyed controller stays in the scene until its frame ends, so pending ones are skipped.
    // The template names its object "Template"; the count relies on the manager renaming it.
    int Controllers() {
        int n = 0;
        ForEachObject([&](GameObject* go) {
            if (go->name == "GamePlay" && !go->IsDestroyPending()) ++n;
        });
        return n;
    }

    FreshStore store;
    Engine engine{1.0 / 60.0};
};

TEST_F(GameManagerTest, FirstFrameCreatesOneWiredControllerAndRequestsTheBanner) {
    EXPECT_EQ(gBuilt, 0);
    engine.Step();
    GameManager* gm = Manager();
    ASSERT_TRUE(gm);
    EXPECT_EQ(gBuilt, 1);
    EXPECT_EQ(gWired, 1);
    EXPECT_EQ(Controllers(), 1);
    EXPECT_EQ(gm->numberLevel, gm->NumberLevel - 1);
    ASSERT_TRUE(gm->currentGamePlay);
    EXPECT_EQ(gm->currentGamePlay->transform()->parent(), gm->transform());
    EXPECT_EQ(gm->currentGamePlay->transform()->sizeDelta(), Vector2(0, 0));
    EXPECT_EQ(Application::targetFrameRate, 60);
    EXPECT_EQ(gm->adsControl->requests(), std::vector<std::string>{"banner:GameManager_Init"});
}

TEST_F(GameManagerTest, LoadingBarFillsThenAdsThenHidesTwoSecondsLater) {
    engine.Step();
    GameManager* gm = Manager();
    PopupLoadScene* load = gm->popupLoadScene.get();
    EXPECT_TRUE(load->IsShow());
    int done = 0;
    int id = PopupLoadScene::LoadingDone.AddListener([&] { ++done; });
    engine.RunFor(0.5);
    EXPECT_NEAR(load->Proccess(), 0.5f, 0.03f);
    EXPECT_EQ(load->txtProccess->text(), PopupLoadScene::FormatPercent(load->Proccess(), 0));
    engine.RunFor(0.6);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(load->txtProccess->text(), "100 %") << "a full bar says so";
    EXPECT_TRUE(gm->adsControl->isShowFirstAOA);
    EXPECT_EQ(gm->adsControl->requests().size(), 3u);  // banner, app-open, banner again
    EXPECT_TRUE(load->IsShow());
    // The bar was full at about 1.0 s, so hiding is due near 3.0 s; the clock goes from 1.1 s to
    // 3.15 s here.
    engine.RunFor(2.05);
    EXPECT_FALSE(load->IsShow());
    PopupLoadScene::LoadingDone.RemoveListener(id);
}

// The manager drops its reference at once, and the old object dies with the frame. One step plus
// 0.45 s is about 0.47 s, short of the 0.5 s delay; another 0.1 s passes it.
TEST_F(GameManagerTest, ReplayDestroysFirstThenBuildsAfterTheDelay) {
    engine.Step();
    GameManager* gm = Manager();
    Ref<GameObject> old = gm->currentGamePlay;
    gm->Replay(0.5f);
    EXPECT_FALSE(gm->currentGamePlay);
    engine.Step();
    EXPECT_FALSE(old);  // gone at the end of that frame
    engine.RunFor(0.45);
    EXPECT_EQ(gBuilt, 1);
    engine.RunFor(0.1);
    EXPECT_EQ(gBuilt, 2);
    EXPECT_EQ(Controllers(), 1);
}

// The first controller leaves numberLevel at NumberLevel - 1 and four replays bring it to 0,
// building controllers 2 to 5. Only then does destroying the controller return the board to the
// pool, and the next replay reloads the scene instead of building in place. The new manager starts
// its count afresh and makes controller 6.
TEST_F(GameManagerTest, FifthReplayReloadsTheSceneBehindTheLoadingScreen) {
    engine.Step();
    for (int game = 1; game <= 4; ++game) {
        SCOPED_TRACE(game);
        Manager()->Replay(0.5f);
        engine.RunFor(0.6);
        EXPECT_EQ(gBuilt, game + 1);
        EXPECT_EQ(gSceneBuilds, 1);
    }
    EXPECT_EQ(Manager()->numberLevel, 0);
    Manager()->DestroyCurrentGamePlay();
    EXPECT_EQ(gPooled, 1);
    Manager()->Replay(0.5f);
    engine.RunFor(0.55);
    EXPECT_EQ(GameManager::reloadCount, 1);
    EXPECT_TRUE(Manager()->popupLoadScene->IsShow());
    engine.RunFor(1.0);
    EXPECT_EQ(gSceneBuilds, 2);
    engine.Step();
    EXPECT_EQ(Manager()->numberLevel, Manager()->NumberLevel - 1);
    EXPECT_EQ(gBuilt, 6);
}

// 12.5 is an exact tie and goes to the even 12. The float nearest 0.12345 lies slightly above it,
// so 12.35 is no tie. Trailing zeros are dropped even when two decimals are asked for.
TEST(PopupLoadSceneLabel, RoundsHalfToEven) {
    EXPECT_EQ(PopupLoadScene::FormatPercent(1.0f, 2), "100 %");
    EXPECT_EQ(PopupLoadScene::FormatPercent(0.0f, 2), "0 %");
    EXPECT_EQ(PopupLoadScene::FormatPercent(0.125f, 0), "12 %");
    EXPECT_EQ(PopupLoadScene::FormatPercent(0.135f, 0), "14 %");
    EXPECT_EQ(PopupLoadScene::FormatPercent(0.5f, 2), "50 %");
    EXPECT_EQ(PopupLoadScene::FormatPercent(0.12345f, 2), "12.35 %");
}

TEST_F(GameManagerTest, FinishedTutorialMarksTheSavedTrayForRestore) {
    PlayerPrefs::SetInt(KEY_IS_SHOW_HELP_NEW, 1);
    // SetUp loaded the scene before the key was set, so it is loaded again; the mark is there
    // without an engine step.
    SceneManager::LoadScene("gm-test");
    EXPECT_EQ(PlayerPrefs::GetInt(KEY_IS_START, 0), 1);
}

}  // namespace
