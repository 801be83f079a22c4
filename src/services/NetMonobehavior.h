// NetMonobehavior: the transport of the remote configuration and the logs. One persistent
// component runs the GET and POST requests (completions arrive in a later frame, on the main
// thread) and knows the access key, the environment and the logging address of each app. Its
// first start announces the device and asks for the remote values; every frame it offers the
// event queue a chance to send.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/net/HttpClient.h"

class NetMonobehavior : public tl::Component {
  public:
    enum class Evironment { RELEASED = 0, DEV = 1 };
    using WebCallback = std::function<void(const tl::HttpResponse&)>;

    // The first instance lives for the whole run; the first access creates it when none exists.
    static NetMonobehavior* Instance();
    static bool Exists();

    // Settings from resources/config/services.json; TESSALOOM_ACCESS_KEY replaces the access key.
    std::string accessKey;
    Evironment eviroment = Evironment::RELEASED;
    // Logging address per app identifier, as a path under the server address (it carries the
    // app's "apikey"); an absolute http(s) address is used as it is.
    std::map<std::string, std::string> _gameUris;
    std::map<std::string, std::string> _gameUrisIOS;
    std::string IdGameIOS;
    // Where the analytics events go, under the server address.
    std::string analyticsPath;

    static inline double timeoutSeconds = 5;

    bool IsOpenPushLog() const;
    void SetIsOpenPushLog(bool value);

    void LoadEvent(const std::string& _keyValue, WebCallback _callbackSuccess, WebCallback _callbackError);
    void Get(const std::string& _url, WebCallback _callbackSuccess, WebCallback _callbackFail);
    // _callbackSuccess gets every answer (an HTTP error status too); _callbackError a request
    // that got none.
    void Send(const std::string& _uri, const std::string& _data, bool _isRequireKey,
              WebCallback _callbackSuccess, WebCallback _callbackError = {});

    // The one server address of the game (the scene hands over the leaderboard's setting);
    // without a trailing '/', empty when none is configured.
    static void SetServerAddress(std::function<std::string()> source);
    static std::string ServerAddress();
    // `address` when absolute, else the server address followed by it.
    static std::string Resolve(const std::string& address);
    static const char* EnvironmentName(Evironment e);

    // A query value percent-encoded: letters, digits and "-._~" stay, every other byte is %XX.
    static std::string EscapeQuery(std::string_view value);
    // Text fit for the log: the device identifier becomes a short salted hash of it and the
    // value of every "apikey" parameter is masked.
    static std::string ForLog(std::string_view text);

    // Reads the settings again (tests change the environment).
    void LoadSettings();
    // Lets the next instance's start announce the device again (tests).
    static void ResetStarted();

    void Awake() override;
    void Start() override;
    void Update() override;
};
