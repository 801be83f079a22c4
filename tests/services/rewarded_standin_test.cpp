// The stand-in rewarded video: one callback per request, true only when watched to
// the end, on real time.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "services/RewardedStandIn.h"

using namespace tl;

namespace {

class RewardedStandInTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::timeScale = 1;
        SceneManager::Register("standin-test", [] {});
        SceneManager::LoadScene("standin-test");
        engine.Step();
    }
    void TearDown() override { Time::timeScale = 1; }

    // Starts a video whose answers land in `answers`.
    RewardedStandIn* Start(float seconds = RewardedStandIn::kWatchSeconds) {
        return RewardedStandIn::Show(
            "Test", [this](bool ok) { answers.push_back(ok); }, seconds);
    }

    Engine engine{1.0 / 60.0};
    std::vector<bool> answers;
};

TEST_F(RewardedStandInTest, WatchedToTheEndEarnsOnceAndGoes) {
    RewardedStandIn* ad = Start();
    Ref<RewardedStandIn> ref(ad);
    EXPECT_EQ(ad->ShownSeconds(), 5);
    EXPECT_EQ(RewardedStandIn::Current(), ad);
    engine.RunFor(1.0);
    EXPECT_EQ(ad->ShownSeconds(), 4);
    // The close button after the end must not answer a second time.
    engine.RunFor(4.1);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_FALSE(ref);  // destroyed at the end of its last frame
    EXPECT_EQ(RewardedStandIn::Current(), nullptr);
    engine.RunFor(1.0);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(RewardedStandInTest, EveryEarlyEndAnswersFalseExactlyOnce) {
    // Closed, replaced by a newer request, torn down with its object: each is one "no".
    RewardedStandIn* closed = Start();
    engine.RunFor(2.0);
    closed->Close();
    closed->Close();
    EXPECT_EQ(answers, std::vector<bool>{false});

    answers.clear();
    Start();
    RewardedStandIn* second = Start();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(RewardedStandIn::Current(), second);

    answers.clear();
    DestroyImmediate(second->gameObject());
    EXPECT_EQ(answers, std::vector<bool>{false});
    engine.RunFor(6.0);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(RewardedStandInTest, CountsOnRealTimeWhileGameTimeStands) {
    Time::timeScale = 0;
    Start(2.0f);
    engine.RunFor(2.1);
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(RewardedStandInTest, TheCallbackMayAskForTheNextVideo) {
    int calls = 0;
    RewardedStandIn::Show(
        "First",
        [&](bool) {
            ++calls;
            RewardedStandIn::Show(
                "Second", [&](bool) { ++calls; }, 1.0f);
        },
        0.5f);
    engine.RunFor(0.6);
    EXPECT_EQ(calls, 1);
    ASSERT_NE(RewardedStandIn::Current(), nullptr);
    EXPECT_EQ(RewardedStandIn::Current()->where(), "Second");
    engine.RunFor(1.1);
    EXPECT_EQ(calls, 2);
}

}  // namespace
