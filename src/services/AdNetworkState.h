// What each ad network reports of itself, for the testers' ad screen: whether an ad is
// loaded, how many loads failed, the retries, the fill. Each source (an ad adapter) adds a
// function that describes its networks; until the networks exist, the only source is the
// stand-in of AdsControl (the placements it logged and the rewarded stand-in video).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct AdNetworkState {
    std::string network;  // "Stand-in", later the network's name
    std::string format;   // "interstitial", "rewarded", "banner", "app open"
    bool loaded = false;
    int requests = 0;
    int failed = 0;
    int retries = 0;
    std::string fill;  // what the network fills requests with
    bool showing = false;
};

namespace AdNetworkStates {
using Source = std::function<std::vector<AdNetworkState>()>;
int AddSource(Source source);
void RemoveSource(int id);
// Every source's rows, sources in the order they were added; the stand-in's first.
std::vector<AdNetworkState> All();
}  // namespace AdNetworkStates
