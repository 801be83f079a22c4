/*
 * Builds the messages and routes them: one sent without a URL goes to EventQueue, one with a URL
 * is posted at once through NetMonobehavior. Start fills in the version, platform and country
 * before it announces the device, because the announcement copies them when it is constructed. It
 * then asks for the remote values, whose answer reaches CallbackSuccess, is stored there and is
 * made known to the subscribed handlers.
 */
#include "services/NetManager.h"

#include <chrono>
#include <ctime>
#include <map>

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "services/EventQueue.h"
#include "services/NetMonobehavior.h"

using namespace tl;

namespace VexNetWork {

namespace {

// Created on first use, so subscribing works even during static initialisation. The map is ordered
// by id, so handlers run in the order they subscribed.
std::map<int, std::function<void()>>& Handlers() {
    static std::map<int, std::function<void()>> handlers;
    return handlers;
}

}  // namespace

int64_t CSMessage::LocalMilliseconds() {
    using namespace std::chrono;
    int64_t utc = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is the zone's offset in seconds: at UTC+7 it is 25200, which adds 25200000 ms. The
    // cast precedes the multiplication so that the product is 64 bits wide on every platform.
    return utc + static_cast<int64_t>(local.tm_gmtoff) * 1000;
}

CSMessage::CSMessage() : clientTime(LocalMilliseconds()) {}

void CSMessage::Send(bool /*isImportant*/) {
    NetManager::Instance().Send(*this);
}

void CSMessage::Send(const std::string& _url, bool _isRequiredHeader) {
    NetManager::Instance().Send(_url, _isRequiredHeader, *this);
}

CSNotifyUser::CSNotifyUser() {
    NetManager& net = NetManager::Instance();
    std::string id = Device::UniqueIdentifier();
    request_id = std::to_string(LocalMilliseconds()) + id;
    player_id = id;
    player_name = id;
    version = net.version;
    platform = net.platform;
    country = net.country;
    timezone = Device::TimeZoneName();
}

Json CSNotifyUser::ToJson() const {
    return Json{{"clientTime", clientTime},   {"request_id", request_id}, {"player_id", player_id},
                {"player_name", player_name}, {"version", version},       {"platform", platform},
                {"country", country},         {"timezone", timezone}};
}

Json CSAdLog::ToJson() const {
    return Json{{"clientTime", clientTime}, {"sessionId", sessionId}, {"type", type},        {"adId", adId},
                {"adSource", adSource},     {"adName", adName},       {"adWhere", adWhere},  {"level", level},
                {"country", country},       {"version", version},     {"platform", platform}};
}

NetManager& NetManager::Instance() {
    static NetManager instance;
    return instance;
}

void NetManager::Start(std::string address) {
    uri = std::move(address);
    version = Device::AppVersion();
    platform = "android";
    std::string region = Device::SystemRegion();
    // An empty region leaves the country as it was, "EN" unless something has set it.
    if (!region.empty()) country = region;
    SendNotifyUser();
    LoadRemoteConfig("");
}

void NetManager::SendNotifyUser() {
    std::string server = NetMonobehavior::ServerAddress();
    if (server.empty()) {
        Debug::LogWarning("Net: no server address; the device is not announced");
        return;
    }
    Send(server + "/api/user.jsp", true, CSNotifyUser());
}

void NetManager::LoadRemoteConfig(const std::string& _keyValue) {
    NetMonobehavior::Instance()->LoadEvent(_keyValue, &NetManager::CallbackSuccess,
                                           &NetManager::CallbackFail);
}

void NetManager::Send(const CSMessage& message) {
    Json body = message.ToJson();
    Debug::LogWarning("{0} {1}: {2}", CSMessage::LocalMilliseconds(), message.TypeName(),
                      NetMonobehavior::ForLog(JsonUtil::Dump(body)));
    // The move has to stay after the dump above, which still needs the body for the log line.
    EventQueue::Enqueue(EventQueue::Route::AdLog, std::move(body));
}

void NetManager::Send(const std::string& _url, bool _isRequired, const CSMessage& message) {
    std::string json = JsonUtil::Dump(message.ToJson());
    Debug::LogWarning("{0} {1}: {2}", CSMessage::LocalMilliseconds(), message.TypeName(),
                      NetMonobehavior::ForLog(json));
    NetMonobehavior::Instance()->Send(_url, json, _isRequired, {});
}

int NetManager::SubscribeOnCallback(std::function<void()> handler) {
    static int next = 0;
    // The first id is 1 and ids are not reused, so a stale id cannot remove a later subscriber's
    // handler.
    Handlers()[++next] = std::move(handler);
    return next;
}

void NetManager::UnsubscribeOnCallback(int id) {
    Handlers().erase(id);
}

void NetManager::CallbackSuccess(const HttpResponse& www) {
    std::optional<RemoteConfigData> served = RemoteConfigData::Parse(www.text);
    if (!served) {
        Debug::Log("RemoteConfig: an answer without a data object is ignored");
        return;
    }
    Debug::Log("---------------callback true");
    // Stored before the handlers run, so a handler that reads RemoteConfigManager::Config() sees
    // the new values.
    RemoteConfigManager::SetConfig(*served, RemoteConfigManager::Source::Served);
    // A copy: a handler may unsubscribe while the notification runs.
    auto handlers = Handlers();
    // Since the loop walks the copy, a handler unsubscribed by an earlier one still runs in this
    // round, so what it captures must stay alive until then. One that is added here waits for the
    // next answer.
    for (auto& [id, handler] : handlers)
        if (handler) handler();
}

void NetManager::CallbackFail(const HttpResponse& www) {
    Debug::Log("failed remote callback: {0}", NetMonobehavior::ForLog(www.text));
}

}  // namespace VexNetWork
