// The rewarded video until the ad networks exist: a full-screen advertisement of our
// own with a countdown and a close button, drawn above everything. Watched to the end
// it reports true; closed early false; destroyed on the way (a scene change) false.
// Every stand-in reports exactly once. It counts on real time, so it runs on while an
// advertisement holds the game's time scale at 0.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class Image;
class Text;
}  // namespace tl

class RewardedStandIn : public tl::Component {
  public:
    static constexpr float kWatchSeconds = 5.0f;
    static constexpr int kSortingOrder = 40;  // above the popups and the loading screen

    // Builds the stand-in as a scene root and starts its countdown. onComplete(earned)
    // is called exactly once.
    static RewardedStandIn* Show(std::string where, std::function<void(bool)> onComplete,
                                 float seconds = kWatchSeconds);
    // The stand-in on screen, or null.
    static RewardedStandIn* Current();

    // The close button: ends the video early, without the reward.
    void Close();
    const std::string& where() const { return where_; }
    // Seconds left, and the whole seconds the countdown shows (rounded up).
    float remaining() const { return remaining_; }
    int ShownSeconds() const { return shown_; }
    bool finished() const { return finished_; }

    // Parts (Show builds them).
    tl::Ref<tl::Text> txtCountdown;
    tl::Ref<tl::Image> imgProgress;
    tl::Ref<tl::Transform> imgLogo;

    void Update() override;
    void OnDestroy() override;

  private:
    void Finish(bool earned, bool destroy = true);
    void ShowCount();

    std::string where_;
    std::function<void(bool)> onComplete_;
    float seconds_ = kWatchSeconds;
    float remaining_ = kWatchSeconds;
    int shown_ = -1;
    bool finished_ = false;
};
