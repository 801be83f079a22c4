// The pause and continue popups in a small scene: what each button does, and that none
// acts while its popup is hidden.
#include <gtest/gtest.h>

#include "../support/FreshStore.h"
#include "flow/AudioManager.h"
#include "flow/GameManager.h"
#include "flow/PopupContinue.h"
#include "flow/PopupPause.h"
#include "foundations/PrefKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/render/Sprite.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "services/AdsControl.h"
#include "ui/ButtonSwitch.h"

using namespace tl;

namespace {

// Counts the game controllers built from the template. SetUp sets it to 0 before the scene loads,
// so the first controller makes it 1 and a replay makes it 2.
int gBuilt = 0;

// Every test starts with one running controller, both popups hidden, and a stored score and hold
// slot that a replay would wipe. The button handlers are called directly, so their own check for a
// hidden popup is what gets tested.
class PauseContinueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(store.Open(), PrefStore::OpenStatus::Opened);
        gBuilt = 0;
        Resources::RegisterTemplate(GameManager::kGamePlayTemplate, [](Transform* parent) {
            ++gBuilt;
            return GameObject::Create("Template", parent);
        });
        SceneManager::Register("pause-test", [] {
            BuildScope scope;
            GameObject::Create("Audio")->AddComponent<AudioManager>();
            GameObject* root = GameObject::Create("GameManager");
            auto* gm = root->AddComponent<GameManager>();
            gm->adsControl = root->AddComponent<AdsControl>();
            auto* cont = GameObject::Create("PopupContinue")->AddComponent<PopupContinue>();
            cont->gameManager = gm;
            auto* pause = GameObject::Create("PopupPause")->AddComponent<PopupPause>();
            pause->gameManager = gm;
            pause->adsControl = gm->adsControl;
            pause->popupContinue = cont;
            // Each pair joins an object name with the address of the popup field that receives the
            // switch, so one loop body builds both. They share the same two sprites, which is
            // enough because the tests compare a switch only with its own faces.
            for (auto [name, slot] : {std::pair{"Music", &pause->btnMusic}, {"Sound", &pause->btnSound}}) {
                GameObject* go = GameObject::Create(name, pause->gameObject());
                auto* sw = go->AddComponent<ButtonSwitch>();
                sw->imgAvatar = go->AddComponent<Image>();
                sw->avatarActive = Sprite::Load("art/pause/switch_sound_on.svg");
                sw->avatarDeactive = Sprite::Load("art/pause/switch_sound_off.svg");
                *slot = sw;
            }
        });
        SceneManager::LoadScene("pause-test");
        engine.Step();  // the first controller
        // These are written after the first controller has started, so that its start cannot
        // change them. The values 120 and 9 differ from the 0 and -1 a replay leaves behind.
        PlayerPrefs::SetInt(PrefKeys::KEY_SCORE, 120);
        PlayerPrefs::SetInt(PrefKeys::KEY_SHAPE_ID_DATA, 9);
    }
    PopupPause* Pause() { return FindObjectOfType<PopupPause>(); }
    PopupContinue* Continue() { return FindObjectOfType<PopupContinue>(); }
    // The default -999 is a value the tests never store, so a missing key can be told from a
    // stored 0 or -1.
    static int Pref(PrefKeys::Key key) { return PlayerPrefs::GetInt(key, -999); }
    // Score 0, hold slot forgotten, "IsReplay" set: the next game starts fresh.
    static void ExpectReplayMarked() {
        EXPECT_EQ(Pref(PrefKeys::KEY_IS_REPLAY), 1);
        EXPECT_EQ(Pref(PrefKeys::KEY_SCORE), 0);
        EXPECT_EQ(Pref(PrefKeys::KEY_SHAPE_ID_DATA), -1);
    }
    // The replay flag must be absent here, not merely 0, which shows that no handler wrote to it.
    static void ExpectNothingMarked() {
        EXPECT_EQ(Pref(PrefKeys::KEY_IS_REPLAY), -999);
        EXPECT_EQ(Pref(PrefKeys::KEY_SCORE), 120);
        EXPECT_EQ(Pref(PrefKeys::KEY_SHAPE_ID_DATA), 9);
    }

    FreshStore store;
    Engine engine{1.0 / 60.0};
};

