/*
 * Runs coroutine routines and named delayed calls through an Engine and checks the exact frame on
 * which each one resumes, fires or ends. A routine started on a component runs at once to its
 * first co_await, then moves on only while Engine::Step or Run advances frames. A frame lasts 1/60
 * s here, so the numbers passed to Run are durations, and 30 frames make half a second. Each test
 * builds its Engine before any object, and frame numbers such as 1 or 31 count from there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

using namespace tl;

namespace {

struct Runner : Component {
    std::vector<std::string> log;
    int resumedAt = -1;
};

// Logs the frame of each resume: NextFrame resumes on frame 1, and the 0.5 s wait that begins
// there lasts 30 frames, to frame 31.
Routine Steps(Runner* r) {
    r->log.push_back("first");
    co_await NextFrame();
    r->log.push_back("second@" + std::to_string(Time::frameCount));
    co_await Wait(0.5f);
    r->log.push_back("third@" + std::to_string(Time::frameCount));
}

TEST(Routine, FirstStepRunsInsideStart) {
    Engine engine;
    auto* r = GameObject::Create("a")->AddComponent<Runner>();
    r->StartRoutine(Steps(r));
    ASSERT_EQ(r->log, std::vector<std::string>{"first"});
    engine.Step();
    EXPECT_EQ(r->log.back(), "second@1");
    // Brings the count to frame 30 with 29/60 = 0.483 s waited, one frame too few for a third
    // entry.
    engine.Run(29);
    EXPECT_EQ(r->log.size(), 2u);
    engine.Step();  // 30 frames of 1/60 s after the wait began
    EXPECT_EQ(r->log.back(), "third@31");
    EXPECT_EQ(engine.scheduler().RunningCount(), 0u);
}

TEST(Routine, WaitStandsStillAtTimeScaleZeroWhileRealtimeRuns) {
    Engine engine;
    auto* r = GameObject::Create("a")->AddComponent<Runner>();
    bool scaledDone = false, realDone = false;
    // The closure is a temporary that dies with this statement while the routine lives on. State
    // therefore goes in as a parameter, which is copied into the coroutine frame; a capture would
    // dangle after the first wait.
    r->StartRoutine([](bool* done) -> Routine {
        co_await Wait(0.25f);
        *done = true;
    }(&scaledDone));
    r->StartRoutine([](bool* done) -> Routine {
        co_await WaitRealtime(0.25f);
        *done = true;
    }(&realDone));
    // Both waits are already pending when time stops. The 60 frames below are a full second of
    // unscaled time.
    Time::timeScale = 0;
    engine.Run(60);
    EXPECT_FALSE(scaledDone);
    EXPECT_TRUE(realDone);
    Time::timeScale = 1;
    // 0.25 s is 15 frames, so 16 leaves one spare.
    engine.Run(16);
    EXPECT_TRUE(scaledDone);
}

TEST(Routine, EndOfFrameRunsAfterRendering) {
    Engine engine;
    std::vector<std::string> order;
    engine.AddHook(Phase::Render, [&] { order.push_back("render"); });
    auto* r = GameObject::Create("a")->AddComponent<Runner>();
    r->StartRoutine([](std::vector<std::string>* o) -> Routine {
        co_await EndOfFrame();
        o->push_back("end of frame");
        co_await NextFrame();
        o->push_back("next frame");
    }(&order));
    engine.Run(2);
    // Frame 1 renders and then resumes EndOfFrame. NextFrame resumes in frame 2 ahead of that
    // frame's render.
    EXPECT_EQ(order, (std::vector<std::string>{"render", "end of frame", "next frame", "render"}));
}

TEST(Routine, EndsWithDisableAndDestroy) {
    Engine engine;
    int ticks = 0;
    // This loop has no exit of its own, so the count stops only when something outside ends the
    // routine.
    auto loop = [](int* t) -> Routine {
        for (;;) {
            ++*t;
            co_await NextFrame();
        }
    };
    auto* go = GameObject::Create("a");
    auto* r = go->AddComponent<Runner>();
    r->StartRoutine(loop(&ticks));
    engine.Run(2);
    // One tick inside StartRoutine plus one for each of the two frames.
    EXPECT_EQ(ticks, 3);
    r->SetEnabled(false);
    engine.Run(2);
    EXPECT_EQ(ticks, 3);

    r->SetEnabled(true);
    r->StartRoutine(loop(&ticks));
    go->SetActive(false);  // deactivating the object ends it too
    engine.Run(2);
    EXPECT_EQ(ticks, 4);

    go->SetActive(true);
    r->StartRoutine(loop(&ticks));
    Destroy(go);
    engine.Run(3);
    // 4 before, one tick inside StartRoutine and one in the frame of the Destroy. A revived
    // earlier routine would push the count higher.
    EXPECT_EQ(ticks, 6);  // the frame of the Destroy call still runs
    EXPECT_EQ(engine.scheduler().RunningCount(), 0u);
}

TEST(Routine, NestedRoutinesAndStopFromInside) {
    Engine engine;
    auto* r = GameObject::Create("a")->AddComponent<Runner>();
    auto inner = [](Runner* rr) -> Routine {
        rr->log.push_back("inner start");
        co_await Wait(0.1f);
        rr->log.push_back("inner end");
    };
    // A coroutine reads captures through its closure object, so outer stays a named local that
    // outlives the routine.
    auto outer = [inner](Runner* rr) -> Routine {
        rr->log.push_back("outer start");
        // Awaiting a routine runs it straight to its own first wait, so both start lines are
        // logged before any frame.
        co_await inner(rr);
        rr->log.push_back("outer end");
        rr->StopAllRoutines();  // stopping itself while running is safe
        co_await NextFrame();
        rr->log.push_back("never");
    };
    r->StartRoutine(outer(r));
    EXPECT_EQ(r->log, (std::vector<std::string>{"outer start", "inner start"}));
    engine.Run(10);
    EXPECT_EQ(r->log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
    EXPECT_EQ(engine.scheduler().RunningCount(), 0u);
}

TEST(Routine, WaitUntilAndWhile) {
    Engine engine;
    auto* r = GameObject::Create("a")->AddComponent<Runner>();
    bool flag = false;
    int until = -1, whileDone = -1;
    r->StartRoutine([](bool* f, int* at) -> Routine {
        co_await WaitUntil([f] { return *f; });
        *at = Time::frameCount;
    }(&flag, &until));
    r->StartRoutine([](bool* f, int* at) -> Routine {
        co_await WaitWhile([f] { return !*f; });
        *at = Time::frameCount;
    }(&flag, &whileDone));
    engine.Run(5);
    EXPECT_EQ(until, -1);
    // Changed between frames 5 and 6, so both conditions are first seen to hold in frame 6.
    flag = true;
    engine.Step();
    EXPECT_EQ(until, 6);
    EXPECT_EQ(whileDone, 6);
}

TEST(Routine, ExceptionEndsRoutineWithLoggedError) {
    Engine engine;
    Debug::SetEchoToStderr(false);
    // Empties the history so that the entry checked with back() comes from this test.
    Debug::ClearHistory();
    auto* r = GameObject::Create("a")->AddComponent<Runner>();
    r->StartRoutine([]() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }());
    engine.Run(2);
    // Restored before the ASSERT below, which would leave the function on failure with the echo
    // still off.
    Debug::SetEchoToStderr(true);
    ASSERT_FALSE(Debug::History().empty());
    EXPECT_EQ(Debug::History().back().text, "Routine failed: boom");
    EXPECT_EQ(engine.scheduler().RunningCount(), 0u);
}

TEST(Invoke, DelayedCallsByName) {
    Engine engine;
    auto* r = GameObject::Create("a")->AddComponent<Runner>();
    int calls = 0, repeats = 0;
    r->Invoke("Later", 0.5f, [&] { ++calls; });
    r->InvokeRepeating("Tick", 0.0f, 0.25f, [&] { ++repeats; });
    EXPECT_TRUE(r->IsInvoking("Later"));
    EXPECT_FALSE(r->IsInvoking("Other"));
    engine.Run(29);
    EXPECT_EQ(calls, 0);
    engine.Step();
    EXPECT_EQ(calls, 1);
    // A one-shot call gives up its name once it has fired.
    EXPECT_FALSE(r->IsInvoking("Later"));
    EXPECT_EQ(repeats, 3);  // at 1/60, 0.25 and 0.5 s
    r->CancelInvoke("Tick");
    engine.Run(60);
    EXPECT_EQ(repeats, 3);
    r->Invoke("Gone", 0.1f, [&] { ++calls; });
    // Removes only the component, with its call pending. The 20 frames that follow are 0.33 s,
    // well past the 0.1 s delay.
    Destroy(r);
    engine.Run(20);
    EXPECT_EQ(calls, 1);
}

TEST(Invoke, DestroyWithDelay) {
    Engine engine;
    // A Ref tests false once its object is destroyed, so it can be checked afterwards where a raw
    // pointer could not.
    Ref<GameObject> go = GameObject::Create("a");
    Destroy(go.get(), 0.5f);
    engine.Run(29);
    EXPECT_TRUE(go);
    // 31 frames in all, 0.517 s, which is past the 0.5 s delay.
    engine.Run(2);
    EXPECT_FALSE(go);
}

}  // namespace
