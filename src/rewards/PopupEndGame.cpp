#include "rewards/PopupEndGame.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "flow/AudioManager.h"
#include "flow/FlowKeys.h"
#include "flow/GameManager.h"
#include "foundations/VariableSystem.h"
#include "platform/core/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "rewards/BestScore.h"
#include "rewards/PopupDailyGift.h"
#include "rewards/PopupDoubleScoreBooster.h"
#include "rewards/PopupLeaderboardFake.h"
#include "rewards/PopupTutorialDoubleScore.h"
#include "services/AdsControl.h"
#include "services/LogManager.h"
#include "ui/NumberFont.h"

using namespace tl;

namespace {

void SetActive(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

// A count-up value as a score: truncated toward zero, never below 0 nor past the largest score.
int AsScore(double value) {
    if (!(value > 0)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

}  // namespace

int PopupEndGame::BestScore() {
    return BestScoreOfCurrentMode();
}

int PopupEndGame::Doubled(int score) {
    if (score <= 0) return 0;
    return score > INT_MAX / 2 ? INT_MAX : score * 2;
}

void PopupEndGame::Start() {
    if (Text* point = txtPoint.get()) outlineTxtPoint = point->outlineWidth();
    if (putMoreGameIcon && imgMoreGame) putMoreGameIcon(imgMoreGame.get());
}

void PopupEndGame::Show(int score) {
    IsEndGame = true;
    scoreFake = score;
    if (gameManager) gameManager->DestroyCurrentGamePlay();
    // The card opened again for a doubled new best is the same finished game.
    const bool finishedGame = !IsClickDouble;
    if (finishedGame) {
        PlayerPrefs::SetInt(KEY_CURRENT_LEVEL, PlayerPrefs::GetInt(KEY_CURRENT_LEVEL, 0) + 1);
        PlayerPrefs::Save();
    }
    if (txtScore) txtScore->SetNumber(score);
    if (txtBestScore) txtBestScore->SetNumber(BestScore());
    StartRoutine(Appear(finishedGame));

    // The booster: its count shows once doubling has been introduced; until then, the hint
    // points at the double button as soon as the daily gift has been seen.
    const bool introduced = VariableSystem::IsFirstScoreBooster();
    SetActive(imgCircleValueX2.get(), introduced);
    if (introduced) UpdateBoosterBadge();
    if (!introduced && VariableSystem::isFirstShowDailyGift()) ShowTutorialX2();
    UpdateBtnX2();
    SetActive(imgFrameNewBest.get(), false);
    SetActive(imgHandClickDouble.get(), false);
    StartRoutine(CompareLater());
}

Routine PopupEndGame::Appear(bool finishedGame) {
    // Real time: an interstitial may hold the game's time scale at 0 meanwhile.
    co_await WaitRealtime(0.3f);
    AudioManager::Instance()->PlayGameOverSound();
    ArrangeButtons();
    RunShow(0.3f);
    if (!finishedGame) co_return;
    // Once per finished game: the card reopened after a doubled best asks nothing again.
    ++followUpChecks_;
    StartRoutine(FirstGift());
    // Until doubling has been introduced no prompt follows the card.
    if (VariableSystem::IsFirstScoreBooster()) StartRoutine(CheckShowPopup(0.6f));
}

void PopupEndGame::ArrangeButtons() {
    SetActive(btnDailyGift.get(), static_cast<bool>(popupDailyGift));
    SetActive(btnLeaderboard.get(), static_cast<bool>(showLeaderboard));
    Image* icon = imgMoreGame.get();
    SetActive(btnMoreGame.get(), icon && icon->sprite() && openMoreGames);
    Transform* row = buttonRow.get();
    if (!row) return;
    int shown = 0;
    for (int i = 0; i < row->childCount(); ++i)
        if (row->GetChild(i)->gameObject()->activeSelf()) ++shown;
    float x = -buttonRowStep * (shown - 1) / 2.0f;
    for (int i = 0; i < row->childCount(); ++i) {
        Transform* b = row->GetChild(i);
        if (!b->gameObject()->activeSelf()) continue;
        b->SetAnchoredPosition({x, b->anchoredPosition().y});
        x += buttonRowStep;
    }
}

Routine PopupEndGame::FirstGift() {
    co_await Wait(0.3f);
    // Once in the life of the installation: the daily gift opens by itself after the first game.
    if (VariableSystem::isFirstShowDailyGift()) co_return;
    if (PopupDailyGift* gift = popupDailyGift.get()) {
        gift->Show();
        VariableSystem::SetIsFirstShowDailyGift(true);
    }
}

Routine PopupEndGame::CheckShowPopup(float delay) {
    if (delay > 0) co_await Wait(delay);
    int level = PlayerPrefs::GetInt(KEY_CURRENT_LEVEL, 0);
    if (popupPushGame.Due(level)) {
        popupPushGame.show();
        // The rate prompt only ever comes after the cross-promotion has closed.
        while (popupPushGame.Showing())
            co_await NextFrame();
    }
    if (popupRate.Due(level)) popupRate.show();
}

void PopupEndGame::Hide() {
    IsEndGame = false;
    RunHide(0);
}

// ---- buttons ----

void PopupEndGame::OnClick_Replay() {
    if (!IsShow() || RatePromptShowing()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    if (gameManager) gameManager->Replay(0.5f);
    IsClickDouble = false;
    PlayerPrefs::SetInt(KEY_SHAPE_ID_DATA, -1);
    Hide();
}

void PopupEndGame::OnClick_Leaderboard() {
    if (!IsShow() || RatePromptShowing() || !showLeaderboard) return;
    AudioManager::Instance()->PlayButtonClickSound();
    showLeaderboard();
}

void PopupEndGame::OnClick_MoreGame() {
    if (!IsShow() || RatePromptShowing() || !openMoreGames) return;
    AudioManager::Instance()->PlayButtonClickSound();
    openMoreGames();
}

void PopupEndGame::OnclickDailyGift() {
    if (PopupDailyGift* gift = popupDailyGift.get()) gift->Show();
}

void PopupEndGame::_OnclickBtnDailyGIft() {
    OnclickDailyGift();
    AudioManager::Instance()->PlayButtonClickSound();
}

void PopupEndGame::_OnclickBtnSoundX2Score() {
    AudioManager::Instance()->PlayButtonClickSound();
}

void PopupEndGame::Update() {
    if (Transform* light = imgLight.get())
        if (light->gameObject()->activeInHierarchy())
            light->SetLocalRotation(light->localRotation() - 30.0f * Time::deltaTime);
}

// ---- doubling ----

void PopupEndGame::ShowTutorialX2() {
    StartRoutine(TutorialX2Later(!VariableSystem::IsFirstScoreBooster()));
}

Routine PopupEndGame::TutorialX2Later(bool on) {
    co_await NextFrame();
    SetActive(TutorialX2.get(), on);
}

void PopupEndGame::UpdateBoosterBadge() {
    if (Text* count = txtValueDoubleScore.get())
        count->SetText(std::to_string(VariableSystem::indexDoubleScoreBooster()));
}

void PopupEndGame::UpdateBtnX2() {
    if (Button* b = btnDoubleScore.get()) b->SetInteractable(!IsClickDouble);
    if (Text* point = txtPoint.get()) {
        point->SetColor(IsClickDouble ? colorTxtPointX2Click : colorTxtPointDefault);
        point->SetOutlineWidth(IsClickDouble ? 0 : outlineTxtPoint);
    }
    SetActive(imgLabelX2.get(), IsClickDouble);
    if (IsClickDouble) Invoke("ShowLabelX2", 0.3f, [this] { ShowLabelX2(); });
}

Routine PopupEndGame::CompareLater() {
    co_await Wait(1.9f);
    if (VariableSystem::IsFirstScoreBooster()) CompareScore();
}

void PopupEndGame::CompareScore() {
    if (IsClickDouble) return;
    const int doubled = Doubled(scoreFake);
    const bool beats = BestScore() < doubled;
    if (beats) {
        if (Text* now = txtScoreFake.get()) now->SetText(std::to_string(scoreFake));
        if (Text* then = txtBestScoreFake.get()) then->SetText(std::to_string(doubled));
    }
    SetActive(imgFrameNewBest.get(), beats);
    SetActive(imgHandClickDouble.get(), beats);
}

void PopupEndGame::_OnclickDoubleScore() {
    if (!IsShow()) return;
    if (!VariableSystem::IsFirstScoreBooster()) {
        // The very first press introduces doubling: one free doubling, no booster used.
        PopupTutorialDoubleScore::Instance()->Show();
        VariableSystem::SetIsFirstScoreBooster(true);
        SetActive(TutorialX2.get(), false);
        return;
    }
    int count = VariableSystem::indexDoubleScoreBooster();
    if (IsClickDouble) {
        if (count <= 0) PopupDoubleScoreBooster::Instance()->Show();
        return;
    }
    if (count <= 0) {
        PopupDoubleScoreBooster::Instance()->Show();
        return;
    }
    SetActive(imgFrameNewBest.get(), false);
    SetActive(imgHandClickDouble.get(), false);
    VariableSystem::SetIndexDoubleScoreBooster(count - 1);
    UpdateBoosterBadge();
    MarkDoubled();
    StartRoutine(IE_SetCoin(amountCoin, 1.0f));
}

void PopupEndGame::_OnclickFreeX2() {
    MarkDoubled();
    // A fifth of the way up, then the doubled score at once.
    StartRoutine(IE_SetCoin(amountCoin, 0.2f));
    PopupTutorialDoubleScore::Instance()->Hide();
}

void PopupEndGame::MarkDoubled() {
    IsClickDouble = true;
    valueCoinFake = amountCoin = scoreFake;
    scoreFake = Doubled(scoreFake);
    if (Text* point = txtPoint.get()) {
        point->SetColor(colorTxtPointX2Click);
        point->SetOutlineWidth(0);
    }
    Invoke("ShowLabelX2", 0.3f, [this] { ShowLabelX2(); });
    if (Button* b = btnDoubleScore.get()) b->SetInteractable(false);
}

Routine PopupEndGame::IE_SetCoin(int amount, float isIncress) {
    // A count-up of no length (or a negative one) shows the final value at once.
    float t = 0;
    while (t < timeInit) {
        co_await EndOfFrame();
        t += Time::deltaTime;
        float k = animcurve.Evaluate(std::min(t / timeInit, 1.0f));
        if (NumberFont* text = txtScore.get())
            text->SetNumber(AsScore(static_cast<double>(k) * amount * isIncress + valueCoinFake));
    }
    SetScore();
    CheckNewBestScore();
}

void PopupEndGame::SetScore() {
    if (NumberFont* text = txtScore.get()) text->SetNumber(scoreFake);
}

void PopupEndGame::CheckNewBestScore() {
    StartRoutine(IE_CheckNewBestScore());
}

Routine PopupEndGame::IE_CheckNewBestScore() {
    co_await Wait(0.2f);
    if (BestScore() >= scoreFake) co_return;
    if (!IsEndGame) {
        // The player replayed meanwhile: the doubled score is still the best, but no
        // celebration may reopen the card over the new game.
        SetBestScoreOfCurrentMode(scoreFake);
        co_return;
    }
    VariableSystem::SetIsScoreBoosterX2(true);
    co_await Wait(0.2f);
    if (!IsEndGame) {
        SetBestScoreOfCurrentMode(scoreFake);
        co_return;
    }
    // The celebration stores the new best and opens the card again with it.
    if (PopupLeaderboardFake* fake = popupLeaderFake.get())
        fake->Show(scoreFake);
    else
        SetBestScoreOfCurrentMode(scoreFake);
    Hide();
}

void PopupEndGame::ShowLabelX2() {
    if (!imgLabelX2) return;
    imgLabelX2->SetActive(true);
    StartRoutine(PunchLabelX2());
    _PlayerSoundX2Poin();
}

Routine PopupEndGame::PunchLabelX2() {
    // The label lands on the card: from twice its size down to its own in 0.2 s.
    constexpr float kFrom = 2.0f, kSeconds = 0.2f;
    float t = 0;
    for (;;) {
        Transform* label = imgLabelX2 ? imgLabelX2->transform() : nullptr;
        if (!label) co_return;
        float s = kFrom + (1.0f - kFrom) * std::min(t / kSeconds, 1.0f);
        label->SetLocalScale({s, s, 1});
        if (t >= kSeconds) co_return;
        co_await NextFrame();
        t += Time::deltaTime;
    }
}

void PopupEndGame::_PlayerSoundX2Poin() {
    if (!VariableSystem::IsScoreBoosterX2() && VariableSystem::IsFirstScoreBooster())
        AudioManager::Instance()->PlaySoundPunch(clipPunch);
}

void PopupEndGame::_OnclickRewarBonusDoubleScore() {
    AdsControl* ads = adsControl ? adsControl.get() : AdsControl::Instance();
    Ref<PopupEndGame> ref = this;
    ads->ShowRewardAds(kRewardWhere, [ref](bool earned) {
        if (ref) ref->CallBack(earned);
    });
}

void PopupEndGame::CallBack(bool _IsTrue) {
    if (!_IsTrue) return;
    LogManager::LogAds(AdsType::RewardedVideo, kRewardWhere, PlayerPrefs::GetInt(KEY_CURRENT_LEVEL, 0));
    VariableSystem::SetIndexDoubleScoreBooster(VariableSystem::indexDoubleScoreBooster() + 1);
    UpdateBoosterBadge();
    PopupDoubleScoreBooster::Instance()->Hide();
}
