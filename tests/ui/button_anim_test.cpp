// Button animations: the beat's and the wobble's order of targets and pauses, the slide's
// loop, real versus game time, and the rotation test that takes a full turn as no turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "ui/ButtonAnim.h"

using namespace tl;

namespace {

class ButtonAnimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::timeScale = 1;
        SceneManager::Register("button-anim-test", [] {});
        SceneManager::LoadScene("button-anim-test");
        go = GameObject::Create("Button");
    }
    void TearDown() override { Time::timeScale = 1; }

    // The value read after each of `frames` frames.
    template <typename F>
    std::vector<float> Track(int frames, F read) {
        std::vector<float> v;
        for (int i = 0; i < frames; ++i) {
            engine.Step();
            v.push_back(read());
        }
        return v;
    }

    Engine engine{1.0 / 60.0};
    GameObject* go = nullptr;
};

// The turning points of a series (where it changes direction or starts/stops moving), in order,
// with the frame each was reached at.
struct Turn {
    int frame;
    float value;
};
std::vector<Turn> Turns(const std::vector<float>& v) {
    std::vector<Turn> out;
    int lastDir = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        float d = v[i] - v[i - 1];
        int dir = std::abs(d) < 1e-6f ? 0 : (d > 0 ? 1 : -1);
        if (dir != lastDir && lastDir != 0) out.push_back({static_cast<int>(i - 1), v[i - 1]});
        lastDir = dir;
    }
    return out;
}

TEST_F(ButtonAnimTest, HeartBeatRestsTwiceBeforeTheFirstBeatThenOncePerBeat) {
    // partScale [1.2], a fixed 1 s pause, 1 scale unit a second.
    auto* beat = go->AddComponent<ButtonHeartBeat>();
    beat->partScale = {1.2f};
    beat->timing.isDelay = true;
    beat->timing.minDelay = 1;
    beat->timing.minVelocity = 1;
    beat->OnValidate();
    std::vector<float> s = Track(60 * 6, [&] { return go->transform()->localScale().x; });
    std::vector<Turn> turns = Turns(s);
    ASSERT_GE(turns.size(), 4u);
    // The first growth starts after both pauses (2 s). The scale moves along the straight line
    // from (1, 1, 1) to (1.2, 1.2, 1): 0.2 x sqrt 2 at 1 a second, 17 frames; the shrink as long.
    constexpr int kLeg = 17;
    int firstMove = 0;
    while (s[firstMove] == 1.0f)
        ++firstMove;
    EXPECT_NEAR(firstMove, 121, 2);
    EXPECT_FLOAT_EQ(turns[0].value, 1.2f);
    EXPECT_NEAR(turns[0].frame - firstMove, kLeg - 1, 1);
    EXPECT_FLOAT_EQ(turns[1].value, 1.0f);
    EXPECT_NEAR(turns[1].frame - turns[0].frame, kLeg, 1);
    // The next beat follows one pause of 1 s (and the frame spent at the start scale).
    EXPECT_NEAR(turns[2].frame - turns[1].frame, kLeg + 60 + 2, 2);
    EXPECT_FLOAT_EQ(turns[2].value, 1.2f);
    EXPECT_FLOAT_EQ(go->transform()->localScale().z, 1.0f);
}

TEST_F(ButtonAnimTest, HeartBeatRunsItsScalesInOrderAndAnEmptyListStandsStill) {
    struct Case {
        std::vector<float> scales;
        std::vector<float> extremes;  // the scales turned at, in order, over one beat and a half
    };
    const Case cases[] = {
        {{1.2f, 0.9f}, {1.2f, 0.9f, 1.0f, 1.2f}},
        {{0.8f}, {0.8f, 1.0f, 0.8f}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SceneManager::LoadScene("button-anim-test");
        GameObject* b = GameObject::Create("Beat");
        auto* beat = b->AddComponent<ButtonHeartBeat>();
        beat->partScale = c.scales;
        beat->timing.isDelay = true;
        beat->timing.minDelay = 0.25f;
        beat->timing.minVelocity = 2;
        beat->OnValidate();
        std::vector<float> s = Track(60 * 2, [&] { return b->transform()->localScale().x; });
        std::vector<float> got;
        for (const Turn& t : Turns(s))
            if (got.size() < c.extremes.size()) got.push_back(t.value);
        ASSERT_EQ(got.size(), c.extremes.size()) << c.scales.size() << " scales";
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.extremes[i], 1e-5) << i;
        if (c.scales.empty()) {
            EXPECT_EQ(s.back(), 1.0f);
        }
    }
}

TEST_F(ButtonAnimTest, VibrateSwingsBothWaysTwiceReturnsAndRests) {
    auto* wobble = go->AddComponent<ButtonVibrate>();  // angle 10
    wobble->timing.minDelay = 0.5f;
    wobble->timing.minVelocity = 200;
    wobble->OnValidate();
    std::vector<float> r = Track(60 * 3, [&] { return go->transform()->localRotation(); });
    std::vector<Turn> turns = Turns(r);
    ASSERT_GE(turns.size(), 6u);
    const float expected[] = {10, -10, 10, -10, 0, 10};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(turns[i].value, expected[i], 1e-4) << i;
    // Back at rest, then a pause of 0.5 s (and the frame at the start) before the next swing.
    EXPECT_NEAR(turns[5].frame - turns[4].frame, 3 + 30 + 2, 2);
}

