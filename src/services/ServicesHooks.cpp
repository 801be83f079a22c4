#include "services/ServicesHooks.h"

#include "platform/script/Dump.h"
#include "services/RewardedStandIn.h"

void RegisterServicesHooks() {
    using Json = nlohmann::json;
    tl::script::Dump::RegisterField("rewardedAd", []() -> Json {
        RewardedStandIn* ad = RewardedStandIn::Current();
        if (!ad) return Json();
        return Json{{"where", ad->where()}, {"shown", ad->ShownSeconds()}};
    });
}