TEST_F(PauseContinueTest, ShowReadsTheSwitchesFromTheAudioManager) {
    AudioManager* audio = AudioManager::Instance();
    // The music is switched off before Show, because Show is what copies the audio state into the
    // switches. The sound stays on, so the two switches must end up with different faces.
    audio->ToggleMusicStatus();  // off
    PopupPause* pop = Pause();
    pop->Show();
    EXPECT_TRUE(pop->IsShow());
    EXPECT_FALSE(pop->btnMusic->isActive);
    EXPECT_EQ(pop->btnMusic->imgAvatar->sprite(), pop->btnMusic->avatarDeactive);
    EXPECT_TRUE(pop->btnSound->isActive);
    EXPECT_EQ(pop->btnSound->imgAvatar->sprite(), pop->btnSound->avatarActive);

    // The switch flips its own face and raises OnClick; the popup toggles the store.
    pop->btnSound->OnClick.AddListener([pop] { pop->OnClick_Sound(); });
    // One call runs the whole path: the switch changes its face, the listener calls the popup, and
    // the popup toggles the audio manager. The preference is inverted, so sound off is stored as
    // 1.
    pop->btnSound->OnClick_ChangeState();
    EXPECT_FALSE(audio->isSoundEnabled);
    EXPECT_EQ(Pref(PrefKeys::KEY_IS_SOUND_ENABLED), 1);
    EXPECT_EQ(pop->btnSound->imgAvatar->sprite(), pop->btnSound->avatarDeactive);
}

TEST_F(PauseContinueTest, PauseReplayMarksAFreshGameAndAsksForAnInterstitial) {
    PopupPause* pop = Pause();
    GameManager* gm = pop->gameManager.get();
    // Both handlers run before Show and must leave the score, the hold slot, the replay flag and
    // the music as they were.
    pop->OnClick_Replay();  // hidden: nothing
    pop->OnClick_Music();
    ExpectNothingMarked();
    EXPECT_TRUE(AudioManager::Instance()->isMusicEnabled);

    pop->Show();
    pop->OnClick_Replay();
    EXPECT_FALSE(pop->IsShow());
    ExpectReplayMarked();
    // The ad request is recorded as its kind followed by the placement, and the latest entry must
    // be the one from this button.
    EXPECT_EQ(gm->adsControl->requests().back(), "inter:PopupPause_Replay");
    EXPECT_FALSE(gm->currentGamePlay) << "the old controller goes at once";
    // The delay is 0.5 s, and the extra 0.1 s gives six frames of margin. The count is 2 because
    // the first controller came from SetUp.
    engine.RunFor(0.6);
    EXPECT_EQ(gBuilt, 2) << "a new controller 0.5 s later";
}

TEST_F(PauseContinueTest, ContinuePopupReplayOrGoOn) {
    PopupContinue* pop = Continue();
    // Neither button may act on the hidden popup; the unchanged preferences cover both calls.
    pop->_OnclickReplay();
    pop->_OnclickContinue();
    ExpectNothingMarked();

    pop->Show();
    pop->_OnclickContinue();
    EXPECT_FALSE(pop->IsShow());
    ExpectNothingMarked();
    // Going on keeps the running game, so no second controller is built.
    EXPECT_EQ(gBuilt, 1);

    // The same popup is shown again, so closing it through one button must leave it usable for the
    // other.
    pop->Show();
    pop->_OnclickReplay();
    EXPECT_FALSE(pop->IsShow());
    ExpectReplayMarked();
    // The flag is read before time moves on, while the new controller has not been built yet.
    EXPECT_TRUE(PopupContinue::IsReplay());
    engine.RunFor(0.6);
    EXPECT_EQ(gBuilt, 2);
}

}  // namespace
