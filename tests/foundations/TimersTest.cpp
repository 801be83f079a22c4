/*
 * Checks stored countdowns, the cooldown component built on the same kind of keys, duration text
 * and unit conversion, and the events raised from engine frames. The timer tests move two separate
 * clocks: Advance shifts the device time that a countdown is measured against, while engine Step
 * and Run produce the frames in which an expired countdown is noticed. A test therefore advances
 * first and steps afterwards, then looks at callback counts and at the start and finish keys in
 * the preference store. The conversion and event-list tests at the end of each group need neither
 * engine nor store.
 */
#include <thread>

#include "Fixture.h"
#include "foundations/CoolDown.h"
#include "foundations/QuillPlayerPrefs.h"
#include "foundations/QuillUtils.h"
#include "foundations/Sheduler.h"
#include "foundations/TimerOrvel.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using Core::Sheduler;
using Core::Timer::TimerOrvel;
using Quill::Tools::QuillPlayerPrefs;
using Quill::Utilities::QuillUtils;
using Quill::Utilities::TimeType;
using tl::PlayerPrefs;

// Adds a running engine to the store fixture. Frames are 1/60 s long and do not move utcNow, so a
// test can run frames without using up a countdown.
class Timers : public StoreFixture {
  protected:
    std::unique_ptr<tl::Engine> engine;
    // The store and clock come first, then the engine, then Sheduler, whose instance is a
    // component on a game object.
    void SetUp() override {
        StoreFixture::SetUp();
        engine = std::make_unique<tl::Engine>(1.0 / 60.0);
        Sheduler::Init();
    }
    // Undoes SetUp in reverse: the engine goes while the store is open and the clock source still
    // points at this fixture.
    void TearDown() override {
        engine.reset();
        StoreFixture::TearDown();
    }
};

TEST_F(Timers, CountdownResumedAfterTheGameWasClosed) {
    {
        TimerOrvel timer("Gift");
        timer.Start(60, [] { FAIL() << "the first run's callback must not fire"; });
        engine->Run(3);
        // Three frames have passed but the device clock has not moved, so the whole 60 seconds
        // remain.
        EXPECT_NEAR(timer.GetTimeLeft().TotalSeconds(), 60, 1e-6);
    }  // the game closes: the timer object goes, its keys stay
    Restart();
    // The countdown had 60 seconds to go, so it ended 60 seconds before this second run begins.
    Advance(120);

    int fired = 0;
    TimerOrvel timer("Gift");
    // Init picks the countdown up from the stored keys and takes a new action, since a callback
    // cannot outlive the process that made it.
    timer.Init([&] {
        ++fired;
        // The action runs before the keys go.
        EXPECT_TRUE(QuillPlayerPrefs::HasKey("Gift_start_time"));
    });
    engine->Step();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(QuillPlayerPrefs::HasKey("Gift_start_time"));
    EXPECT_FALSE(QuillPlayerPrefs::HasKey("Gift_finish_time"));
    EXPECT_FALSE(PlayerPrefs::Store().HasUnsavedChanges());  // deletions are saved at once
    // Further frames show that the finished countdown does not fire again.
    engine->Run(5);
    EXPECT_EQ(fired, 1);
}

TEST_F(Timers, ClockChangesStartsAndStops) {
    int fired = 0;
    TimerOrvel timer("T");
    timer.Start(30, [&] { ++fired; });
    timer.Start(30, [&] { ++fired; });  // started twice: still one check
    // Leaves 0.1 s of the 30, so neither the frames nor IsTimeOver may treat the countdown as
    // finished.
    Advance(29.9);
    engine->Run(2);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(timer.IsTimeOver());
    Advance(3600);  // the player sets the clock forward past the end
    engine->Step();
    // One call, although Start ran twice with an action that counts: the second Start replaced the
    // first check.
    EXPECT_EQ(fired, 1);

    // Init without stored keys does nothing; Stop ends early without the action.
    TimerOrvel absent("None");
    // These timers share the counter that already stands at 1, so the later check for 1 also
    // proves that neither absent nor stopped ran its action.
    absent.Init([&] { ++fired; });
    EXPECT_FALSE(absent.IsRunning());
    EXPECT_NEAR(absent.GetTimeLeft().TotalSeconds(), 0, 1e-9);
    TimerOrvel stopped("S");
    stopped.Start(1, [&] { ++fired; });
    stopped.Stop();
    // Well past the one-second countdown, which would have fired here had Stop left its check or
    // its keys active.
    Advance(10);
    engine->Run(2);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(stopped.IsHasKey());

    // A timer restarted from its own action keeps its new keys.
    TimerOrvel again("Again");
    int rounds = 0;
    // A named std::function lets the action pass itself to Start. Only the first round restarts:
    // rounds becomes 1 and a new 5-second countdown begins, then rounds becomes 2 and the chain
    // ends.
    std::function<void()> restart = [&] {
        if (++rounds < 2) again.Start(5, restart);
    };
    again.Start(5, restart);
    Advance(6);
    engine->Step();
    // The cleanup after an action must tell the keys of the finished countdown from those the
    // action has just written, or the second round would be lost.
    EXPECT_TRUE(again.IsHasKey());
    Advance(6);
    engine->Step();
    EXPECT_EQ(rounds, 2);
    EXPECT_FALSE(again.IsHasKey());
}

