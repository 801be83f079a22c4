#include "services/AdNetworkState.h"

#include <map>

#include "platform/core/Scene.h"
#include "services/AdsControl.h"
#include "services/RewardedStandIn.h"

namespace {

std::map<int, AdNetworkStates::Source>& Sources() {
    // A local static, so it exists by the first use, even when a source registers during static
    // initialisation.
    static std::map<int, AdNetworkStates::Source> sources;
    return sources;
}
int nextId = 1;

// The colon is part of the match, so a kind counts only when it is the whole word before it.
int Count(const std::vector<std::string>& requests, const std::string& kind) {
    int n = 0;
    for (const std::string& r : requests)
        if (r.compare(0, kind.size() + 1, kind + ":") == 0) ++n;
    return n;
}

// Today's one "network": placements are only logged, the rewarded video is our own.
std::vector<AdNetworkState> StandIn() {
    std::vector<std::string> requests;
    if (AdsControl* ads = tl::FindObjectOfType<AdsControl>(true)) requests = ads->requests();
    const char* none = "none (no network yet)";
    return {
        {"Stand-in", "interstitial", false, Count(requests, "inter"), 0, 0, none, false},
        {"Stand-in", "banner", false, Count(requests, "banner"), 0, 0, none, false},
        {"Stand-in", "app open", false, Count(requests, "aoa"), 0, 0, none, false},
        {"Stand-in", "rewarded", true, Count(requests, "reward"), 0, 0, "every request (own video)",
         RewardedStandIn::Current() != nullptr},
    };
}

}  // namespace

namespace AdNetworkStates {

// Ids only rise and are not reused, and the map iterates by id, which keeps the rows in order of
// adding.
int AddSource(Source source) {
    int id = nextId++;
    Sources()[id] = std::move(source);
    return id;
}

void RemoveSource(int id) {
    Sources().erase(id);
}

std::vector<AdNetworkState> All() {
    std::vector<AdNetworkState> rows = StandIn();
    // A source must not remove itself while it is being called, because the loop still stands on
    // its entry.
    for (auto& [id, source] : Sources())
        if (source)
            for (AdNetworkState& s : source())
                rows.push_back(std::move(s));
    return rows;
}

}  // namespace AdNetworkStates
