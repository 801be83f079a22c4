// The rotation stock and mode, the slot badge and turn timing, and the hold-slot hint's
// hand, on bare components driven by the engine's fixed 60 Hz clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "../support/FreshStore.h"
#include "foundations/PrefKeys.h"
#include "platform/core/Engine.h"
#include "platform/device/Clock.h"
#include "platform/render/Sprite.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "puzzle/hold/HelpSaveBlock.h"
#include "puzzle/hold/SaveBlockParent.h"
#include "puzzle/rotation/ShapeParent.h"
#include "puzzle/rotation/ShapeRotationControl.h"
#include "puzzle/tray/ShapeInfo.h"
#include "ui/MenuAnim.h"

namespace {

using tl::DateTime;

DateTime Day(int y, int m, int d, int h = 12) {
    return DateTime::FromParts(y, m, d, h, 0, 0, tl::DateTimeKind::Local);
}

class Rotation : public ::testing::Test {
  protected:
    FreshStore store;  // before the engine: objects write the store on their way out
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tl::Clock::ReloadTimeZone();
        ASSERT_EQ(store.Open(), tl::PrefStore::OpenStatus::Opened);
    }
    void TearDown() override {
        tl::Clock::SetUtcSource(nullptr);
        tl::PlayerPrefs::Close();
    }

    static void SetToday(DateTime t) {
        int64_t ticks = t.ticks;
        tl::Clock::SetUtcSource([ticks] { return ticks; });
    }

    tl::Image* Indicator(const char* name, tl::GameObject* parent, bool on) {
        auto* img = tl::GameObject::Create(name, parent)->AddComponent<tl::Image>();
        img->SetEnabled(on);
        return img;
    }

    // A controller with its indicators, a face, two tray slots and an offer popup.
    ShapeRotationControl* Build() {
        {
            tl::BuildScope scope;  // Awake after the fields are set, as in the template
            BuildParts();
        }
        engine.Step();  // Start: the daily top-up
        return rot;
    }

    void BuildParts() {
        tl::GameObject* root = tl::GameObject::Create("GamePlay");
        rot = root->AddComponent<ShapeRotationControl>();
        rot->imgRotaionOn = Indicator("On", root, false);
        rot->imgRotaionOff = Indicator("Off", root, true);
        rot->imgBtnRotation = Indicator("Face", root, true);
        rot->arrSprBtnRotation = {tl::Sprite::Load("art/rotation/button-face-empty.svg"),
                                  tl::Sprite::Load("art/rotation/button-face.svg")};
        rot->imgAdd_1 = Indicator("Add", root, true);
        rot->imgMinus_1 = Indicator("Minus", root, true);
        for (int i = 0; i < 2; ++i) {
            auto* slot = tl::GameObject::Create("Slot", root)->AddComponent<ShapeParent>();
            slot->shapeParentID = i;
            slot->rotation = true;  // as after dealing a rotatable shape
            rot->shapeParents.emplace_back(slot);
        }
        tl::GameObject* popup = tl::GameObject::Create("Offer", root);
        rot->popupBuy = popup->AddComponent<MenuAnim>();
    }

    bool SlotsEnabled() const {
        for (auto& p : rot->shapeParents)
            if (!p->IsEnable()) return false;
        return true;
    }

    tl::Engine engine;
    ShapeRotationControl* rot = nullptr;
};

