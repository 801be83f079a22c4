/*
 * Loads the service settings, resolves addresses and carries the HTTP requests. Awake reads the
 * settings that Start needs to find this package's logging address, which it hands to NetManager
 * for the start-up requests; after that, Update drives the HTTP client and the event queue. The
 * server address comes from a function installed through SetServerAddress and is asked for anew on
 * each use. Get and Send keep their own copies of the URL and the callbacks until the answer
 * arrives, and what they log passes through ForLog.
 */
#include "services/NetMonobehavior.h"

#include <cstdlib>

#include "foundations/PrefKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Singleton.h"
#include "platform/device/Device.h"
#include "platform/net/Json.h"
#include "platform/store/PlayerPrefs.h"
#include "services/EventQueue.h"
#include "services/NetManager.h"

using namespace tl;

namespace {

std::function<std::string()>& AddressSource() {
    static std::function<std::string()> source;
    return source;
}

// Shared by all instances, so a second component's Start does not repeat the start-up requests.
bool& Started() {
    static bool started = false;
    return started;
}

// Removes trailing slashes and spaces in any mix, so "host/ /" becomes "host" and a path starting
// with '/' can be appended without doubling the slash.
std::string Trimmed(std::string url) {
    while (!url.empty() && (url.back() == '/' || url.back() == ' '))
        url.pop_back();
    return url;
}

bool IsAbsolute(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

NetMonobehavior* NetMonobehavior::Instance() {
    return Singleton<NetMonobehavior>::Instance();
}

bool NetMonobehavior::Exists() {
    return Singleton<NetMonobehavior>::Exists();
}

void NetMonobehavior::Awake() {
    DontDestroyOnLoad(gameObject());
    LoadSettings();
}

void NetMonobehavior::LoadSettings() {
    // Cleared first, so that a repeated load keeps nothing from the previous one when the file or
    // a key is gone.
    accessKey.clear();
    _gameUris.clear();
    analyticsPath.clear();
    eviroment = Evironment::RELEASED;
    if (std::optional<std::string> text = Resources::LoadText("config/services.json")) {
        std::optional<Json> config = JsonUtil::Parse(*text);
        if (config && config->is_object()) {
            accessKey = JsonUtil::GetString(*config, "accessKey");
            analyticsPath = JsonUtil::GetString(*config, "analytics");
            if (JsonUtil::GetString(*config, "environment") == "DEV") eviroment = Evironment::DEV;
            if (auto it = config->find("gameUris"); it != config->end() && it->is_object())
                for (const auto& [app, address] : it->items())
                    if (address.is_string()) _gameUris[app] = address.get<std::string>();
        } else {
            Debug::LogWarning("Net: config/services.json is not a JSON object");
        }
    } else {
        Debug::LogWarning("Net: no config/services.json; nothing is logged remotely");
    }
    // Comes last so that the variable wins over the file; it also applies when the file is
    // missing. An empty variable counts as unset.
    if (const char* env = std::getenv("TESSALOOM_ACCESS_KEY"); env && *env) accessKey = env;
}

void NetMonobehavior::Start() {
    if (Started()) return;
    Started() = true;
    auto it = _gameUris.find(Device::PackageId());
    // The address is empty for a package that is not listed, and for a relative path while no
    // server address is known. NetManager is started in either case.
    std::string address = it == _gameUris.end() ? std::string() : Resolve(it->second);
    Debug::Log("Start Connect With: {0}", ForLog(address));
    VexNetWork::NetManager::Instance().Start(address);
}

void NetMonobehavior::Update() {
    // Polled before the pump, so that an answer delivered here is already known when the queue
    // decides whether to start another batch.
    HttpClient::Default().Poll();
    EventQueue::Pump(*this);
}

void NetMonobehavior::ResetStarted() {
    Started() = false;
}

bool NetMonobehavior::IsOpenPushLog() const {
    // Counts as open until a value is stored; a stored number other than 1 reads as closed.
    return PlayerPrefs::GetInt(PrefKeys::KEY_IS_OPEN_PUSH_LOG, 1) == 1;
}

void NetMonobehavior::SetIsOpenPushLog(bool value) {
    PlayerPrefs::SetInt(PrefKeys::KEY_IS_OPEN_PUSH_LOG, value ? 1 : 0);
}

void NetMonobehavior::SetServerAddress(std::function<std::string()> source) {
    AddressSource() = std::move(source);
}

std::string NetMonobehavior::ServerAddress() {
    return AddressSource() ? Trimmed(AddressSource()()) : std::string();
}

std::string NetMonobehavior::Resolve(const std::string& address) {
    if (address.empty() || IsAbsolute(address)) return address;
    std::string server = ServerAddress();
    if (server.empty()) return {};
    // Exactly one slash joins the two parts: "log" and "/log" both become the server address
    // followed by "/log".
    return server + (address.front() == '/' ? "" : "/") + address;
}

const char* NetMonobehavior::EnvironmentName(Evironment e) {
    return e == Evironment::DEV ? "DEV" : "RELEASED";
}

std::string NetMonobehavior::EscapeQuery(std::string_view value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned for the shifts below: 0xC3 gives the indices 12 and 3, hence
    // "%C3", whereas a negative char would index before the table.
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string NetMonobehavior::ForLog(std::string_view text) {
    // Both statics are computed on the first call and kept, so the identifier is read and hashed
    // once per run.
    static const std::string id = Device::UniqueIdentifier();
    static const std::string hashed = "device-" + Sha256Hex("tessaloom-log-salt:" + id).substr(0, 10);
    std::string out(text);
    // An empty identifier would match at every position and the loop would insert the hash without
    // end. The search resumes behind each replacement, so inserted text is not scanned again.
    if (!id.empty())
        for (size_t at = out.find(id); at != std::string::npos; at = out.find(id, at + hashed.size()))
            out.replace(at, id.size(), hashed);
    for (size_t at = out.find("apikey="); at != std::string::npos; at = out.find("apikey=", at + 1)) {
        // "apikey=" is 7 characters long, so `from` is where the value starts; it runs to the next
        // delimiter or the end of the text. "apikey=abc&x=1" becomes "apikey=***&x=1".
        size_t from = at + 7, to = out.find_first_of("&#\" \n", from);
        if (to == std::string::npos) to = out.size();
        out.replace(from, to - from, "***");
    }
    return out;
}

void NetMonobehavior::LoadEvent(const std::string& _keyValue, WebCallback _callbackSuccess,
                                WebCallback _callbackError) {
    std::string server = ServerAddress();
    // Neither callback runs in this case, so a caller must not wait for one.
    if (server.empty()) {
        Debug::LogWarning("Net: no server address; the remote values are not asked for");
        return;
    }
    std::string url = server + "/api/remote_config.jsp?player_id=" + EscapeQuery(Device::UniqueIdentifier());
    // The key is escaped because a '&' or '=' inside it would otherwise split the query; the
    // environment name is one of two plain words and needs no escaping.
    if (!_keyValue.empty()) url += "&key=" + EscapeQuery(_keyValue);
    url += std::string("&environment=") + EnvironmentName(eviroment);
    Debug::Log("_url: {0}", ForLog(url));
    Get(url, std::move(_callbackSuccess), std::move(_callbackError));
}

void NetMonobehavior::Get(const std::string& _url, WebCallback _callbackSuccess, WebCallback _callbackFail) {
    HttpRequest request;
    request.url = _url;
    request.headers = {{"access-key", accessKey}};
    request.timeoutSeconds = timeoutSeconds;
    // The URL is captured by value because the completion runs after this call has returned, when
    // the caller's string may be gone.
    HttpClient::Default().Send(std::move(request), [_url, ok = std::move(_callbackSuccess),
                                                    fail = std::move(_callbackFail)](const HttpResponse& r) {
        if (!r.ok()) {
            if (fail) fail(r);
            // An HTTP error may carry no error text, so the status stands in for it: 503 is logged
            // as "HTTP 503".
            std::string error = r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error;
            Debug::LogWarning("{0}: {1}", ForLog(_url), ForLog(error));
            return;
        }
        if (ok) ok(r);
        Debug::Log("Response-Get: {0} ", ForLog(r.text));
    });
}

void NetMonobehavior::Send(const std::string& _uri, const std::string& _data, bool _isRequireKey,
                           WebCallback _callbackSuccess, WebCallback _callbackError) {
    HttpRequest request;
    request.method = "POST";
    request.url = _uri;
    request.body = _data;
    request.headers = {{"Accept", "text/json"}, {"Content-Type", "application/json"}};
    if (_isRequireKey) request.headers.emplace_back("access-key", accessKey);
    request.timeoutSeconds = timeoutSeconds;
    HttpClient::Default().Send(std::move(request), [_uri, ok = std::move(_callbackSuccess),
                                                    fail = std::move(_callbackError)](const HttpResponse& r) {
        // Unlike Get, a ProtocolError counts as answered here, so a success callback has to check
        // the status itself before it treats the data as accepted.
        bool answered = r.result == HttpResult::Success || r.result == HttpResult::ProtocolError;
        if (!answered) {
            if (fail) fail(r);
            Debug::LogWarning("{0}: {1}", ForLog(_uri), ForLog(r.error));
            return;
        }
        if (ok) ok(r);
        Debug::Log("Response-Send: {0} ", ForLog(r.text));
    });
}
