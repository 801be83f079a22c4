// MenuAnim timing: constant-speed items, delays, turn-arounds, unscaled time.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "ui/MenuAnim.h"

using namespace tl;

namespace {

class MenuAnimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::timeScale = 1;
        SceneManager::Register("menu-anim-test", [] {});
        SceneManager::LoadScene("menu-anim-test");
        root = GameObject::Create("Popup");
        anim = root->AddComponent<MenuAnim>();
    }
    void TearDown() override { Time::timeScale = 1; }

    template <typename T>
    T* AddItem(Vector2 hide, Vector2 show, float showTime, float hideTime = 0) {
        GameObject* go = GameObject::Create("Item", root);
        T* item = go->AddComponent<T>();
        item->hideValue = hide;
        item->showValue = show;
        item->showTime = showTime;
        item->hideTime = hideTime;
        item->SetState(false);
        anim->items.push_back(item);
        return item;
    }

    Engine engine{1.0 / 60.0};
    GameObject* root = nullptr;
    MenuAnim* anim = nullptr;
};

// Frames until the item has arrived (the item updates once per frame at frame end).
int FramesUntil(Engine& engine, const std::function<bool()>& done, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return i;
        engine.Step();
    }
    return limit;
}

TEST_F(MenuAnimTest, MoveCoversDistanceAtConstantSpeedAndZeroTimeMeansOneSecond) {
    auto* half = AddItem<MenuAnimItemMove>({0, -600}, {0, 0}, 0.5f);
    auto* zero = AddItem<MenuAnimItemMove>({0, -600}, {0, 0}, 0.0f);
    engine.Step();
    anim->Run(true, 0);
    EXPECT_TRUE(anim->IsShow());
    EXPECT_TRUE(half->gameObject()->activeSelf());  // on at once, at its hide value
    // The first update runs inside Run: one frame's worth of travel.
    EXPECT_NEAR(half->transform()->anchoredPosition().y, -600 + 1200.0f / 60, 1e-3);
    engine.Run(14);
    EXPECT_NEAR(half->transform()->anchoredPosition().y, -600 + 15 * 20.0f, 1e-2);
    EXPECT_NEAR(zero->transform()->anchoredPosition().y, -600 + 15 * 10.0f, 1e-2);
    int more = FramesUntil(engine, [&] { return zero->IsRunComplete(); });
    EXPECT_NEAR(15 + more, 60, 1);
    EXPECT_EQ(half->transform()->anchoredPosition(), Vector2(0, 0));
}

TEST_F(MenuAnimTest, HideDuringShowTurnsAroundAtFullSpeedAndSwitchesOff) {
    auto* move = AddItem<MenuAnimItemMove>({0, -600}, {0, 0}, 1.0f, 0.5f);
    move->hideDelayTime = 0.1f;
    engine.Step();
    anim->Run(true, 0);
    engine.Run(29);  // 30 updates: half way
    EXPECT_NEAR(move->transform()->anchoredPosition().y, -300, 0.5);
    anim->Run(false, 0);
    EXPECT_FALSE(anim->IsShow());
    // The hide delay holds it in place for 0.1 s, then 1200 units/s back.
    engine.Run(5);
    EXPECT_NEAR(move->transform()->anchoredPosition().y, -300, 0.5);
    int frames = FramesUntil(engine, [&] { return !move->gameObject()->activeSelf(); });
    EXPECT_NEAR(frames, 1 + 15, 2);  // rest of the delay, then 300 units at 20 per frame
    EXPECT_EQ(move->transform()->anchoredPosition(), Vector2(0, -600));
}

TEST_F(MenuAnimTest, LeadDelayKeepsItemsOnButStillAndActiveItemsCountAfterIt) {
    auto* scale = AddItem<MenuAnimItemScale>({0, 0}, {1, 1}, 0.25f);
    GameObject* flagGo = GameObject::Create("Flag", root);
    auto* flag = flagGo->AddComponent<MenuAnimItemActive>();
    flag->showDelayTime = 0.2f;
    flag->SetState(false);
    anim->items.push_back(flag);
    engine.Step();
    anim->Run(true, 0.5f);
    EXPECT_TRUE(scale->gameObject()->activeSelf());
    engine.Run(25);
    EXPECT_EQ(scale->transform()->localScale(), Vector3(0, 0, 1));
    EXPECT_FALSE(flagGo->activeSelf());
    int frames = FramesUntil(engine, [&] { return flagGo->activeSelf(); });
    // The lead delay ends about 0.5 s in; the flag then waits its own 0.2 s.
    EXPECT_NEAR(25 + frames, 30 + 12, 2);
    // The scale item started with the lead delay's end and needs 0.25 s in all.
    EXPECT_LT(scale->transform()->localScale().x, 1.0f);
    engine.Run(5);
    EXPECT_EQ(scale->transform()->localScale(), Vector3(1, 1, 1));
}

TEST_F(MenuAnimTest, EqualValuesAndEmptyItemsCompleteAtOnce) {
    auto* still = AddItem<MenuAnimItemSize>({50, 50}, {50, 50}, 1.0f);
    anim->Run(true, 0);
    EXPECT_TRUE(still->IsRunComplete());
    anim->Run(false, 0);
    engine.Run(3);
    EXPECT_TRUE(still->gameObject()->activeSelf());  // speed 0: a hide leaves it on
    anim->items.clear();
    anim->Run(true, 0);
    EXPECT_TRUE(anim->IsShow());
}

TEST_F(MenuAnimTest, UnscaledTimeRunsWhileTimeScaleIsZero) {
    auto* move = AddItem<MenuAnimItemMove>({0, -100}, {0, 0}, 0.5f);
    engine.Step();
    Time::timeScale = 0;
    anim->Run(true, 0);
    engine.Run(60);
    EXPECT_LT(move->transform()->anchoredPosition().y, -90);  // stands still on game time
    anim->unScaleTime = true;
    anim->Run(true, 0);
    engine.Run(40);
    EXPECT_EQ(move->transform()->anchoredPosition(), Vector2(0, 0));
}

}  // namespace
