// AdsControl: the game's one door to advertising. Every placement call names where it
// comes from. Until the ad networks exist it logs the placement and shows nothing, but
// a rewarded request plays a stand-in video of our own (RewardedStandIn) and ends in
// exactly one callback.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"

class AdsControl : public tl::Component {
  public:
    static AdsControl* Instance();

    // From the end of the first loading bar on, an app-open ad may follow a return
    // from the background.
    bool isShowFirstAOA = false;

    // Pacing values from the remote configuration: the stored copy or the defaults at creation,
    // the served ones when they arrive.
    float indexShowAds = 1;
    float levelStartAds = 1;
    float timeAutoShow = 1;

    void ShowInterAds(const std::string& where);
    // onComplete(earned) is called exactly once: true when the video was watched to the end.
    void ShowRewardAds(const std::string& where, std::function<void(bool)> onComplete);
    void ShowBannerAds(const std::string& where);
    void DestroyBanner();
    void ShowAOA();

    // Every request so far, as "kind:where" (tests, the dump).
    const std::vector<std::string>& requests() const { return requests_; }

    void Awake() override;
    void OnDestroy() override;

  private:
    void CopyRemoteValues();
    int remoteSubscription_ = 0;
    void Note(const char* kind, const std::string& where);
    std::vector<std::string> requests_;
};
