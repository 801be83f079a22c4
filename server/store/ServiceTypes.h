// What the game's service routes keep: device announcements, remote values per environment,
// analytics and ad events, and operator messages.
#pragma once

#include <cstdint>
#include <string>

namespace tsrv {

struct DeviceAnnouncement {
    std::string deviceId;
    std::string requestId;
    std::string name;
    std::string version;
    std::string platform;
    std::string country;
    std::string timezone;
    int64_t clientTime = 0;
};

// A remote value as JSON text ("500", "true", "\"icon_0\"").
struct RemoteValue {
    std::string key;
    std::string json;
};

struct ServiceEvent {
    std::string source;  // "firebase", "appsflyer", "adlog"
    std::string name;
    std::string deviceId;  // empty when the record names none
    std::string params;    // a JSON object as text
    int64_t atMs = 0;
};

struct EventCount {
    std::string source;
    std::string name;
    int64_t day = 0;  // days since 1970-01-01 (UTC)
    int64_t count = 0;
};

struct ServiceMessage {
    int64_t id = 0;
    std::string deviceId;  // empty: for every device
    std::string text;
    int64_t atMs = 0;
};

}  // namespace tsrv