TEST_F(Timers, CoolDownKeysAndText) {
    auto* go = tl::GameObject::Create("Cool");
    auto* cool = go->AddComponent<CoolDown>();
    std::string shown;
    cool->txtTime = [&](const std::string& s) { shown = s; };
    // Empties the log so that the duration line searched for below can only come from this
    // StartCoolDown.
    Debug::ClearHistory();
    bool done = false;
    // The duration is given in a unit and turned into seconds: 2 minutes are logged as 120 and
    // shown as 00:02:00.
    cool->StartCoolDown(COOL_DOWN_KEY::FREE_SPIN, 2, TimeType::Minutes, [&] { done = true; });
    EXPECT_EQ(cool->Key(), "CoolDownFREE_SPIN");
    EXPECT_TRUE(PlayerPrefs::HasKey("CoolDownFREE_SPIN_start_time"));
    EXPECT_TRUE(PlayerPrefs::HasKey("CoolDownFREE_SPIN_finish_time"));
    bool logged = false;
    for (auto& l : Debug::History())
        logged |= l.text == "=====> cool down duration: 120";
    EXPECT_TRUE(logged);
    engine->Step();
    EXPECT_EQ(shown, "00:02:00");
    // 120 - 61 leaves 59 seconds; the next 60 bring the total to 121, one second past the end.
    Advance(61);
    engine->Step();
    EXPECT_EQ(shown, "00:00:59");
    Advance(60);
    engine->Step();
    EXPECT_TRUE(done);

    // A fresh component finds no stored countdown; without a label it runs silently.
    auto* other = tl::GameObject::Create("Other")->AddComponent<CoolDown>();
    // The key is set directly so that IsHasKey can be asked before any countdown has been started
    // on this component.
    other->key = COOL_DOWN_KEY::COIN_PACK_REWARD;
    EXPECT_FALSE(other->IsHasKey());
    other->StartCoolDown(COOL_DOWN_KEY::COIN_PACK_REWARD, 1, TimeType::Seconds, [] {});
    engine->Step();
}

// The completion action starts the next countdown, which replaces the timer that is
// running the action.
TEST_F(Timers, CoolDownRestartedFromItsCompletionActionRunsTheNewCountdown) {
    auto* cool = tl::GameObject::Create("Cool")->AddComponent<CoolDown>();
    std::string shown;
    cool->txtTime = [&](const std::string& s) { shown = s; };
    int completions = 0;
    // Restarts on the first completion only, so a correct run ends with exactly two.
    std::function<void()> next = [&] {
        if (++completions == 1) cool->StartCoolDown(COOL_DOWN_KEY::FREE_SPIN, 30, TimeType::Seconds, next);
    };
    cool->StartCoolDown(COOL_DOWN_KEY::FREE_SPIN, 10, TimeType::Seconds, next);
    // The second countdown begins at the clock time of this step, 11 seconds in, so its label
    // starts at the full 30 and not at 29.
    Advance(11);
    engine->Step();
    ASSERT_EQ(completions, 1);
    EXPECT_TRUE(cool->IsHasKey());  // the new countdown's keys stay
    engine->Step();
    EXPECT_EQ(shown, "00:00:30");

    // One second of the 30 is left here; the following 2 seconds carry it past the end.
    Advance(29);
    engine->Run(2);
    EXPECT_EQ(completions, 1);
    Advance(2);
    engine->Step();
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(cool->IsHasKey());
    engine->Run(3);
    EXPECT_EQ(completions, 2);
}

