/*
 * Turns shown ads into queued events. An ad record copies the country, version and platform that
 * NetManager holds at that moment, while the two display counters live in PlayerPrefs and yield a
 * named event only when the new count equals a milestone. A named event is queued twice, once per
 * service, the second time under an "af_" name.
 */
#include "services/LogManager.h"

#include <string_view>

#include "foundations/PrefKeys.h"
#include "platform/core/Log.h"
#include "platform/store/PlayerPrefs.h"
#include "services/EventQueue.h"
#include "services/NetManager.h"

using namespace tl;

void LogManager::LogAds(AdsType type, const std::string& adWhere, int level) {
    VexNetWork::NetManager& net = VexNetWork::NetManager::Instance();
    VexNetWork::CSAdLog log;
    log.type = type == AdsType::RewardedVideo ? "RewardedVideo" : "Interstitial";
    log.adWhere = adWhere;
    log.level = level;
    log.country = net.country;
    log.version = net.version;
    log.platform = net.platform;
    log.Send(true);
}

// Our analytics sink stands in for both analytics services: the event as each one names it.
void CC_Tracking::LogEvent(const std::string& eventName) {
    EventQueue::Enqueue(EventQueue::Route::Analytics, Json{{"service", "firebase"}, {"name", eventName}});
    EventQueue::Enqueue(EventQueue::Route::Analytics,
                        Json{{"service", "appsflyer"}, {"name", "af_" + eventName}});
}

namespace {

void Count(std::string_view key, std::initializer_list<int> milestones, const char* prefix,
           const char* what) {
    // The count is raised and stored before the comparison, so a milestone matches once as the
    // number climbs: a stored 2 becomes 3 and logs "inters_3", while the next ad gives 4 and logs
    // no event.
    int n = PlayerPrefs::GetInt(key, 0) + 1;
    PlayerPrefs::SetInt(key, n);
    Debug::Log("Show {0}", n);
    for (int m : milestones)
        if (n == m) {
            CC_Tracking::LogEvent(prefix + std::to_string(n));
            Debug::Log("{0} show {1} times", what, n);
        }
}

}  // namespace

void CC_Tracking::LogInter() {
    Count(PrefKeys::KEY_SHOW_INTER_COUNT, {3, 5, 10}, "inters_", "inter");
}

void CC_Tracking::LogReward() {
    Count(PrefKeys::KEY_SHOW_RV_COUNT, {1, 3, 5}, "reward_", "rv");
}
