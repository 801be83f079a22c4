/*
 * Runs the rescue offer from its opening to a single answer. Show resets the state and starts the
 * TimeAnimation coroutine, which counts time_ down frame by frame. The flag deciding_ is true only
 * while an answer is still open, so the video's callback, the close button and the expired
 * countdown cannot each settle the same offer. A granted rescue goes to the game at once, and
 * isRescue then tells the coroutine to hide the popup; a refusal is reported and hidden by
 * OnClick_Close.
 */
#include "puzzle/rescue/PopupRescue.h"

#include <cmath>

#include "flow/AudioManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/play/ScoreManager.h"
#include "services/AdsControl.h"
#include "ui/NumberFont.h"

namespace {

// The game on the board now; never creates one (a Singleton lookup would).
GamePlay* CurrentGame() {
    return tl::FindObjectOfType<GamePlay>();
}

}  // namespace

void PopupRescue::Show() {
    isRescue = false;
    isPauseTime = false;
    deciding_ = true;
    time_ = kCountdown;
    LoadScore();
    // An earlier countdown must end first, or two coroutines would both subtract from time_.
    if (countdown_) StopRoutine(countdown_);
    RunShow(0);
    countdown_ = StartRoutine(TimeAnimation());
}

void PopupRescue::Hide() {
    deciding_ = false;
    RunHide(0);
}

void PopupRescue::LoadScore() {
    GamePlay* play = CurrentGame();
    ScoreManager* score = play ? play->GetComponent<ScoreManager>() : nullptr;
    if (txtScore) txtScore->SetNumber(score ? score->Score() : 0);
}

int PopupRescue::ShownTime() const {
    NumberFont* t = txtTime.get();
    if (!t || !t->gameObject()->activeInHierarchy()) return -1;
    return t->Number();
}

tl::Routine PopupRescue::TimeAnimation() {
    auto play = [](const tl::AudioClipPtr& clip) {
        if (clip) AudioManager::Instance()->PlaySound(clip);
    };
    if (btnClose) btnClose->SetActive(false);
    if (txtTime) txtTime->gameObject()->SetActive(false);
    co_await tl::Wait(0.5f);
    if (txtTime) {
        txtTime->gameObject()->SetActive(true);
        txtTime->SetNumber(int(kCountdown));
    }
    play(clipClock);
    time_ = kCountdown;
    bool held = false;
    for (;;) {
        // Ends the loop when the popup has been hidden by another path, such as OnClick_Close.
        if (!IsShow()) co_return;
        if (isRescue) {
            Hide();
            co_return;
        }
        if (time_ > 0) {
            if (isPauseTime) {
                // Once per hold, not every frame: the log is read by people.
                if (!held) Debug::Log("Pause Countdown");
                held = true;
            } else {
                held = false;
                if (time_ <= kCloseFrom && btnClose && !btnClose->activeSelf()) btnClose->SetActive(true);
                time_ -= tl::Time::deltaTime;
                // Rounding up keeps each number on screen for its full second: 4.98 still shows 5,
                // and 4 appears with its tick once time_ reaches 4.0. The max keeps a last step
                // below zero from showing a negative number.
                int shown = std::max(0, int(std::ceil(time_)));
                if (txtTime && shown != txtTime->Number()) {
                    txtTime->SetNumber(shown);
                    play(clipClock);
                }
            }
        } else {
            if (txtTime) txtTime->SetNumber(0);
            co_await tl::Wait(0.5f);
            // Running out takes the same path as the close button, and does nothing if the offer
            // was already answered.
            OnClick_Close();
            co_return;
        }
        co_await tl::NextFrame();
    }
}

void PopupRescue::OnClick_Rescue() {
    // Not once the countdown has run out: the offer is being declined.
    if (!IsShow() || !deciding_ || isPauseTime || time_ <= 0) return;
    isPauseTime = true;
    AudioManager::Instance()->PlayButtonClickSound();
    AdsControl* ads = adsControl ? adsControl.get() : AdsControl::Instance();
    tl::Ref<PopupRescue> self(this);
    ads->ShowRewardAds(ShowRewardAds_Where, [self](bool ok) {
        if (self) self->OnComplete_RewardAds(ok);
    });
}

void PopupRescue::OnComplete_RewardAds(bool isSuccess) {
    isPauseTime = false;
    if (!isSuccess || !deciding_ || !IsShow()) return;
    // Cleared before the game is told, so a repeated callback or a close press cannot answer
    // again.
    deciding_ = false;
    if (GamePlay* play = CurrentGame()) play->OnRescueDone(false);
    isRescue = true;  // the countdown hides the popup on its next frame
}

void PopupRescue::OnClick_Close() {
    if (!IsShow() || !deciding_) return;
    AudioManager::Instance()->PlayButtonClickSound();
    deciding_ = false;
    if (GamePlay* play = CurrentGame()) play->OnRescueDiscarded();
    Hide();
}
