// The device facts sent with every record, the start-up requests (device announcement, remote
// values) and the notification that new remote values have arrived; and the records themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"
#include "services/RemoteConfigManager.h"

namespace VexNetWork {

class CSMessage {
  public:
    CSMessage();
    virtual ~CSMessage() = default;
    // Whole milliseconds from 1970-01-01 00:00 to the device's local clock (local, not UTC).
    int64_t clientTime;

    virtual tl::Json ToJson() const = 0;
    virtual const char* TypeName() const = 0;

    // Through the event queue to this app's logging address (the flag is not used).
    void Send(bool isImportant);
    void Send(const std::string& _url, bool _isRequiredHeader);

    static int64_t LocalMilliseconds();
};

class CSNotifyUser : public CSMessage {
  public:
    CSNotifyUser();
    std::string request_id, player_id, player_name, version, platform, country, timezone;
    tl::Json ToJson() const override;
    const char* TypeName() const override { return "CSNotifyUser"; }
};

class CSAdLog : public CSMessage {
  public:
    std::string sessionId, type, adId, adSource, adName, adWhere;
    int level = 0;
    std::string country, version, platform;
    tl::Json ToJson() const override;
    const char* TypeName() const override { return "CSAdLog"; }
};

class CSRemoteConfig : public CSMessage {
  public:
    RemoteConfigData config;
    tl::Json ToJson() const override { return config.ToJson(); }
    const char* TypeName() const override { return "CSRemoteConfig"; }
};

class NetManager {
  public:
    static NetManager& Instance();

    std::string uri;
    std::string platform = "PC";
    std::string version = "1.0";
    std::string country = "EN";

    void Start(std::string uri);
    void SendNotifyUser();
    void LoadRemoteConfig(const std::string& _keyValue);
    // Queued for this app's logging address, without the access key; kept until taken.
    void Send(const CSMessage& message);
    // Straight to _url, with the access key when _isRequired.
    void Send(const std::string& _url, bool _isRequired, const CSMessage& message);

    // OnCallback: raised after a remote configuration response has been stored.
    static int SubscribeOnCallback(std::function<void()> handler);
    static void UnsubscribeOnCallback(int id);

    // A remote configuration answer: taken only when it is a JSON object with a `data` object.
    static void CallbackSuccess(const tl::HttpResponse& www);
    static void CallbackFail(const tl::HttpResponse& www);
};

}  // namespace VexNetWork
