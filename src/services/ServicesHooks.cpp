/*
 * Connects the services to the script platform: three dump fields and one command. The field
 * lambdas capture nothing and look the state up when they are called, so a dump shows the values
 * of that moment.
 */
#include "services/ServicesHooks.h"

#include "platform/core/Scene.h"
#include "platform/script/Dump.h"
#include "platform/script/ScriptRunner.h"
#include "services/AdsControl.h"
#include "services/EventQueue.h"
#include "services/LogManager.h"
#include "services/RemoteConfigManager.h"
#include "services/RewardedStandIn.h"

void RegisterServicesHooks() {
    using Json = nlohmann::json;
    tl::script::Dump::RegisterField("rewardedAd", []() -> Json {
        RewardedStandIn* ad = RewardedStandIn::Current();
        // Null also covers an advertisement that has already finished, because Current() skips
        // those.
        if (!ad) return Json();
        return Json{{"where", ad->where()}, {"shown", ad->ShownSeconds()}};
    });
    tl::script::Dump::RegisterField("remoteConfig", []() -> Json {
        Json out{{"source", RemoteConfigManager::SourceName(RemoteConfigManager::CurrentSource())},
                 {"values", RemoteConfigManager::Config().ToJson()["data"]}};
        // Without an AdsControl the adsPacing key is left out altogether, not written as null.
        if (AdsControl* ads = tl::FindObjectOfType<AdsControl>(true))
            out["adsPacing"] = Json{{"indexShowAds", ads->indexShowAds},
                                    {"levelStartAds", ads->levelStartAds},
                                    {"timeAutoShow", ads->timeAutoShow}};
        return out;
    });
    tl::script::Dump::RegisterField("events", []() -> Json {
        return Json{{"queued", EventQueue::Queued()}, {"sent", EventQueue::Sent()}};
    });
    // An ad-event record as a rewarded ad's grant sends it: logads WHERE LEVEL.
    using tl::script::ScriptCall;
    // The signature "si" matches the reads below, a string and then an integer: "logads shop 3"
    // logs a rewarded video at "shop" with 3.
    tl::script::ScriptRunner::RegisterCommand("logads", {"si",
                                                         [](const ScriptCall& c) {
                                                             LogManager::LogAds(AdsType::RewardedVideo,
                                                                                c.Str(0), c.Int(1));
                                                             return tl::script::CommandResult::Done();
                                                         },
                                                         nullptr});
}
