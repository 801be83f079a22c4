// The remote values (ad pacing, rate and cross-promotion prompts, native-ad refresh) with their
// defaults, and their stored copy, so a start without network uses the last values served.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Json.h"

struct DataRemote {
    std::string app_version = "0.1";
    std::string adr_NameGamePush_Android;
    std::string adr_urlLinkGamePush_Android;
    std::string adr_urlLinkIconGamePush_Android;
    std::string adr_NameGamePush_IOS;
    std::string adr_urlLinkGamePush_IOS;
    std::string adr_urlLinkIconGamePush_IOS;
    int adr_coinAddPush = 500;
    int adr_LevelPushGame = 10;
    int adr_LevelRateGame = 1;
    int adr_StepLevelRateGame = 5;
    int adr_StepLevelPushGame = 10;
    bool adr_NewRateGame = false;
    float adr_IndexShowAds = 1;
    float adr_LevelStartAds = 1;
    float adr_TimeAutoShow = 1;
    std::string ios_changeIconName = "icon_0";
    float RefreshRateNativeAd = 10;
};

struct RemoteConfigData {
    DataRemote data;

    tl::Json ToJson() const;
    // Members missing from `data` keep their defaults. Nullopt unless `value` is an object whose
    // `data` member is an object: anything else is not a configuration.
    static std::optional<RemoteConfigData> FromJson(const tl::Json& value);
    static std::optional<RemoteConfigData> Parse(std::string_view text);
};

class RemoteConfigManager {
  public:
    static constexpr std::string_view REMOTE_CONFIG_KEY = "sc_remote_config";

    // Where the current values came from.
    enum class Source { Default, Stored, Served };

    // Never empty: the current values, else the stored copy, else the defaults (stored then).
    static const RemoteConfigData& Config();
    // Makes `value` current and stores it at once.
    static void SetConfig(const RemoteConfigData& value, Source source = Source::Served);
    static Source CurrentSource();
    static const char* SourceName(Source source);
    // Forgets the current values (tests; a new store).
    static void Reset();
};
