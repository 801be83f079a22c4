// The message popups: the no-connection notice at every new game while offline, closed by OK
// only once online; the message with OK; the spinner turning only while it shows.
#include <gtest/gtest.h>

#include "../support/FreshStore.h"
#include "flow/AudioManager.h"
#include "flow/GameManager.h"
#include "flow/PopupLoading.h"
#include "flow/PopupMessage.h"
#include "flow/PopupNoInternet.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/ui/Text.h"
#include "services/AdsControl.h"

using namespace tl;

namespace {

// Device::ForceReachability takes a plain int, so the enum values are cast once here.
constexpr int kOffline = static_cast<int>(NetworkReachability::NotReachable);
constexpr int kOnline = static_cast<int>(NetworkReachability::ReachableViaLocalAreaNetwork);

// Each test picks the reachability and calls Start itself, because the notice makes its first
// decision while the scene starts.
class MessagePopupsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(store.Open(), PrefStore::OpenStatus::Opened);
        Resources::RegisterTemplate(GameManager::kGamePlayTemplate,
                                    [](Transform* parent) { return GameObject::Create("Template", parent); });
        SceneManager::Register("message-test", [] {
            BuildScope scope;
            GameObject::Create("Audio")->AddComponent<AudioManager>();
            GameObject* root = GameObject::Create("GameManager");
            auto* gm = root->AddComponent<GameManager>();
            gm->adsControl = root->AddComponent<AdsControl>();
            // The registered template is a bare object with nothing to connect, so the wiring hook
            // is given an empty function.
            gm->wireGamePlay = [](GameObject*) {};
            gm->popupNoInternet = GameObject::Create("PopupNoInternet")->AddComponent<PopupNoInternet>();
            auto* message = GameObject::Create("PopupMessage")->AddComponent<PopupMessage>();
            message->txtMessage = GameObject::Create("Text", message->gameObject())->AddComponent<Text>();
            auto* loading = GameObject::Create("PopupLoading")->AddComponent<PopupLoading>();
            loading->imgLoading = GameObject::Create("Spinner", loading->gameObject())->transform();
        });
    }
    // The forced reachability is set through a static call and would outlive this fixture's
    // engine, so every test ends by putting -1 in its place.
    void TearDown() override { Device::ForceReachability(-1); }
    void Start(int reachability) {
        // The reachability has to be forced before the scene loads: the notice is decided by the
        // time the first step ends, and a later change would not alter it.
        Device::ForceReachability(reachability);
        SceneManager::LoadScene("message-test");
        engine.Step();  // the first controller is wired
    }
    static GameManager* Manager() { return FindObjectOfType<GameManager>(); }
    static PopupNoInternet* NoInternet() { return FindObjectOfType<PopupNoInternet>(true); }

    FreshStore store;
    Engine engine{1.0 / 60.0};
};

// Each case loads the scene again, so a notice left showing by one case cannot leak into the next.
// The last case relies on this: it expects a hidden notice right after two cases that ended with a
// visible one.
TEST_F(MessagePopupsTest, TheNoticeShowsAtEveryNewGameWhileOffline) {
    const struct {
        const char* what;
        int atStart, atReplay;
        bool shownAtStart, shownAtReplay;
    } cases[] = {
        {"online throughout", kOnline, kOnline, false, false},
        {"offline throughout", kOffline, kOffline, true, true},
        {"offline, then online", kOffline, kOnline, true, true},  // nothing hides it but OK
        {"online, then offline", kOnline, kOffline, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.atStart);
        EXPECT_EQ(NoInternet()->IsShow(), c.shownAtStart);
        Device::ForceReachability(c.atReplay);
        Manager()->Replay(0);
        // The replay finishes over later frames, so the notice is read only after three of them.
        engine.Run(3);
        EXPECT_EQ(NoInternet()->IsShow(), c.shownAtReplay);
    }
}

// The button reads the reachability at the moment of the click. Coming online does not hide the
// notice by itself; a second click is needed.
TEST_F(MessagePopupsTest, OkClosesTheNoticeOnlyOnceTheDeviceIsOnline) {
    Start(kOffline);
    PopupNoInternet* pop = NoInternet();
    ASSERT_TRUE(pop->IsShow());
    pop->OnClick_OK();
    EXPECT_TRUE(pop->IsShow()) << "still offline";
    Device::ForceReachability(kOnline);
    pop->OnClick_OK();
    EXPECT_FALSE(pop->IsShow());
    // Going offline again makes sure that a click on the hidden notice neither reopens it nor
    // depends on the connection.
    Device::ForceReachability(kOffline);
    pop->OnClick_OK();
    EXPECT_FALSE(pop->IsShow()) << "a hidden notice ignores its button";
}

TEST_F(MessagePopupsTest, TheMessageShowsItsTextAndOkClosesIt) {
    Start(kOnline);
    auto* pop = FindObjectOfType<PopupMessage>(true);
    // A click before anything was shown must leave the popup hidden.
    pop->OnClick_OK();
    EXPECT_FALSE(pop->IsShow());
    pop->Show("Saved.");
    EXPECT_TRUE(pop->IsShow());
    EXPECT_EQ(pop->txtMessage->text(), "Saved.");
    pop->OnClick_OK();
    EXPECT_FALSE(pop->IsShow());
}

// The angle is read straight from the spinner's transform, and the popup's own velocity serves as
// the expected value, so a changed speed needs no change here.
TEST_F(MessagePopupsTest, TheSpinnerTurnsClockwiseAtItsVelocityOnlyWhileShown) {
    Start(kOnline);
    auto* pop = FindObjectOfType<PopupLoading>(true);
    Transform* spinner = pop->imgLoading.get();
    engine.Run(30);
    EXPECT_EQ(spinner->localRotation(), 0) << "hidden: still";
    pop->Show();
    // If the second call started another spin beside the first, the spinner would turn by twice
    // the velocity in the second measured below.
    pop->Show();  // a second show keeps one spin
    const float before = spinner->localRotation();
    // Sixty frames of 1/60 s make one second, so the change in angle should equal the velocity in
    // degrees per second. One degree is allowed for rounding over the sixty additions. The plain
    // difference works only because the angle is not wrapped in between.
    engine.Run(60);
    EXPECT_NEAR(spinner->localRotation() - before, pop->velocity, 1.0f) << "one second's turn";
    EXPECT_LT(pop->velocity, 0) << "negative degrees turn clockwise";
    pop->Hide();
    // The resting angle is sampled one frame after Hide, and from then on it must stay exactly
    // equal for thirty frames.
    engine.Step();
    const float hidden = spinner->localRotation();
    engine.Run(30);
    EXPECT_EQ(spinner->localRotation(), hidden);
}

}  // namespace