TEST_F(ButtonAnimTest, ARotationAndItsFullTurnCountAsReached) {
    struct Case {
        float current, target;
        bool reached;
    };
    const Case cases[] = {
        {0, 0, true},     {-10, 350, true}, {350, -10, true},  {365, 5, true},   {10, -10, false},
        {0, 0.05f, true}, {0, 0.2f, false}, {180, -180, true}, {90, 270, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonVibrate::Reached(c.current, c.target), c.reached) << c.current << " -> " << c.target;
    // The way there is the short one, and a step in reach lands on the target itself.
    EXPECT_FLOAT_EQ(ButtonVibrate::RotateTowards(350, 5, 5), 355);
    EXPECT_FLOAT_EQ(ButtonVibrate::RotateTowards(5, 350, 5), 0);
    EXPECT_FLOAT_EQ(ButtonVibrate::RotateTowards(-10, 350, 1), 350);
}

TEST_F(ButtonAnimTest, VibrateFromATurnedStartCompletesItsCycle) {
    // Swings around 355 degrees cross 360: each target is still met and the cycle ends at rest.
    go->transform()->SetLocalRotation(355);
    auto* wobble = go->AddComponent<ButtonVibrate>();
    wobble->timing.minDelay = 0.5f;
    wobble->timing.minVelocity = 300;
    wobble->OnValidate();
    std::vector<float> r = Track(60 * 1 + 30, [&] { return go->transform()->localRotation(); });
    EXPECT_NEAR(*std::max_element(r.begin(), r.end()), 365, 1e-3);
    EXPECT_NEAR(*std::min_element(r.begin(), r.end()), 345, 1e-3);
    EXPECT_EQ(wobble->partIndex, 0) << "the next cycle is waiting";
    EXPECT_NEAR(r.back(), 355, 1e-4);
}

TEST_F(ButtonAnimTest, RepeatSlidesToTheEndJumpsBackAndRests) {
    struct Case {
        Vector2 from, to;
        float velocity, rest;
        float startX;    // where it stands after the first frame
        int loopFrames;  // frames from one jump back to the next (0: it never moves)
    };
    const Case cases[] = {
        {{0, 0}, {60, 0}, 600, 0, 10, 6},
        {{0, 0}, {60, 0}, 600, 0.5f, 10, 6 + 30},
        {{0, 0}, {60, 0}, 0, 0, 0, 0},
        {{20, 0}, {20, 0}, 600, 0, 20, 0},
    };
    for (const Case& c : cases) {
        SceneManager::LoadScene("button-anim-test");
        GameObject* g = GameObject::Create("Hint");
        auto* repeat = g->AddComponent<ButtonRepeat>();
        repeat->StartPoint = c.from;
        repeat->EndPoint = c.to;
        repeat->velocity = c.velocity;
        repeat->restTime = c.rest;
        std::vector<float> x = Track(120, [&] { return g->transform()->anchoredPosition().x; });
        EXPECT_NEAR(x[0], c.startX, 1e-3) << c.velocity;
        std::vector<int> jumps;
        for (size_t i = 1; i < x.size(); ++i)
            if (x[i] < x[i - 1]) jumps.push_back(static_cast<int>(i));
        if (c.loopFrames == 0) {
            EXPECT_TRUE(jumps.empty());
            for (float v : x)
                EXPECT_EQ(v, c.from.x);
        } else {
            ASSERT_GE(jumps.size(), 2u);
            EXPECT_NEAR(jumps[1] - jumps[0], c.loopFrames, 1);
            for (float v : x)
                EXPECT_LT(v, c.to.x) << "the end point jumps back in its frame";
        }
    }
}

TEST_F(ButtonAnimTest, GameTimeAnimationsStandStillWhileTimeIsStoppedRealTimeOnesGoOn) {
    for (bool unscaled : {false, true}) {
        SceneManager::LoadScene("button-anim-test");
        GameObject* a = GameObject::Create("Beat");
        auto* beat = a->AddComponent<ButtonHeartBeat>();
        beat->partScale = {1.5f};
        beat->timing.minVelocity = 1;
        beat->timing.unScaleTime = unscaled;
        GameObject* b = GameObject::Create("Slide");
        auto* slide = b->AddComponent<ButtonRepeat>();
        slide->EndPoint = {100, 0};
        slide->velocity = 50;
        slide->unScaleTime = unscaled;
        GameObject* c = GameObject::Create("Wobble");
        auto* wobble = c->AddComponent<ButtonVibrate>();
        wobble->timing.isDelay = false;
        wobble->timing.minVelocity = 60;
        wobble->timing.unScaleTime = unscaled;
        engine.Step();
        float scale = a->transform()->localScale().x, x = b->transform()->anchoredPosition().x,
              turn = c->transform()->localRotation();
        Time::timeScale = 0;
        for (int i = 0; i < 30; ++i)
            engine.Step();
        Time::timeScale = 1;
        EXPECT_EQ(a->transform()->localScale().x != scale, unscaled);
        EXPECT_EQ(b->transform()->anchoredPosition().x != x, unscaled);
        EXPECT_EQ(c->transform()->localRotation() != turn, unscaled);
    }
}

}  // namespace