TEST_F(Rotation, NewDayIsAnEarlierCalendarDay) {
    struct Case {
        DateTime last, now;
        bool newDay;
    } cases[] = {
        {DateTime::MinValue(), Day(2026, 5, 1), true},    // never topped up
        {Day(2026, 5, 1, 23), Day(2026, 5, 2, 0), true},  // an hour later, past midnight
        {Day(2026, 5, 2, 0), Day(2026, 5, 2, 23), false},
        {Day(2025, 12, 31), Day(2026, 1, 1), true},  // earlier year, later day of its year
        {Day(2026, 5, 3), Day(2026, 5, 2), false},   // the clock was turned back
        {Day(2027, 1, 1), Day(2026, 12, 31), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShapeRotationControl::IsNewDay(c.last, c.now), c.newDay)
            << c.last.Year() << "-" << c.last.Month() << "-" << c.last.Day() << " -> " << c.now.Year() << "-"
            << c.now.Month() << "-" << c.now.Day();
}

TEST_F(Rotation, DailyTopUpFillsToFiveOncePerDay) {
    struct Case {
        const char* name;
        std::optional<int> stock;
        std::optional<DateTime> last;
        int expected;
        bool dateWritten;
    } cases[] = {
        {"first run", std::nullopt, std::nullopt, 5, true},
        {"3 on a new day", 3, Day(2026, 5, 1), 5, true},
        {"7 on a new day", 7, Day(2026, 5, 1), 7, false},
        {"3 on the same day", 3, Day(2026, 5, 2, 8), 3, false},
        {"date after today", 0, Day(2026, 5, 9), 0, false},
    };
    const DateTime today = Day(2026, 5, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tl::PlayerPrefs::DeleteAll();
        if (c.stock) tl::PlayerPrefs::SetInt(PrefKeys::KEY_ROTATION_NUMBER, *c.stock);
        std::string before;
        if (c.last) {
            before = tl::CultureDateTime::Format(*c.last);
            tl::PlayerPrefs::SetString(PrefKeys::KEY_ROTATION_DAY_REWARD, before);
        }
        SetToday(today);
        Build();
        EXPECT_EQ(rot->NumberRotation(), c.expected);
        std::string after = tl::PlayerPrefs::GetString(PrefKeys::KEY_ROTATION_DAY_REWARD);
        if (c.dateWritten)
            EXPECT_EQ(after, tl::CultureDateTime::Format(today));
        else
            EXPECT_EQ(after, before);
        tl::Destroy(rot->gameObject());
        engine.Step();
    }
}

TEST_F(Rotation, ModeFollowsTheStock) {
    tl::PlayerPrefs::SetInt(PrefKeys::KEY_ROTATION_NUMBER, 2);
    SetToday(Day(2026, 5, 2));
    tl::PlayerPrefs::SetString(PrefKeys::KEY_ROTATION_DAY_REWARD,
                               tl::CultureDateTime::Format(Day(2026, 5, 2)));
    Build();
    ASSERT_EQ(rot->NumberRotation(), 2);
    EXPECT_FALSE(rot->RotaitonEnable());  // the template's indicator starts off
    EXPECT_FALSE(SlotsEnabled());

    rot->SetRotaionEnable(true);
    EXPECT_TRUE(rot->RotaitonEnable());
    EXPECT_FALSE(rot->imgRotaionOff->enabled());
    EXPECT_TRUE(SlotsEnabled());
    EXPECT_EQ(rot->imgBtnRotation->sprite(), rot->arrSprBtnRotation[1]);

    rot->Number_Minus_1(0);
    EXPECT_EQ(rot->NumberRotation(), 1);
    EXPECT_TRUE(rot->RotaitonEnable());
    rot->Number_Minus_1(0);  // the last turn: the mode goes off and neither ring shows
    EXPECT_EQ(rot->NumberRotation(), 0);
    EXPECT_FALSE(rot->RotaitonEnable());
    EXPECT_FALSE(rot->imgRotaionOff->enabled());
    EXPECT_FALSE(SlotsEnabled());
    EXPECT_EQ(rot->imgBtnRotation->sprite(), rot->arrSprBtnRotation[0]);
    rot->Number_Minus_1(0);
    EXPECT_EQ(rot->NumberRotation(), 0);  // never below zero

    // With no turns the button offers more and leaves the mode alone.
    rot->OnClick_Rotation();
    EXPECT_TRUE(rot->IsOfferShown());
    EXPECT_FALSE(rot->RotaitonEnable());
    rot->SetRotaionEnable(true);
    EXPECT_FALSE(rot->RotaitonEnable());

    // A cancelled video closes the offer and adds nothing; a watched one adds five.
    rot->OnComplete_RewardAds(false);
    EXPECT_FALSE(rot->IsOfferShown());
    EXPECT_EQ(rot->NumberRotation(), 0);
    rot->OnClick_OpenBuy();
    rot->OnComplete_RewardAds(true);
    EXPECT_FALSE(rot->IsOfferShown());
    EXPECT_EQ(rot->NumberRotation(), 5);
    EXPECT_TRUE(rot->imgRotaionOff->enabled());
    EXPECT_FALSE(rot->RotaitonEnable());
}

TEST_F(Rotation, MarkerFloatsUpAfterItsDelay) {
    Build();
    tl::Transform* marker = rot->imgAdd_1->transform();
    EXPECT_FALSE(marker->gameObject()->activeSelf());
    rot->Number_Add_1(0.3f);
    engine.RunFor(0.25);
    EXPECT_FALSE(marker->gameObject()->activeSelf());
    engine.RunFor(0.1);
    EXPECT_TRUE(marker->gameObject()->activeSelf());
    // 70 units at 150 per second: under half a second.
    engine.RunFor(0.4);
    EXPECT_TRUE(marker->gameObject()->activeSelf());
    EXPECT_GT(marker->anchoredPosition().y, 80);
    engine.RunFor(0.1);
    EXPECT_FALSE(marker->gameObject()->activeSelf());
    EXPECT_EQ(marker->anchoredPosition(), ShapeRotationControl::kMarkerFrom);
}

TEST_F(Rotation, SlotTurnsForItsDurationWithTheBadgeSpinningFast) {
    tl::GameObject* go = tl::GameObject::Create("Slot");
    auto* slot = go->AddComponent<ShapeParent>();
    auto* badge = tl::GameObject::Create("Badge", go)->AddComponent<tl::Image>();
    badge->SetEnabled(false);
    slot->imgRotation = badge;
    slot->rotation = true;
    slot->SetEnable(true);
    ASSERT_TRUE(slot->BadgeShown());
    engine.Run(60);  // idle: -15 degrees a second
    EXPECT_NEAR(badge->transform()->localRotation(), -15, 0.5);

    int done = 0;
    slot->SetRotating(0.35f, [&] { ++done; });
    EXPECT_TRUE(slot->IsRotating());
    engine.RunFor(0.3);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(slot->IsRotating());
    engine.RunFor(0.1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(slot->IsRotating());
    // 0.35 s at -540 degrees a second on top of the idle turn.
    EXPECT_NEAR(badge->transform()->localRotation(), -15 - 0.35 * 540, 12);

    // A hidden badge stands still; a slot whose shape cannot turn never shows it.
    slot->SetShowImgRotation(false);
    float at = badge->transform()->localRotation();
    engine.Run(30);
    EXPECT_EQ(badge->transform()->localRotation(), at);
    slot->SetDefault();
    slot->SetShowImgRotation(true);
    EXPECT_FALSE(slot->BadgeShown());
    EXPECT_EQ(slot->ShapeID(), -1);
}

TEST_F(Rotation, HoldHintPressesGlidesAndStopsAtOnce) {
    // World units: the hand's canvas maps one layout unit to 0.01 world units, so the
    // glide of 100 units a second covers one world unit a second.
    tl::GameObject* canvas = tl::GameObject::Create("Canvas");
    canvas->transform()->SetLocalScale({0.01f, 0.01f, 1});
    auto* help = canvas->AddComponent<HelpSaveBlock>();
    auto* hand = tl::GameObject::Create("Hand", canvas)->AddComponent<tl::Image>();
    hand->gameObject()->SetActive(false);
    help->imgHand = hand;
    tl::GameObject* hold = tl::GameObject::Create("Hold");
    hold->transform()->SetPosition({0, -2, 0});
    help->saveBlockParent = hold->AddComponent<SaveBlockParent>();
    tl::GameObject* shapeGo = tl::GameObject::Create("Shape");
    shapeGo->transform()->SetPosition({0, 0, 0});
    auto* shape = shapeGo->AddComponent<ShapeInfo>();
    engine.Step();

    help->StartTutorial(shape);
    tl::Transform* t = hand->transform();
    EXPECT_TRUE(hand->gameObject()->activeSelf());
    EXPECT_TRUE(help->IsRunning());
    engine.RunFor(0.1);  // pressing: 1 -> 0.8 at 1 a second, on the shape
    EXPECT_NEAR(t->localScale().x, 0.9f, 0.03f);
    EXPECT_NEAR(t->position().y, 0, 1e-4);
    engine.RunFor(0.1 + 0.25);  // pressed, then the pause
    EXPECT_NEAR(t->localScale().x, 0.8f, 1e-4);
    EXPECT_NEAR(t->position().y, 0, 0.05);
    engine.RunFor(1.0);  // half way down the 2 world units
    EXPECT_NEAR(t->position().y, -1, 0.1);
    help->StartTutorial(shape);  // a second fit check of the same tray: the hint goes on
    // The rest of the glide, the 0.2 s pause, and the hand is back on the shape at scale 1.
    double arrived = -1, back = -1;
    for (int frame = 1; frame < 300 && back < 0; ++frame) {
        engine.Step();
        if (arrived < 0 && t->position().y < -2 + 1e-3) arrived = frame / 60.0;
        if (arrived >= 0 && t->position().y > -1e-3) back = frame / 60.0;
    }
    EXPECT_NEAR(arrived, 1.0, 0.1);  // frame steps of the press and the pause
    EXPECT_NEAR(back - arrived, 0.2, 0.05);
    EXPECT_GT(t->localScale().x, 0.95f);

    help->StopTutorial();
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    EXPECT_TRUE(help->IsComplete());
    EXPECT_FALSE(help->IsRunning());
    engine.RunFor(0.6);
    EXPECT_FALSE(hand->gameObject()->activeSelf());
}

}  // namespace
