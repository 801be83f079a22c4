/*
 * Holds the current remote values in memory and a JSON copy in the preference store, converting
 * between the two through one table of members. The first Config call fills the memory from the
 * stored copy, or falls back to the defaults when there is none it can parse. A served answer
 * replaces both through SetConfig, and the source is recorded along with the values.
 */
#include "services/RemoteConfigManager.h"

#include <cmath>
#include <cstdint>

#include "foundations/PrefKeys.h"
#include "platform/core/Log.h"
#include "platform/store/PlayerPrefs.h"

using tl::Json;
namespace JsonUtil = tl::JsonUtil;

// Two headers define this key; the build stops if they differ, since code using the other constant
// would then look under another name.
static_assert(RemoteConfigManager::REMOTE_CONFIG_KEY == PrefKeys::KEY_SC_REMOTE_CONFIG);

namespace {

// One table of members, read and written the same way.
template <typename Visit>
void EachMember(DataRemote& d, Visit&& visit) {
    // These names are the JSON keys of both the served and the stored form. A member left out of
    // the table is neither read nor saved, and after a renaming, copies stored earlier no longer
    // supply that member.
    visit("app_version", d.app_version);
    visit("adr_NameGamePush_Android", d.adr_NameGamePush_Android);
    visit("adr_urlLinkGamePush_Android", d.adr_urlLinkGamePush_Android);
    visit("adr_urlLinkIconGamePush_Android", d.adr_urlLinkIconGamePush_Android);
    visit("adr_NameGamePush_IOS", d.adr_NameGamePush_IOS);
    visit("adr_urlLinkGamePush_IOS", d.adr_urlLinkGamePush_IOS);
    visit("adr_urlLinkIconGamePush_IOS", d.adr_urlLinkIconGamePush_IOS);
    visit("adr_coinAddPush", d.adr_coinAddPush);
    visit("adr_LevelPushGame", d.adr_LevelPushGame);
    visit("adr_LevelRateGame", d.adr_LevelRateGame);
    visit("adr_StepLevelRateGame", d.adr_StepLevelRateGame);
    visit("adr_StepLevelPushGame", d.adr_StepLevelPushGame);
    visit("adr_NewRateGame", d.adr_NewRateGame);
    visit("adr_IndexShowAds", d.adr_IndexShowAds);
    visit("adr_LevelStartAds", d.adr_LevelStartAds);
    visit("adr_TimeAutoShow", d.adr_TimeAutoShow);
    visit("ios_changeIconName", d.ios_changeIconName);
    visit("RefreshRateNativeAd", d.RefreshRateNativeAd);
}

// The member's type picks the overload. Its present value is passed as the fallback, which is how
// a missing key leaves the default in place.
struct Reader {
    const Json& from;
    void operator()(const char* key, std::string& v) const { v = JsonUtil::GetString(from, key, v); }
    void operator()(const char* key, bool& v) const { v = JsonUtil::GetBool(from, key, v); }
    void operator()(const char* key, float& v) const {
        double d = JsonUtil::GetDouble(from, key, v);
        // A float member holds a float: an out-of-range or non-finite number keeps the default.
        if (std::isfinite(d) && d >= -3.0e38 && d <= 3.0e38) v = static_cast<float>(d);
    }
    void operator()(const char* key, int& v) const {
        // Checked in the wider type before narrowing: 3000000000 for adr_coinAddPush does not fit
        // an int, so the member stays at 500.
        long long n = JsonUtil::GetInt(from, key, v);
        if (n >= INT32_MIN && n <= INT32_MAX) v = static_cast<int>(n);
    }
};

std::optional<RemoteConfigData>& Current() {
    static std::optional<RemoteConfigData> current;
    return current;
}

RemoteConfigManager::Source& CurrentSourceRef() {
    static RemoteConfigManager::Source source = RemoteConfigManager::Source::Default;
    return source;
}

}  // namespace

Json RemoteConfigData::ToJson() const {
    Json d = Json::object();
    // The table needs a mutable reference, which a const method can only offer on a copy.
    DataRemote copy = data;
    EachMember(copy, [&d](const char* key, const auto& v) { d[key] = v; });
    return Json{{"data", d}};
}

std::optional<RemoteConfigData> RemoteConfigData::FromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    auto it = value.find("data");
    if (it == value.end() || !it->is_object()) return std::nullopt;
    // Starts from the defaults, not from the current values, so a key missing from a new answer
    // goes back to its default and not to the value served last.
    RemoteConfigData out;
    EachMember(out.data, Reader{*it});
    return out;
}

std::optional<RemoteConfigData> RemoteConfigData::Parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::optional<Json> json = JsonUtil::Parse(text);
    if (!json) return std::nullopt;
    return FromJson(*json);
}

// The reference points into the shared current value: a later SetConfig changes what it shows, and
// Reset ends its validity, so copy what has to last.
const RemoteConfigData& RemoteConfigManager::Config() {
    std::optional<RemoteConfigData>& current = Current();
    if (current) return *current;
    if (tl::PlayerPrefs::HasKey(REMOTE_CONFIG_KEY)) {
        if (auto stored = RemoteConfigData::Parse(tl::PlayerPrefs::GetString(REMOTE_CONFIG_KEY))) {
            // Assigned directly and not through SetConfig, which would write the same copy back to
            // the store.
            current = *stored;
            CurrentSourceRef() = Source::Stored;
            return *current;
        }
        Debug::LogWarning("RemoteConfig: the stored copy is unreadable; the defaults replace it");
    }
    // This also writes the defaults to the store, so a later run that reads them back reports
    // Stored, not Default.
    SetConfig(RemoteConfigData{}, Source::Default);
    return *current;
}

void RemoteConfigManager::SetConfig(const RemoteConfigData& value, Source source) {
    Current() = value;
    CurrentSourceRef() = source;
    tl::PlayerPrefs::SetString(REMOTE_CONFIG_KEY, JsonUtil::Dump(value.ToJson()));
    tl::PlayerPrefs::Save();
}

RemoteConfigManager::Source RemoteConfigManager::CurrentSource() {
    return CurrentSourceRef();
}

const char* RemoteConfigManager::SourceName(Source source) {
    switch (source) {
        case Source::Stored:
            return "stored";
        case Source::Served:
            return "served";
        // Leaves the switch for the final return, which also covers a value outside the enum.
        case Source::Default:
            break;
    }
    return "default";
}

// The stored copy stays, so the next Config call reads it again; until then CurrentSource reports
// Default.
void RemoteConfigManager::Reset() {
    Current().reset();
    CurrentSourceRef() = Source::Default;
}
