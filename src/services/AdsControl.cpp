#include "services/AdsControl.h"

#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Singleton.h"
#include "services/LogManager.h"
#include "services/NetManager.h"
#include "services/RemoteConfigManager.h"
#include "services/RewardedStandIn.h"

using namespace tl;

AdsControl* AdsControl::Instance() {
    return Singleton<AdsControl>::Instance();
}

void AdsControl::Awake() {
    CopyRemoteValues();
    remoteSubscription_ = VexNetWork::NetManager::SubscribeOnCallback([this] { CopyRemoteValues(); });
}

// The subscribed callback captures this, so it must be gone before the component is.
void AdsControl::OnDestroy() {
    VexNetWork::NetManager::UnsubscribeOnCallback(remoteSubscription_);
}

void AdsControl::CopyRemoteValues() {
    const DataRemote& remote = RemoteConfigManager::Config().data;
    indexShowAds = remote.adr_IndexShowAds;
    levelStartAds = remote.adr_LevelStartAds;
    timeAutoShow = remote.adr_TimeAutoShow;
}

void AdsControl::Note(const char* kind, const std::string& where) {
    // Bounded: a long session must not grow this without end.
    if (requests_.size() >= 256) requests_.erase(requests_.begin(), requests_.begin() + 128);
    requests_.push_back(std::string(kind) + ":" + where);
    Debug::Log("Ads: {0} requested at '{1}' (no ad network yet)", kind, where);
}

namespace {
// The debug panel's "REMOVE ADS": interstitial, banner and app-open ads are not asked for.
bool Removed(const char* kind, const std::string& where) {
    if (!ZorbPlayerPrefs::GetBool(PrefKeys::KEY_REMOVE_ADS)) return false;
    Debug::Log("Ads: {0} at '{1}' skipped (ads removed)", kind, where);
    return true;
}
}  // namespace

void AdsControl::ShowInterAds(const std::string& where) {
    if (Removed("inter", where)) return;
    Note("inter", where);
}

void AdsControl::ShowRewardAds(const std::string& where, std::function<void(bool)> onComplete) {
    Note("reward", where);
    CC_Tracking::LogReward();
    // Until the ad networks exist, a full-screen stand-in of our own plays the video.
    RewardedStandIn::Show(where, std::move(onComplete));
}

void AdsControl::ShowBannerAds(const std::string& where) {
    if (Removed("banner", where)) return;
    Note("banner", where);
}

void AdsControl::DestroyBanner() {
    Note("destroyBanner", "");
}

void AdsControl::ShowAOA() {
    if (Removed("aoa", "")) return;
    Note("aoa", "");
}
