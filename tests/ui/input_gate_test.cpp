// The button input gate: a press that asks the gate shuts it, so a quick second press never
// reaches the button; it reopens on real time; the back key is passed on, gate shut or not.
#include <gtest/gtest.h>

#include "../platform/ui/UiTestSupport.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "ui/InputManager.h"

using namespace tl;

namespace {

class InputGateTest : public test::UiTest {
  protected:
    InputGateTest() {
        InputManager::isTouchAvailable = true;
        InputManager::OnBackButtonPressedEvent.RemoveAllListeners();
        gate = GameObject::Create("InputManager")->AddComponent<InputManager>();
        button = MakeBox("Button", {0, 0}, {2, 1})->gameObject()->AddComponent<Button>();
        // The screen buttons' pattern: ask the gate first, act only when it lets the press through.
        button->onClick.AddListener([this] {
            ++delivered;
            if (gate->canInput(0.25f, true)) ++acted;
        });
        engine.Step();
    }
    ~InputGateTest() override {
        Time::timeScale = 1;
        InputManager::isTouchAvailable = true;
        InputManager::OnBackButtonPressedEvent.RemoveAllListeners();
    }

    InputManager* gate = nullptr;
    Button* button = nullptr;
    int delivered = 0;
    int acted = 0;
};

TEST_F(InputGateTest, ASecondPressWithinTheDelayNeverReachesTheButton) {
    const struct {
        const char* what;
        float timeScale;
        int framesBetween;  // between the first tap's release and the second tap's press
        int acted;
    } cases[] = {
        {"at once", 1, 0, 1},
        {"0.2 s later", 1, 10, 1},
        {"0.37 s later", 1, 20, 2},
        {"0.37 s later, game time stopped", 0, 20, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        delivered = acted = 0;
        Time::timeScale = c.timeScale;
        Tap({0, 0});
        EXPECT_FALSE(InputManager::isTouchAvailable);
        EXPECT_FALSE(system->enabled()) << "the shut gate switches the event system off";
        engine.Run(c.framesBetween);
        Tap({0, 0});
        EXPECT_EQ(acted, c.acted);
        EXPECT_EQ(delivered, c.acted) << "a refused press is not delivered at all";
        engine.Run(30);  // the gate is open again for the next case
        EXPECT_TRUE(InputManager::isTouchAvailable);
        EXPECT_TRUE(system->enabled());
    }
}

TEST_F(InputGateTest, AShutGateStaysShutUntilOpenedAndAskingWithoutDisablingLeavesItOpen) {
    EXPECT_TRUE(gate->canInput(0.25f, false));
    EXPECT_TRUE(InputManager::isTouchAvailable);
    gate->DisableTouch();
    EXPECT_FALSE(gate->canInput(0.25f, true));
    engine.Run(120);
    Tap({0, 0});
    EXPECT_EQ(delivered, 0);
    gate->EnableTouch();
    Tap({0, 0});
    EXPECT_EQ(acted, 1);
}

TEST_F(InputGateTest, ALaterShutRestartsTheWait) {
    gate->DisableTouchForDelay(0.25f);
    engine.Run(10);
    gate->DisableTouchForDelay(0.25f);
    engine.Run(10);  // past the first wait, inside the second
    EXPECT_FALSE(InputManager::isTouchAvailable);
    engine.Run(10);
    EXPECT_TRUE(InputManager::isTouchAvailable);
}

TEST_F(InputGateTest, TheManagerGoingAwayWhileShutReopensTheGate) {
    Tap({0, 0});
    ASSERT_FALSE(InputManager::isTouchAvailable);
    gate->gameObject()->SetActive(false);
    EXPECT_TRUE(InputManager::isTouchAvailable);
    EXPECT_TRUE(system->enabled());
}

TEST_F(InputGateTest, TheBackKeyIsPassedOnWhileTheGateIsShutAndNotOnceTheManagerIsOff) {
    int backs = 0;
    InputManager::OnBackButtonPressedEvent.AddListener([&] { ++backs; });
    Input::PushKey("Escape");
    engine.Step();
    EXPECT_EQ(backs, 1);
    gate->DisableTouch();
    Input::PushKey("Escape");
    Input::PushKey("Escape");
    engine.Step();
    EXPECT_EQ(backs, 3) << "one event per press, also with the gate shut";
    gate->EnableTouch();
    gate->SetEnabled(false);
    Input::PushKey("Escape");
    engine.Step();
    EXPECT_EQ(backs, 3);
}

}  // namespace
