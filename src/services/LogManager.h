// The game's analytics: ad-event records for our logging service and the ad milestones (the
// 3rd, 5th and 10th interstitial, the 1st, 3rd and 5th rewarded ad on this device), all sent
// through the event queue.
#pragma once

#include <string>

enum class AdsType { RewardedVideo = 0, Interstitial = 1 };

struct LogManager {
    static void LogAds(AdsType type, const std::string& adWhere, int level);
};

struct CC_Tracking {
    static void LogEvent(const std::string& eventName);
    // Each shown interstitial / rewarded ad: counts it and reports the milestones.
    static void LogInter();
    static void LogReward();
};
