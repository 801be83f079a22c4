// The gift calendar's day rule as tables, the day check on the store (an unreadable stamp
// is a new date), and the claim-twice button asking for one video however often it is tapped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "../support/FreshStore.h"
#include "foundations/PrefKeys.h"
#include "foundations/VariableSystem.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/device/Clock.h"
#include "platform/ui/Button.h"
#include "rewards/DailyGiftRules.h"
#include "rewards/ItemDailyGift.h"
#include "rewards/PopupDailyGift.h"
#include "rewards/TimeDailyGift.h"
#include "services/AdsControl.h"
#include "services/RewardedStandIn.h"

using namespace tl;
using DailyGiftRules::State;

namespace {

// Checks the calendar's day rule twice: as plain functions over tables of cases, then through a
// small scene with a popup, three day items and the date watcher. The fixture opens the store and
// ties the clock to `device`, so the scene tests run on 7 March 2026. What a test writes to the
// store before Build() is what the components find when they start. Results are read back from the
// store and the popup. At builds the local times, at noon unless an hour is given.
DateTime At(int y, int mo, int d, int h = 12, int mi = 0) {
    return DateTime::FromParts(y, mo, d, h, mi, 0, DateTimeKind::Local);
}

TEST(DailyGiftRules, SameDayOnlyWhenDayMonthAndYearAllMatch) {
    // The rule compares calendar dates, not elapsed time: 0:01 to 23:59 is nearly 24 hours and
    // still one day, while 23:59 to 0:00 is a single minute and a new one.
    const struct {
        const char* what;
        std::optional<DateTime> stamp;
        DateTime now;
        bool same;
    } cases[] = {
        {"later the same day", At(2026, 3, 7, 0, 1), At(2026, 3, 7, 23, 59), true},
        {"past midnight", At(2026, 3, 7, 23, 59), At(2026, 3, 8, 0, 0), false},
        {"a clock set back a day", At(2026, 3, 8), At(2026, 3, 7), false},
        {"same day, next month", At(2026, 3, 7), At(2026, 4, 7), false},
        {"same day and month, next year", At(2026, 3, 7), At(2027, 3, 7), false},
        {"an unreadable stamp", std::nullopt, At(2026, 3, 7), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DailyGiftRules::IsSameDay(c.stamp, c.now), c.same) << c.what;
}

TEST(DailyGiftRules, ADateChangeMovesOnOnlyAfterAClaimAndStartsOverAfterTheLastDay) {
    State ticked2;
    ticked2.ticks = {true, true, true, false, false, false, false};
    State all;
    all.ticks.fill(true);
    // Days count from 0, so day 6 is the last of seven. Claiming day 2 leads to day 3 with the
    // ticks kept, claiming day 6 leads to day 0 with the ticks cleared, and an unclaimed day stays
    // where it is.
    const struct {
        const char* what;
        State before;
        int day, claimed;  // before: the day and whether its gift was collected
        int wantDay;
        bool ticksCleared;
    } cases[] = {
        {"collected day 3: day 4 next", ticked2, 2, 1, 3, false},
        {"nothing collected: stays", ticked2, 2, 0, 2, false},
        {"first day collected", State{}, 0, 1, 1, false},
        {"last day collected: over again", all, 6, 1, 0, true},
        {"last day open: stays", ticked2, 6, 0, 6, false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        c.before.day = c.day;
        c.before.isClaimDaily = c.claimed;
        // Starts true so that the check below proves a date change resets it, claimed or not.
        c.before.isShow = true;
        State after = DailyGiftRules::AfterDateChange(c.before);
        EXPECT_EQ(after.day, c.wantDay);
        EXPECT_FALSE(after.isClaimDaily);
        EXPECT_FALSE(after.isShow);
        EXPECT_EQ(after.ticks, c.ticksCleared ? State{}.ticks : c.before.ticks);
    }
}

class DailyGiftTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(store.Open(), PrefStore::OpenStatus::Opened);
        // With local time equal to UTC, the local ticks in `device` can serve as the UTC source
        // unchanged. The zone is reloaded after the variable is set so that the clock picks it up.
        setenv("TZ", "UTC", 1);
        Clock::ReloadTimeZone();
        Clock::SetUtcSource([this] { return device; });
        Clock::ResetUnbiased();
    }
    void TearDown() override {
        // The source captures this fixture, so it has to go before the fixture does.
        Clock::SetUtcSource(nullptr);
        Clock::ResetUnbiased();
    }
    // The calendar: three days of one turn each, and the date watcher.
    void Build() {
        SceneManager::Register("gift-test", [this] {
            BuildScope scope;
            GameObject* root = GameObject::Create("PopupDailyGift");
            popup = root->AddComponent<PopupDailyGift>();
            popup->adsControl = root->AddComponent<AdsControl>();
            popup->indexDayDailyGift = 2;
            GameObject* list = GameObject::Create("List", root);
            for (int i = 0; i < 3; ++i) {
                auto* item = GameObject::Create("Day", list)->AddComponent<ItemDailyGift>();
                item->popupDailyGift = popup;
                // One turn a day makes a doubled claim easy to tell: it must add exactly 2.
                item->indexRotationTurn = 1;
                popup->lstItemDaily.push_back(item);
            }
            popup->btnClaimDaily = GameObject::Create("Claim", root)->AddComponent<Button>();
            popup->btnClaimX2Daily = GameObject::Create("ClaimX2", root)->AddComponent<Button>();
            GameObject::Create("TimeDailyGift")->AddComponent<TimeDailyGift>()->popupDailyGift = popup;
        });
        SceneManager::LoadScene("gift-test");
        engine.Step();
    }

    FreshStore store;
    int64_t device = At(2026, 3, 7, 10).ticks;
    Engine engine{1.0 / 60.0};
    PopupDailyGift* popup = nullptr;
};

TEST_F(DailyGiftTest, AStampThatDoesNotReadAsADateCountsAsANewDate) {
    VariableSystem::SetLastTimeLoginDaily("not a date");
    // The claim is what lets the date change move on, from day 0 to day 1; unclaimed, the day
    // would stay at 0.
    VariableSystem::SetIsClaimDaily(true);
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_SHOW, true);
    Debug::ClearHistory();
    Build();
    EXPECT_EQ(VariableSystem::DayInDailyGift(), 1);
    EXPECT_FALSE(VariableSystem::IsClaimDaily());
    EXPECT_FALSE(PopupDailyGift::IsShowDaily());
    EXPECT_EQ(VariableSystem::LastTimeLoginDaily(), CultureDateTime::Format(Clock::UnbiasedNow()));
    int warned = 0;
    // Each matching line adds 1, so the warning must appear exactly once.
    for (const auto& line : Debug::History())
        warned += line.text.find("'not a date' does not read as a date") != std::string::npos;
    EXPECT_EQ(warned, 1);
}

TEST_F(DailyGiftTest, ASecondTapWhileTheVideoPlaysAsksForNothing) {
    ZorbPlayerPrefs::SetInt(PrefKeys::KEY_ROTATION_NUMBER, 0);
    Build();
    popup->Show();
    // No frame runs between these four taps, so the first one has to block the others at once, not
    // at the next step.
    popup->_OnclickClaimX2();
    popup->_OnclickClaimX2();
    popup->_OnclickClaim();  // nor can today's gift be taken plainly meanwhile
    popup->lstItemDaily[0]->OnclikItemDailyGift();
    EXPECT_EQ(popup->adsControl->requests().size(), 1u);
    EXPECT_FALSE(popup->btnClaimX2Daily->interactable());
    engine.RunFor(RewardedStandIn::kWatchSeconds + 0.2);
    // One turn, doubled. A plain claim slipping in beside the video would make it 3.
    EXPECT_EQ(ZorbPlayerPrefs::GetInt(PrefKeys::KEY_ROTATION_NUMBER), 2);
    EXPECT_TRUE(VariableSystem::IsClaimDaily());
    popup->Show();
    popup->_OnclickClaimX2();  // collected: no second video
    EXPECT_EQ(popup->adsControl->requests().size(), 1u);
}

}  // namespace