// Whatever the completion action does to the timer that runs it, the countdown it ends
// is over and its keys go, unless the action started a new one on the same keys.
TEST_F(Timers, CompletionActionMayReplaceOrFreeItsOwnTimer) {
    struct Case {
        const char* name;
        bool startsNew;  // a new timer on the same key is started in place of the old one
    } cases[] = {{"freed", false}, {"replaced", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto timer = std::make_unique<TimerOrvel>("Own");
        int fired = 0;
        // The action holds the owning pointer by reference, so reset destroys the timer while its
        // own callback is still running. The code that called the action must then finish its
        // cleanup without relying on that object.
        timer->Start(5, [&] {
            ++fired;
            timer.reset();
            if (c.startsNew) {
                timer = std::make_unique<TimerOrvel>("Own");
                timer->Start(20, [&] { ++fired; });
            }
        });
        Advance(6);
        engine->Step();
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(QuillPlayerPrefs::HasKey("Own_finish_time"), c.startsNew);
        // The replacement started at second 6 and ends at 26; the clock now reads 27. In the freed
        // case no timer remains, so the count stays at 1.
        Advance(21);
        engine->Run(2);
        EXPECT_EQ(fired, c.startsNew ? 2 : 1);
        EXPECT_FALSE(QuillPlayerPrefs::HasKey("Own_start_time"));
        timer.reset();
    }
}

// Below a day the text is hours, minutes and seconds; from 86400 seconds on it is days and hours,
// so 90061 loses its last minute and second. Fractions are cut toward zero, and a negative span
// carries the sign on each nonzero part, as in -1.5 giving 00:00:-01.
TEST(QuillUtils, CountdownText) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {3725, "01:02:05"},  {86399, "23:59:59"}, {90061, "1d 01h"},      {0.4, "00:00:00"},
        {-1.5, "00:00:-01"}, {86400, "1d 00h"},   {-3725, "-01:-02:-05"}, {10 * 86400 + 7200, "10d 02h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuillUtils::ToDDHHMMSS(tl::TimeSpan::FromSeconds(c.seconds)), c.text) << c.seconds;
}

TEST(QuillUtils, Conversions) {
    // The length of a year may be 365 or 366 days, so the rows that depend on it are built from
    // this value.
    const double D = QuillUtils::DayOnYear();
    EXPECT_TRUE(D == 365 || D == 366);
    // The units do not form one consistent chain: a month is 4 weeks, yet 2592000 seconds, which
    // is 30 days, and a year is 52 weeks, yet D days. Routing a conversion through another unit
    // would change its result. None and values outside the named units give -1 on either side.
    struct Case {
        double time;
        TimeType from, to;
        double expected;
    } cases[] = {
        {2, TimeType::Day, TimeType::Seconds, 172800},
        {1, TimeType::Year, TimeType::Week, 52},
        {1, TimeType::Year, TimeType::Day, D},
        {1, TimeType::Year, TimeType::Miniseconds, D * 86400000},  // past the 32-bit range
        {3, TimeType::Month, TimeType::Week, 12},
        {1, TimeType::Month, TimeType::Seconds, 2592000},
        {2, TimeType::Week, TimeType::Month, 0.5},
        {1, TimeType::Week, TimeType::Year, 1.0 / 52},
        {90, TimeType::Minutes, TimeType::Hours, 1.5},
        {1500, TimeType::Miniseconds, TimeType::Seconds, 1.5},
        {7, TimeType::Day, TimeType::Week, 1},
        {1, TimeType::None, TimeType::Seconds, -1},
        {1, TimeType::Seconds, TimeType::None, -1},
        {1, static_cast<TimeType>(42), TimeType::Seconds, -1},
        {1, TimeType::Hours, static_cast<TimeType>(9), -1},
    };
    // The tolerance scales with the expected value, since results run from 1/52 to tens of
    // billions.
    for (const auto& c : cases)
        EXPECT_NEAR(QuillUtils::Convert(c.time, c.from, c.to), c.expected, std::abs(c.expected) * 1e-12)
            << c.time << " " << int(c.from) << " -> " << int(c.to);
}

TEST(QuillUtils, EachUnitConverterStartsFromItsOwnUnit) {
    const struct {
        double (*convert)(double, TimeType);
        TimeType from;
    } converters[] = {
        {QuillUtils::TimeYearConvert, TimeType::Year},
        {QuillUtils::TimeMonthConvert, TimeType::Month},
        {QuillUtils::TimeWeekConvert, TimeType::Week},
        {QuillUtils::TimeDayConvert, TimeType::Day},
        {QuillUtils::TimeHoursConvert, TimeType::Hours},
        {QuillUtils::TimeMinutesConvert, TimeType::Minutes},
        {QuillUtils::TimeSecondsConvert, TimeType::Seconds},
        {QuillUtils::TimeMinisecondsConvert, TimeType::Miniseconds},
    };
    // Target values run from 0 to 9 so that the -1 answers are compared as well, and the results
    // must match exactly, not just closely.
    for (const auto& c : converters)
        for (int to = 0; to <= 9; ++to)
            EXPECT_EQ(c.convert(3, static_cast<TimeType>(to)),
                      QuillUtils::Convert(3, c.from, static_cast<TimeType>(to)))
                << int(c.from) << " -> " << to;
}

TEST_F(Timers, ShedulerEvents) {
    ASSERT_TRUE(Sheduler::instance.get());
    EXPECT_EQ(Sheduler::instance.get()->gameObject()->name, "MonobehaviorSheduler");
    EXPECT_TRUE(Sheduler::IsGameStarted);

    int updates = 0, fixed = 0;
    int u = Sheduler::OnUpdate.Add([&] { ++updates; });
    int f = Sheduler::OnFixedUpdate.Add([&] { ++fixed; });
    engine->Run(60);  // one second of 60 Hz frames
    EXPECT_EQ(updates, 60);
    // Fixed updates come at 50 a second, independent of the frame rate; the margin of one allows
    // for rounding at the edge of the second.
    EXPECT_NEAR(fixed, 50, 1);
    // The events are static and these handlers refer to local variables, so they have to be
    // removed before the test returns.
    Sheduler::OnUpdate.Remove(u);
    Sheduler::OnFixedUpdate.Remove(f);
    engine->Step();
    EXPECT_EQ(updates, 60);

    bool ranRoutine = false;
    // The flag is passed as a parameter because a coroutine keeps its parameters in its frame,
    // while captures would stay in the temporary lambda, gone once this statement ends.
    Sheduler::PlayCoroutine([](bool* flag) -> tl::Routine {
        co_await tl::Wait(0.1f);
        *flag = true;
    }(&ranRoutine));
    // Ten frames are about 0.167 s, enough for the 0.1 s wait.
    engine->Run(10);
    EXPECT_TRUE(ranRoutine);

    int quits = 0, destroyed = 0;
    int q = Sheduler::OnGameQuit.Add([&] { ++quits; });
    int d = Sheduler::OnDestred.Add([&] { ++destroyed; });
    engine->SendApplicationQuit();
    EXPECT_EQ(quits, 1);
    // A frame is run before the checks so that the destruction has taken effect; afterwards the
    // instance reference reads as empty.
    tl::Destroy(Sheduler::instance.get()->gameObject());
    engine->Step();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(Sheduler::instance.get());
    Sheduler::OnGameQuit.Remove(q);
    Sheduler::OnDestred.Remove(d);
}

TEST(AtomicEvent, SnapshotsAndConcurrentSubscription) {
    Core::AtomicEvent ev;
    int a = 0, b = 0;
    int idB = 0;
    ev.Add([&] {
        ++a;
        // Added while raising: runs from the next raise on.
        if (a == 1) idB = ev.Add([&] { ++b; });
    });
    // The first raise adds the second handler without calling it; the second raise calls both;
    // after the removal b stays at 1.
    ev.Invoke();
    EXPECT_EQ(b, 0);
    ev.Invoke();
    EXPECT_EQ(b, 1);
    ev.Remove(idB);
    ev.Invoke();
    EXPECT_EQ(b, 1);

    // Four threads add 500 handlers each and remove those with odd i, leaving 250 per thread. The
    // total of 1000 holds only if no addition is lost and each id removes its own handler.
    Core::AtomicEvent many;
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                int id = many.Add([&] { ++calls; });
                if (i % 2) many.Remove(id);
            }
        });
    for (auto& t : threads)
        t.join();
    // Raised after the joins, so the list is complete and the count is exact.
    many.Invoke();
    EXPECT_EQ(calls.load(), 4 * 250);
}
