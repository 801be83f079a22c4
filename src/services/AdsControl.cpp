#include "services/AdsControl.h"

#include "platform/core/Log.h"
#include "platform/core/Singleton.h"
#include "services/RewardedStandIn.h"

using namespace tl;

AdsControl* AdsControl::Instance() {
    return Singleton<AdsControl>::Instance();
}

void AdsControl::Note(const char* kind, const std::string& where) {
    // Bounded: a long session must not grow this without end.
    if (requests_.size() >= 256) requests_.erase(requests_.begin(), requests_.begin() + 128);
    requests_.push_back(std::string(kind) + ":" + where);
    Debug::Log("Ads: {0} requested at '{1}' (no ad network yet)", kind, where);
}

void AdsControl::ShowInterAds(const std::string& where) {
    Note("inter", where);
}

void AdsControl::ShowRewardAds(const std::string& where, std::function<void(bool)> onComplete) {
    Note("reward", where);
    // Until the ad networks exist, a full-screen stand-in of our own plays the video.
    RewardedStandIn::Show(where, std::move(onComplete));
}

void AdsControl::ShowBannerAds(const std::string& where) {
    Note("banner", where);
}

void AdsControl::DestroyBanner() {
    Note("destroyBanner", "");
}

void AdsControl::ShowAOA() {
    Note("aoa", "");
}
