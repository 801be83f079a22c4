// PopupRescue: the offer after a failed game, for as long as the game's rescue limit
// allows one: a five-second countdown (the close button appears at two seconds), the
// current score, and a button that plays a rewarded video. A watched video rescues the
// game; declining, or letting the countdown run out, ends it.
#pragma once

#include <cstdint>

#include "platform/audio/AudioClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "ui/Popup.h"

class AdsControl;
class NumberFont;

class PopupRescue : public Popup {
  public:
    static constexpr const char* ShowRewardAds_Where = "Rescue";
    static constexpr float kCountdown = 5.0f;
    static constexpr float kCloseFrom = 2.0f;  // the close button shows from here down

    // Configuration (the scene sets them).
    tl::Ref<AdsControl> adsControl;
    tl::Ref<NumberFont> txtTime;
    tl::Ref<NumberFont> txtScore;
    tl::Ref<tl::GameObject> btnClose;
    tl::AudioClipPtr clipClock;

    bool isRescue = false;     // the rescue was granted
    bool isPauseTime = false;  // the countdown holds while the video plays

    void Show();
    void Hide();
    void OnClick_Rescue();
    void OnClick_Close();
    void OnComplete_RewardAds(bool isSuccess);
    void LoadScore();
    tl::Routine TimeAnimation();

    // The number the countdown shows, or -1 while it is hidden (the dump).
    int ShownTime() const;
    float timeLeft() const { return time_; }

  private:
    float time_ = 0;
    bool deciding_ = false;  // between the offer and its answer
    uint64_t countdown_ = 0;
};
