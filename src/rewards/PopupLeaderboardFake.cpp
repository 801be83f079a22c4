/*
 * Settles a finished game against the stored best. Show either hands the score straight to
 * popEndGame or stores it and starts Celebrate, which grows the crown, opens the popup and calls
 * Init. Init makes up a rank and guest scores around the player's real score and starts the rows;
 * each row runs Enter, which waits, jumps to startPoint and leaves the rest to the virtual Slide.
 * OnClickOk closes the popup and moves on to popEndGame.
 */
#include "rewards/PopupLeaderboardFake.h"

#include <string>

#include "flow/AudioManager.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "rewards/BestScore.h"
#include "rewards/PopupEndGame.h"
#include "ui/NumberFont.h"

using namespace tl;

namespace {
// Compared with squared lengths, so a row or the crown counts as arrived within 0.00001 of its
// target.
constexpr float kArrived = 1e-10f;
}

// ---- rows ----

void PlayerGuest::SetContent(int rank, int score) {
    rank_ = rank;
    score_ = score;
    if (numberRank) numberRank->SetNumber(rank);
    if (txt_score) txt_score->SetText(std::to_string(score));
}

Routine PlayerGuest::MoveTo(Vector2 to, float speed) {
    Transform* t = transform();
    for (;;) {
        Vector2 d = to - t->anchoredPosition();
        if (d.SqrMagnitude() < kArrived) co_return;
        Vector3 next = Vector3::MoveTowards(t->anchoredPosition(), to, speed * Time::deltaTime);
        t->SetAnchoredPosition(next.xy());
        co_await EndOfFrame();
    }
}

void PlayerGuest::Show(int rank, int score, float delay) {
    SetContent(rank, score);
    // An entrance still running from an earlier Show would go on moving the same row.
    StopAllRoutines();
    StartRoutine(Enter(delay));
}

Routine PlayerGuest::Enter(float delay) {
    if (delay > 0) co_await Wait(delay);
    transform()->SetAnchoredPosition(startPoint);
    co_await Slide();
}

Routine PlayerGuest::Slide() {
    // Twice the distance per second: every guest row takes 0.5 s.
    co_await MoveTo(endPoint, 2.0f * (endPoint - startPoint).Magnitude());
}

Routine PlayerYou::Slide() {
    // Distance over time gives the speed: 200 units in 0.5 s is 400 units per second. If both
    // points coincide the speed is 0, but MoveTo then returns at its first test.
    co_await MoveTo(delayPoint, (delayPoint - startPoint).Magnitude() / 0.5f);
    co_await Wait(1.0f);
    co_await MoveTo(endPoint, (endPoint - delayPoint).Magnitude() / 0.3f);
}

// ---- popup ----

int PopupLeaderboardFake::BestScore() {
    return BestScoreOfCurrentMode();
}

void PopupLeaderboardFake::SetBestScore(int score) {
    SetBestScoreOfCurrentMode(score);
}

void PopupLeaderboardFake::Show(int score) {
    if (BestScore() >= score) {
        // Equal is not a new best.
        if (popEndGame) popEndGame->Show(score);
        return;
    }
    SetBestScore(score);  // before any animation, so a quit now keeps it
    StartRoutine(Celebrate(score));
}

Routine PopupLeaderboardFake::Celebrate(int score) {
    celebrating_ = true;
    AudioManager::Instance()->PlaySound(effectClipBestScore);
    if (panelBestScore) panelBestScore->SetActive(true);
    if (effectBestScore) effectBestScore->SetActive(true);
    float remaining = 2.2f;
    if (Transform* crown = effectVuongMien.get()) {
        crown->SetLocalScale({0, 0, 1});
        while ((crown->localScale() - kCrownScale).SqrMagnitude() >= kArrived) {
            crown->SetLocalScale(
                Vector3::MoveTowards(crown->localScale(), kCrownScale, kCrownSpeed * Time::deltaTime));
            // The crown's growth counts towards the 2.2 s, so the wait after the loop covers just
            // what is left.
            remaining -= Time::deltaTime;
            co_await EndOfFrame();
        }
    }
    if (remaining > 0) co_await Wait(remaining);
    if (panelBestScore) panelBestScore->SetActive(false);
    if (effectBestScore) effectBestScore->SetActive(false);
    celebrating_ = false;
    RunShow(0);
    AudioManager::Instance()->PlaySound(clipNewBestScore);
    co_await Wait(0.5f);
    Init(score);
}

void PopupLeaderboardFake::Init(int score) {
    if (numberScore) numberScore->SetNumber(score);
    int rank = Random::Range(300, 500);
    if (playerYou) playerYou->Show(rank, score, 0.1f);
    int n = static_cast<int>(playerGuests.size());
    int s = score;
    // Runs from the last guest, the row right below the player, so scores fall as ranks rise: from
    // 50, draws of 5 and 9 give 45 and 36, with 1 as the floor.
    for (int i = n - 1; i >= 0; --i) {
        int b = Random::Range(1, 10);
        s = s - b > 1 ? s - b : 1;
        // With rank 400 and five guests, i = 4 gets 401 after 0.7 s and i = 0 gets 405 after 0.1
        // s. An empty slot still uses up its rank.
        if (PlayerGuest* guest = playerGuests[i].get()) guest->Show(rank + n - i, s, 0.1f + 0.15f * i);
    }
}

void PopupLeaderboardFake::OnClickOk() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    RunHide(0);
    if (popEndGame) popEndGame->Show(numberScore ? numberScore->Number() : 0);
}
