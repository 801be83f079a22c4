/*
 * Checks easing curves, tweens and sequences by building small scenes, stepping a fixed 60 Hz
 * engine a known number of frames and reading back transforms, colours and callback counters.
 * Frame counts stand for time: 30 frames are half a second, so a value halfway through a tween can
 * be worked out by hand. Fixture tests get a new Engine each, so active-tween totals and frame
 * numbers start afresh. Starting a tween returns a handle; values move while the engine runs, or
 * at once through calls such as Complete and From. End values are mostly compared exactly and
 * midway values with a tolerance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"

using namespace tl;

namespace {

constexpr float kEps = 1e-4f;

// Draw is empty because the tests only tween the colour and alpha; it is overridden to give a
// Graphic that can be added as a component.
struct Swatch : Graphic {
    void Draw(DrawContext&) override {}
};

// Anything with fillAmount/SetFillAmount takes FillAmount (Image does).
struct Gauge : Component {
    // Starts full, so a fill tween down to 0.25 has a distance to cover.
    float amount = 1;
    float fillAmount() const { return amount; }
    void SetFillAmount(float v) { amount = v; }
};

// GoogleTest builds a new fixture for each test. The engine member is constructed before SetUp
// runs and destroyed after TearDown, so the echo setting covers the test body but not those two
// moments.
class TweenTest : public ::testing::Test {
  protected:
    void SetUp() override { Debug::SetEchoToStderr(false); }
    // The echo switch is global, so it is put back for tests that don't use this fixture.
    void TearDown() override { Debug::SetEchoToStderr(true); }
    Transform* NewTransform(const char* name = "t") { return GameObject::Create(name)->transform(); }
    Engine engine;  // fixed 60 Hz
};

TEST(Ease, EndpointsAndShape) {
    const Ease all[] = {Ease::Linear,  Ease::InSine,    Ease::OutSine,   Ease::InOutSine, Ease::InQuad,
                        Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,   Ease::OutCubic,  Ease::InOutCubic,
                        Ease::InBack,  Ease::OutBack,   Ease::InOutBack, Ease::OutBounce, Ease::OutElastic};
    // The trace prints the enum's number, since a failure inside the loop would not otherwise tell
    // which ease broke.
    for (Ease e : all) {
        SCOPED_TRACE(static_cast<int>(e));
        // Endpoints are compared exactly, so a finished tween can land on its target without
        // rounding error. Time outside 0..1 is clamped, even for eases whose output overshoots in
        // between.
        EXPECT_EQ(EvaluateEase(e, 0), 0.0f);
        EXPECT_EQ(EvaluateEase(e, 1), 1.0f);
        EXPECT_EQ(EvaluateEase(e, -0.5f), 0.0f);
        EXPECT_EQ(EvaluateEase(e, 2.0f), 1.0f);
        // Symmetric in-out eases cross the middle at half time.
        if (e == Ease::InOutSine || e == Ease::InOutQuad || e == Ease::InOutCubic || e == Ease::InOutBack) {
            EXPECT_NEAR(EvaluateEase(e, 0.5f), 0.5f, kEps);
        }
    }
    // Hand-worked points: OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, OutCubic is 1 - 0.125 = 0.875,
    // and OutSine is sin(45 degrees), about 0.7071. An in and out pair mixed up would swap 0.25
    // with 0.75 and fail.
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {{Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},
                 {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InCubic, 0.5f, 0.125f},
                 {Ease::OutCubic, 0.5f, 0.875f},    {Ease::OutSine, 0.5f, 0.70710677f},
                 {Ease::OutBounce, 0.5f, 0.765625f}};
    for (auto c : cases)
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, kEps) << static_cast<int>(c.ease);
    // Only time is clamped, not the result: back and elastic eases must leave 0..1 on the way, so
    // code that applies an ease has to accept progress below 0 or above 1.
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(EvaluateEase(Ease::OutElastic, 0.1f), 1.0f);
}

// A one-second tween needs exactly 60 frames. After 59 it must still be running, and frame 60 must
// land on 6 exactly, not merely near it.
TEST_F(TweenTest, MovesOnFramesAndEndsExactlyWithOneCallback) {
    Transform* t = NewTransform();
    int done = 0, killed = 0;
    Tween tw = Tween::Move(t, {6, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++done; }).OnKill([&] {
        ++killed;
    });
    EXPECT_TRUE(tw.IsActive());
    EXPECT_EQ(Tween::TotalActive(), 1);
    engine.Run(30);
    EXPECT_NEAR(t->position().x, 3.0f, 1e-3f);
    engine.Run(29);
    EXPECT_EQ(done, 0);
    engine.Step();  // frame 60: exactly one second
    EXPECT_EQ(t->position().x, 6.0f);
    EXPECT_EQ(done, 1);
    // Reaching the end also counts as a kill, so OnKill fires once here although nobody called
    // Kill.
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(tw.IsActive());
    // The handle is inert now: nothing moves, nothing fires.
    tw.Complete();
    tw.Kill(true);
    // Adding 10 makes a late callback easy to tell apart: done would read 11 or more instead of 1
    // if a dead handle still accepted one and fired it.
    tw.SetDelay(1).OnComplete([&] { done += 10; });
    engine.Run(5);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Tween::TotalActive(), 0);
}

// No SetEase here. Halfway through, OutQuad gives 0.75, so x is 3 of 4; a linear default would
// give 2.
TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    Transform* t = NewTransform();
    Tween::LocalMove(t, {4, 0, 0}, 1.0f);
    engine.Run(30);
    EXPECT_NEAR(t->localPosition().x, 4 * 0.75f, 1e-3f);
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartWhenItBegins) {
    Transform* t = NewTransform();
    // The delay takes 30 frames and the move another 30. The target is shifted at frame 20, while
    // the tween is still waiting.
    Tween::LocalMove(t, {10, 0, 0}, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    engine.Run(20);
    EXPECT_EQ(t->localPosition().x, 0.0f);
    t->SetLocalPosition({4, 0, 0});  // moved by someone else during the delay
    engine.Run(10);                  // delay over: the start is read now
    EXPECT_NEAR(t->localPosition().x, 4.0f, 1e-3f);
    engine.Run(15);
    // Half of the way from 4 to 10 is 7. A start read when the tween was created would give 5
    // instead.
    EXPECT_NEAR(t->localPosition().x, 7.0f, 1e-3f);
    engine.Run(15);
    EXPECT_EQ(t->localPosition().x, 10.0f);
}

// Three kinds of target loss are covered: the destroyed object's own transform, a component on its
// child, and a tween still waiting in its delay.
TEST_F(TweenTest, DestroyedTargetKillsItsTweensSilently) {
    GameObject* go = GameObject::Create("doomed");
    auto* swatch = GameObject::Create("swatch", go)->AddComponent<Swatch>();
    int calls = 0;
    // One counter serves OnUpdate, OnComplete and OnKill, so the final total of 2 also proves that
    // neither of the last two fired.
    auto count = [&] { ++calls; };
    Tween move =
        Tween::Move(go->transform(), {5, 0, 0}, 1.0f).OnComplete(count).OnKill(count).OnUpdate(count);
    Tween fade = Tween::Fade(swatch, 0, 1.0f).OnComplete(count).OnKill(count);
    Tween delayed = Tween::Scale(go->transform(), 2.0f, 1.0f).SetDelay(5).OnKill(count);
    engine.Step();
    EXPECT_EQ(calls, 1);  // one OnUpdate
    Destroy(go);          // takes effect at the end of the frame
    engine.Run(2);
    for (Tween* t : {&move, &fade, &delayed})
        EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(calls, 2);  // the OnUpdate of the frame it was destroyed in, nothing after
    EXPECT_EQ(Tween::TotalActive(), 0);
}

TEST_F(TweenTest, SequenceAppendInsertJoinAndIntervals) {
    Transform* a = NewTransform("a");
    Transform* b = NewTransform("b");
    std::vector<std::string> log;
    // Append starts where the timeline ends, Join starts together with the tween appended before
    // it, and Insert takes a fixed time to which the tween's own delay is added. The times noted
    // beside each call are those before PrependInterval shifts them all.
    Sequence s = Sequence::Create();
    s.Append(Tween::LocalMove(a, {6, 0, 0}, 1.0f).SetEase(Ease::Linear))  // 0 .. 1
        .Join(Tween::Scale(a, 3.0f, 0.5f).SetEase(Ease::Linear))          // 0 .. 0.5
        .AppendInterval(0.5f)                                             // 1 .. 1.5, callback at 1.5
        .AppendCallback([&] { log.push_back("at 2.0 f" + std::to_string(Time::frameCount)); })
        .Append(Tween::LocalMove(a, {6, 6, 0}, 1.0f).SetEase(Ease::Linear))  // 1.5 .. 2.5, starts from (6, 0)
        .Insert(0.5f,
                Tween::LocalMove(b, {0, -2, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f))  // 0.75 .. 1.25
        .PrependInterval(0.5f)  // everything 0.5 later
        .OnComplete([&] { log.push_back("done f" + std::to_string(Time::frameCount)); });
    // Move 1.0, interval 0.5 and move 1.0 make 2.5, plus the prepended 0.5. The joined and
    // inserted tweens end earlier, so they add no length.
    EXPECT_FLOAT_EQ(s.Duration(), 3.0f);

    // Frames land a hair past each boundary (1/60 s rounds up as a float): NEAR there.
    engine.Run(30);  // 0.5: the prepended interval
    EXPECT_NEAR(a->localPosition().x, 0.0f, 1e-5f);
    engine.Run(15);  // 0.75 into the timeline: 0.25 into the first move
    // A quarter of the 6-unit move is 1.5. The joined scale lasts only half as long, so it is
    // already halfway from 1 to 3.
    EXPECT_NEAR(a->localPosition().x, 1.5f, 1e-3f);
    EXPECT_NEAR(a->localScale().x, 2.0f, 1e-3f);
    engine.Run(30);  // 1.25: the inserted move starts after its own delay
    EXPECT_NEAR(a->localScale().x, 3.0f, 1e-6f);
    EXPECT_NEAR(b->localPosition().y, 0.0f, 1e-5f);
    engine.Run(15);  // 1.5: first move done
    EXPECT_EQ(a->localPosition().x, 6.0f);
    // The inserted move is 0.25 into its 0.5 seconds, so it has covered half of -2.
    EXPECT_NEAR(b->localPosition().y, -1.0f, 1e-3f);
    EXPECT_TRUE(log.empty());
    engine.Run(30);  // 2.0
    EXPECT_EQ(b->localPosition().y, -2.0f);
    ASSERT_EQ(log.size(), 1u);
    // The callback sits at 1.5 on the timeline and 2.0 after the prepend, which is frame 120.
    EXPECT_EQ(log[0], "at 2.0 f120");
    EXPECT_NEAR(a->localPosition().y, 0.0f, 1e-5f);
    EXPECT_EQ(a->localPosition().x, 6.0f);  // the second move started from where the first ended
    engine.Run(30);                         // 2.5
    // Both appended moves were created while a stood at x = 0. Had the second kept that start, x
    // would be 3 at this halfway point instead of a steady 6.
    EXPECT_EQ(a->localPosition().x, 6.0f);
    EXPECT_NEAR(a->localPosition().y, 3.0f, 1e-3f);
    engine.Run(30);  // 3.0
    EXPECT_EQ(a->localPosition().y, 6.0f);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "done f180");
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, NestedTweensBelongToTheSequence) {
    Transform* a = NewTransform();
    Tween inner = Tween::LocalMove(a, {1, 0, 0}, 1.0f);
    Sequence s = Sequence::Create().Append(inner);
    // The sequence and the tween inside it count as one active tween.
    EXPECT_EQ(Tween::TotalActive(), 1);
    inner.Kill();  // refused: the sequence runs it
    EXPECT_TRUE(inner.IsActive());
    EXPECT_FALSE(Tween::IsTweening(a));  // by target sees top-level tweens only
    // These refusals must leave s as it was: it still runs for one second and ends with a at x =
    // 1, as checked below.
    s.Append(s);                         // into itself: refused
    Sequence::Create().Append(inner);    // already nested: refused
    // A sequence inside a sequence runs on the outer timeline.
    Transform* b = NewTransform("b");
    // This sequence is 0.75 long and starts at 0.25 in the outer one, so its move spans 0.5 to 1.0
    // there. That is why the outer duration is 1.0 and frame 45 finds b halfway.
    Sequence inside = Sequence::Create().AppendInterval(0.25f).Append(
        Tween::LocalMove(b, {2, 0, 0}, 0.5f).SetEase(Ease::Linear));
    Sequence outer = Sequence::Create().AppendInterval(0.25f).Append(inside);
    EXPECT_FLOAT_EQ(outer.Duration(), 1.0f);
    engine.Run(45);  // 0.75: 0.25 into the inner move
    EXPECT_NEAR(b->localPosition().x, 1.0f, 1e-3f);
    engine.Run(15);
    EXPECT_EQ(b->localPosition().x, 2.0f);
    EXPECT_FALSE(outer.IsActive());
    EXPECT_EQ(a->localPosition().x, 1.0f);
    // A nested handle goes inactive together with the sequence that owns it.
    EXPECT_FALSE(inner.IsActive());
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceOutlivesANestedTargetButDiesWithItsOwn) {
    GameObject* gone = GameObject::Create("gone");
    Transform* stays = NewTransform();
    int done = 0;
    Sequence::Create()
        .Append(Tween::LocalMove(gone->transform(), {1, 0, 0}, 0.5f))
        .Append(Tween::LocalMove(stays, {2, 0, 0}, 0.5f))
        .OnComplete([&] { ++done; });
    // One frame lets the first move begin before its target is destroyed. With the 59 that follow,
    // that makes the full second, so the lost tween must neither end the sequence nor prevent its
    // completion.
    engine.Step();
    Destroy(gone);
    engine.Run(59);
    EXPECT_EQ(stays->localPosition().x, 2.0f);
    EXPECT_EQ(done, 1);

    GameObject* owner = GameObject::Create("owner");
    // The nested tween moves stays, which survives; only SetTarget ties the sequence to owner.
    // Destroying owner must therefore stop the whole sequence without OnComplete.
    Sequence tied =
        Sequence::Create().Append(Tween::LocalMove(stays, {0, 0, 0}, 1.0f)).SetTarget(owner).OnComplete([&] {
            ++done;
        });
    engine.Run(10);
    Destroy(owner);
    engine.Run(60);
    EXPECT_FALSE(tied.IsActive());
    EXPECT_EQ(done, 1);
    // About ten frames of OutQuad bring x from 2 down to roughly 1.3; a sequence that kept running
    // would have reached 0.
    EXPECT_GT(stays->localPosition().x, 0.5f);  // stopped where it was
}

TEST_F(TweenTest, KillAndCompleteByTarget) {
    Transform* a = NewTransform("a");
    Transform* b = NewTransform("b");
    int doneA = 0, doneB = 0;
    Tween::LocalMove(a, {1, 0, 0}, 1.0f).OnComplete([&] { ++doneA; });
    Tween::Scale(a, 2.0f, 1.0f).OnComplete([&] { ++doneA; });
    Tween::LocalMove(b, {5, 0, 0}, 1.0f).OnComplete([&] { ++doneB; });
    EXPECT_TRUE(Tween::IsTweening(a));
    engine.Run(6);

    // The return value counts the tweens hit: the move and the scale on a, but not the move on b.
    EXPECT_EQ(Tween::Kill(a), 2);
    EXPECT_FALSE(Tween::IsTweening(a));
    float x = a->localPosition().x;
    engine.Run(60);
    EXPECT_EQ(a->localPosition().x, x);  // left where it was, no callback
    EXPECT_EQ(doneA, 0);
    EXPECT_EQ(b->localPosition().x, 5.0f);

    Tween::LocalMove(a, {-1, 0, 0}, 1.0f).SetDelay(3).OnComplete([&] { ++doneA; });
    // Complete acts inside the call, without a frame: the value jumps to its end and OnComplete
    // fires before it returns.
    EXPECT_EQ(Tween::Complete(a), 1);  // skips the delay too
    EXPECT_EQ(a->localPosition().x, -1.0f);
    EXPECT_EQ(doneA, 1);

    Tween::LocalMove(b, {7, 0, 0}, 1.0f).OnComplete([&] { ++doneB; });
    // With true, Kill finishes the tween first, so b reaches 7 and doneB goes from 1, its earlier
    // natural end, to 2.
    EXPECT_EQ(Tween::Kill(b, true), 1);
    EXPECT_EQ(b->localPosition().x, 7.0f);
    EXPECT_EQ(doneB, 2);
    EXPECT_EQ(Tween::Kill(nullptr), 0);
}

TEST_F(TweenTest, UnscaledRunsAtTimeScaleZero) {
    Transform* scaled = NewTransform("scaled");
    Transform* real = NewTransform("real");
    Tween::LocalMove(scaled, {1, 0, 0}, 0.5f);
    // SetUpdate(true) puts this tween on unscaled time, so it finishes in 30 frames while its twin
    // stands still.
    Tween::LocalMove(real, {1, 0, 0}, 0.5f).SetUpdate(true);
    Time::timeScale = 0;
    engine.Run(30);
    EXPECT_EQ(scaled->localPosition().x, 0.0f);
    EXPECT_EQ(real->localPosition().x, 1.0f);
    EXPECT_TRUE(Tween::IsTweening(scaled));
    Time::timeScale = 2;
    // At double speed, 15 frames give 0.5 seconds of scaled time, the whole length of the tween
    // that was held.
    engine.Run(15);
    EXPECT_EQ(scaled->localPosition().x, 1.0f);
    // The time scale is global state, so it is set back to normal before the test ends.
    Time::timeScale = 1;
}

TEST_F(TweenTest, CallbacksMayStartKillAndCompleteTweens) {
    Transform* t = NewTransform();
    std::vector<int> frames;
    // OnComplete chains the next tween; it moves from the next frame on.
    Tween::LocalMove(t, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        frames.push_back(Time::frameCount);
        Tween::LocalMove(t, {1, 1, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
            frames.push_back(Time::frameCount);
        });
    });
    engine.Run(30);
    // The chained tween was created in frame 30 but gets no time in that frame. It therefore ends
    // at frame 60, not 59.
    EXPECT_EQ(t->localPosition().y, 0.0f);
    engine.Run(30);
    EXPECT_EQ(t->localPosition().y, 1.0f);
    EXPECT_EQ(frames, (std::vector<int>{30, 60}));

    // OnUpdate kills its own tween.
    int updates = 0;
    // Declared before it is assigned so that the lambda can capture it by reference; by the time
    // OnUpdate runs, self holds the real handle. The two sequences below use the same pattern.
    Tween self;
    self = Tween::LocalMove(t, {9, 9, 0}, 1.0f).OnUpdate([&] {
        if (++updates == 3) self.Kill();
    });
    engine.Run(10);
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(self.IsActive());

    // A sequence callback kills the sequence: what follows never runs.
    Transform* u = NewTransform("u");
    Sequence s;
    int after = 0;
    s = Sequence::Create()
            .Append(Tween::LocalMove(u, {1, 0, 0}, 0.25f))
            .AppendCallback([&] { s.Kill(); })
            .Append(Tween::LocalMove(u, {2, 0, 0}, 0.25f))
            .AppendCallback([&] { ++after; });
    engine.Run(60);
    EXPECT_FALSE(s.IsActive());
    // The kill comes at 0.25 seconds. Had the sequence gone on, x would be 2 by now and after
    // would be 1.
    EXPECT_EQ(u->localPosition().x, 1.0f);
    EXPECT_EQ(after, 0);

    // A nested callback completes its own sequence, and KillAll runs inside OnComplete.
    int completed = 0;
    Sequence c;
    c = Sequence::Create()
            .Append(Tween::LocalMove(u, {3, 0, 0}, 0.25f))
            .AppendCallback([&] { c.Complete(); })
            .Append(Tween::LocalMove(u, {4, 0, 0}, 0.25f))
            .OnComplete([&] {
                ++completed;
                Tween::KillAll();
            });
    Tween other = Tween::LocalMove(t, {0, 0, 0}, 5.0f);
    // Played normally, the sequence would need 30 frames, so after 20 only the Complete call at
    // frame 15 can explain x = 4. The other tween is five seconds long, so only KillAll can have
    // ended it.
    engine.Run(20);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(u->localPosition().x, 4.0f);
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(Tween::TotalActive(), 0);
}

TEST_F(TweenTest, LoopsYoyoAndRestart) {
    Transform* t = NewTransform();
    int done = 0;
    // Each loop takes 0.5 seconds: out to 2, then back to 0. OnComplete waits for the last loop,
    // and the tween ends at its start value rather than its target.
    Tween::LocalMove(t, {2, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] {
        ++done;
    });
    engine.Run(30);
    EXPECT_NEAR(t->localPosition().x, 2.0f, 1e-5f);
    engine.Run(15);
    EXPECT_NEAR(t->localPosition().x, 1.0f, 1e-3f);
    engine.Run(15);
    EXPECT_EQ(t->localPosition().x, 0.0f);
    EXPECT_EQ(done, 1);

    // A restarting sequence fires its callback every loop and rewinds its tweens.
    Transform* u = NewTransform("u");
    int ticks = 0;
    Sequence s = Sequence::Create()
                     .Append(Tween::LocalMove(u, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
                     .AppendCallback([&] { ++ticks; })
                     .SetLoops(-1);
    engine.Run(45);  // 0.75: halfway through the second loop
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(u->localPosition().x, 0.5f, 1e-3f);
    // Now at 105 frames, or 1.75 seconds: the callback was passed at 0.5, 1.0 and 1.5, hence three
    // ticks.
    engine.Run(60);
    EXPECT_EQ(ticks, 3);
    // With -1 the sequence loops without end, so it has to be stopped by hand.
    s.Kill();
}

TEST_F(TweenTest, RotateTakesTheShortWayUnlessAskedNotTo) {
    Transform* a = NewTransform("a");
    Transform* b = NewTransform("b");
    a->SetLocalRotation(350);
    b->SetLocalRotation(0);
    // The short way from 350 to 10 is 20 degrees forward. The angle is not wrapped, so it passes
    // 360 halfway and ends at 370, not 10.
    Tween::LocalRotate(a, 10, 1.0f).SetEase(Ease::Linear);
    // FastBeyond360 takes the angle literally: 720 is two full turns, although it points the same
    // way as the start.
    Tween::LocalRotate(b, 720, 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    engine.Run(30);
    EXPECT_NEAR(a->localRotation(), 360.0f, 1e-2f);
    EXPECT_NEAR(b->localRotation(), 360.0f, 1e-2f);
    engine.Run(30);
    EXPECT_NEAR(a->localRotation(), 370.0f, 1e-3f);
    EXPECT_NEAR(b->localRotation(), 720.0f, 1e-3f);
}

TEST_F(TweenTest, JumpHopsAndLands) {
    Transform* t = NewTransform();
    // Two hops of height 1 share one second, so each takes 30 frames and peaks after 15. The
    // sideways move runs evenly across both, giving x = 1 at the first peak.
    Tween::LocalJump(t, {4, 0, 0}, 1.0f, 2, 1.0f).SetEase(Ease::Linear);
    engine.Run(15);  // top of the first hop
    EXPECT_NEAR(t->localPosition().x, 1.0f, 1e-3f);
    EXPECT_NEAR(t->localPosition().y, 1.0f, 1e-3f);
    engine.Run(15);  // between hops: on the ground
    EXPECT_NEAR(t->localPosition().y, 0.0f, 1e-3f);
    engine.Run(30);
    EXPECT_EQ(t->localPosition(), (Vector3{4, 0, 0}));
}

TEST_F(TweenTest, ShakeStaysWithinStrengthRepeatsWithASeedAndReturns) {
    auto run = [&](uint64_t seed) {
        // Seeding comes before the shake is created, so that each run draws its random numbers
        // from the same starting point.
        Random::InitState(seed);
        Transform* t = NewTransform();
        t->SetLocalPosition({1, 1, 0});
        Tween::ShakePosition(t, 0.5f, Vector3{0.5f, 0.25f, 0});
        std::vector<Vector3> path;
        // The shake lasts 0.5 seconds, so these 30 steps cover all of it. The limits are checked
        // per axis on each frame, and the last position must be exactly the starting one.
        for (int i = 0; i < 30; ++i) {
            engine.Step();
            path.push_back(t->localPosition());
            Vector3 d = path.back() - Vector3{1, 1, 0};
            EXPECT_LE(std::fabs(d.x), 0.5f + kEps);
            EXPECT_LE(std::fabs(d.y), 0.25f + kEps);
        }
        EXPECT_EQ(path.back(), (Vector3{1, 1, 0}));
        EXPECT_FALSE(Tween::IsTweening(t));
        return path;
    };
    auto p1 = run(7), p2 = run(7), p3 = run(8);
    EXPECT_EQ(p1, p2);
    EXPECT_NE(p1, p3);
    // The limits alone would also accept a barely visible shake, so the largest distance from the
    // start must exceed 0.1.
    float moved = 0;
    for (auto& v : p1)
        moved = std::max(moved, (v - Vector3{1, 1, 0}).Magnitude());
    EXPECT_GT(moved, 0.1f);

    Transform* s = NewTransform("s");
    Tween::ShakeScale(s, 0.5f, 0.3f);
    engine.Run(10);
    EXPECT_NE(s->localScale(), Vector3::one());
    engine.Run(20);
    EXPECT_EQ(s->localScale(), Vector3::one());
}

TEST_F(TweenTest, FadeColourFillFromAndRelative) {
    auto* g = GameObject::Create("g")->AddComponent<Swatch>();
    g->SetColor({1, 0, 0, 1});
    Tween::Fade(g, 0.0f, 0.5f).SetEase(Ease::Linear);
    engine.Run(15);
    EXPECT_NEAR(g->color().a, 0.5f, 1e-3f);
    EXPECT_EQ(g->color().r, 1.0f);  // alpha only
    engine.Run(15);
    EXPECT_EQ(g->color().a, 0.0f);
    // ColorTo drives alpha as well: it starts at 0 after the fade and must be back at 1 with the
    // new colour.
    Tween::ColorTo(g, {0, 0, 1, 1}, 0.5f);
    engine.Run(30);
    EXPECT_EQ(g->color(), (Color{0, 0, 1, 1}));

    auto* gauge = g->gameObject()->AddComponent<Gauge>();
    Tween::FillAmount(gauge, 0.25f, 0.5f).SetEase(Ease::Linear);
    engine.Run(30);
    EXPECT_EQ(gauge->amount, 0.25f);

    Transform* t = NewTransform();
    // From() makes the given value the start and the current scale the end, so this grows from 0
    // to 1. The start value is applied in the call itself, before any frame runs.
    Tween::Scale(t, 0.0f, 0.5f).From().SetEase(Ease::Linear);
    EXPECT_EQ(t->localScale(), Vector3::zero());  // at once
    engine.Run(15);
    EXPECT_NEAR(t->localScale().x, 0.5f, 1e-3f);
    engine.Run(15);
    EXPECT_EQ(t->localScale(), Vector3::one());

    t->SetLocalPosition({1, 1, 0});
    Tween::LocalMove(t, {2, 0, 0}, 0.5f).SetRelative();
    engine.Run(30);
    // Relative means the value is added to the start: (1, 1) plus (2, 0) is (3, 1), where an
    // absolute move would end at (2, 0).
    EXPECT_EQ(t->localPosition(), (Vector3{3, 1, 0}));
}

TEST_F(TweenTest, GenericValueWithCurveAndLifetimeTarget) {
    float value = 0;
    GameObject* owner = GameObject::Create("owner");
    // A curve that goes up to 2 and back to 1: progress, not clamped.
    AnimationCurve curve({{0, 0, 0, 0}, {0.5f, 2, 0, 0}, {1, 1, 0, 0}});
    // The getter and setter name no object, so owner is passed to give the tween a lifetime and
    // something IsTweening can look up.
    Tween tw =
        Tween::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f, owner).SetEase(curve);
    engine.Run(30);
    // The curve reads 2 at half time, so the value is 0 + 10 * 2 = 20, past the target of 10.
    EXPECT_NEAR(value, 20.0f, 1e-2f);
    EXPECT_TRUE(Tween::IsTweening(owner));
    Destroy(owner);
    engine.Run(30);
    EXPECT_FALSE(tw.IsActive());
    // Destroy takes effect at the end of a frame, so one more update may run; hence the wide
    // tolerance. Played to its end, the value would be 10.
    EXPECT_NEAR(value, 20.0f, 1.0f);  // stopped with its owner
}

TEST_F(TweenTest, PauseHoldsTime) {
    Transform* t = NewTransform();
    Tween tw = Tween::LocalMove(t, {1, 0, 0}, 0.5f).SetEase(Ease::Linear);
    engine.Run(15);
    tw.Pause();
    EXPECT_FALSE(tw.IsPlaying());
    // Far more frames than the 15 the tween still needs, so any time counted during the pause
    // would finish it. After Play, exactly those 15 remain.
    engine.Run(60);
    EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-3f);
    tw.Play();
    engine.Run(15);
    EXPECT_EQ(t->localPosition().x, 1.0f);
}

// Uses no fixture, because it needs two engines one after the other and a moment with none. It
// therefore has to switch the log echo itself.
TEST(TweenEngine, HandlesFromAnEarlierEngineStayInert) {
    Debug::SetEchoToStderr(false);
    Tween old;
    {
        Engine first;
        old = Tween::LocalMove(GameObject::Create("a")->transform(), {1, 0, 0}, 1.0f);
        first.Run(5);
        EXPECT_TRUE(old.IsActive());
    }
    // The first engine is gone and the second not yet built, so asking an old handle must work
    // with no engine alive.
    EXPECT_FALSE(old.IsActive());
    EXPECT_FALSE(Tween::LocalMove(nullptr, {1, 0, 0}, 1.0f).IsActive());  // logged, inert
    Engine second;
    Transform* t = GameObject::Create("b")->transform();
    Tween fresh = Tween::LocalMove(t, {1, 0, 0}, 0.5f);
    old.Kill();  // may share a slot with the new tween: must not touch it
    EXPECT_TRUE(fresh.IsActive());
    // Thirty frames are the full length of the new tween, so reaching 1 shows that the old
    // handle's Kill did not stop it.
    second.Run(30);
    EXPECT_EQ(t->localPosition().x, 1.0f);
    Debug::SetEchoToStderr(true);
}

}  // namespace
