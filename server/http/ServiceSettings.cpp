/*
 * Completes missing service secrets, compares and fingerprints secrets, and turns operator text
 * into typed remote values. CompleteServiceSettings takes each secret from the first source that
 * has one and ends with a random value that it also writes to disk, so a later run with the same
 * directory reads it back. The remote-value half is separate: FindRemoteMember looks a name up in
 * a fixed table, and RemoteValueJson lets the member's type decide which text is acceptable.
 */
#include "ServiceSettings.h"

#include <sys/stat.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "LogHash.h"

namespace tsrv::http {

namespace {

// Each draw gives up to eight digits, lowest four bits first, so 32 digits take four draws; bits
// left over when the count is reached are dropped.
std::string RandomHex(size_t digits) {
    std::random_device rd;
    static const char* kHex = "0123456789abcdef";
    std::string out;
    while (out.size() < digits) {
        unsigned v = rd();
        for (int i = 0; i < 8 && out.size() < digits; ++i, v >>= 4)
            out += kHex[v & 15];
    }
    return out;
}

std::string NewGuid() {
    std::string h = RandomHex(32);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
           h.substr(20);
}

// The tail loses line ends and spaces, the head only spaces; text of nothing but spaces becomes
// empty.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

// Nothing means the file could not be opened; an existing empty file gives an empty string, a
// difference the apikeys step relies on.
std::optional<std::string> ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p);
    if (!f) return std::nullopt;
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A secret file readable by its owner only.
bool WriteSecret(const std::filesystem::path& p, const std::string& text) {
    // The error code is not looked at: if the directory could not be made, opening the file fails
    // just below.
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream f(p, std::ios::trunc);
    if (!f) return false;
    f << text;
    // Closing flushes the buffer, so a write that fails only then still shows in the stream state
    // returned at the end.
    f.close();
    chmod(p.c_str(), 0600);
    return static_cast<bool>(f);
}

// "app=key,app=key" or one "app key" / "app=key" a line.
bool ParseApiKeys(const std::string& text, std::map<std::string, std::string>& out) {
    std::string item;
    std::stringstream ss(text);
    // One newline anywhere makes the whole text line-based, and commas are then ordinary key
    // characters.
    while (std::getline(ss, item, text.find('\n') != std::string::npos ? '\n' : ',')) {
        item = Trim(item);
        if (item.empty() || item[0] == '#') continue;
        // The first "=" or space splits the item, so "app=a=b" gives the key "a=b". An item
        // without a separator, name or key fails the whole parse, though earlier items stay in the
        // map.
        size_t sep = item.find_first_of("= ");
        if (sep == std::string::npos || sep == 0 || sep + 1 >= item.size()) return false;
        out[item.substr(0, sep)] = Trim(item.substr(sep + 1));
    }
    return true;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

std::string CompleteServiceSettings(ServiceSettings& s, const std::string& dataDir) {
    const std::filesystem::path dir(dataDir);
    auto fill = [&](std::string& value, const char* env, const char* file,
                    const std::string& fresh) -> std::string {
        if (value.empty()) value = Env(env);
        // The file's text is trimmed, unlike the environment's. A file holding only blanks counts
        // as missing and is overwritten with the fresh value.
        if (value.empty())
            if (auto text = ReadFile(dir / file)) value = Trim(*text);
        if (value.empty()) {
            value = fresh;
            if (!WriteSecret(dir / file, value + "\n"))
                return std::string("cannot write ") + (dir / file).string();
        }
        return {};
    };
    if (auto e = fill(s.accessKey, "TESSALOOM_ACCESS_KEY", "access-key", NewGuid()); !e.empty()) return e;
    if (auto e = fill(s.operatorToken, "TESSALOOM_OPERATOR_TOKEN", "operator-token", RandomHex(32));
        !e.empty())
        return e;
    // An unset variable parses as zero items and succeeds, which leaves the map empty and moves on
    // to the file.
    if (s.apiKeys.empty() && !ParseApiKeys(Env("TESSALOOM_APIKEYS"), s.apiKeys))
        return "TESSALOOM_APIKEYS: expected app=key,app=key";
    if (s.apiKeys.empty()) {
        // An apikeys file with only blank or "#" lines is accepted as it is: no key is generated,
        // and the map stays empty.
        if (auto text = ReadFile(dir / "apikeys")) {
            if (!ParseApiKeys(*text, s.apiKeys)) return "apikeys file: expected one \"app key\" a line";
        } else {
            s.apiKeys["com.tessaloom.game"] = RandomHex(32);
            if (!WriteSecret(dir / "apikeys", "com.tessaloom.game " + s.apiKeys.begin()->second + "\n"))
                return "cannot write " + (dir / "apikeys").string();
        }
    }
    // The parser refuses empty keys, so this catches entries that were already in the settings
    // when they were passed in.
    for (const auto& [app, key] : s.apiKeys)
        if (key.empty()) return "empty apikey for " + app;
    return {};
}

bool SameSecret(std::string_view a, std::string_view b) {
    // Both sides hashed first: the comparison then runs over equal lengths whatever was sent.
    static const LogHash kHash{};
    const std::string ha = kHash(a), hb = kHash(b);
    // Differences are OR-ed together and never cleared, so the loops run to their end instead of
    // stopping at the first mismatch.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (size_t i = 0; i < ha.size(); ++i)
        diff |= static_cast<unsigned char>(ha[i] ^ hb[i]);
    // The raw bytes are compared as well, so equality does not rest on the digests alone.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    // Two empty strings do not match, so an unset access key refuses a request without the header.
    return diff == 0 && !a.empty();
}

std::string SecretFingerprint(std::string_view secret) {
    return LogHash("tessaloom-secret-fingerprint")(secret).substr(0, 8);
}

// Defaults are JSON text, so strings carry their own quotes. RemoteConfig parses them with
// exceptions on, so each must be valid JSON.
const std::vector<RemoteMember>& RemoteMembers() {
    static const std::vector<RemoteMember> members = {
        {"app_version", RemoteType::String, "\"0.1\""},
        {"adr_NameGamePush_Android", RemoteType::String, "\"\""},
        {"adr_urlLinkGamePush_Android", RemoteType::String, "\"\""},
        {"adr_urlLinkIconGamePush_Android", RemoteType::String, "\"\""},
        {"adr_NameGamePush_IOS", RemoteType::String, "\"\""},
        {"adr_urlLinkGamePush_IOS", RemoteType::String, "\"\""},
        {"adr_urlLinkIconGamePush_IOS", RemoteType::String, "\"\""},
        {"adr_coinAddPush", RemoteType::Int, "500"},
        {"adr_LevelPushGame", RemoteType::Int, "10"},
        {"adr_LevelRateGame", RemoteType::Int, "1"},
        {"adr_StepLevelRateGame", RemoteType::Int, "5"},
        {"adr_StepLevelPushGame", RemoteType::Int, "10"},
        {"adr_NewRateGame", RemoteType::Bool, "false"},
        {"adr_IndexShowAds", RemoteType::Float, "1"},
        {"adr_LevelStartAds", RemoteType::Float, "1"},
        {"adr_TimeAutoShow", RemoteType::Float, "1"},
        {"ios_changeIconName", RemoteType::String, "\"icon_0\""},
        {"RefreshRateNativeAd", RemoteType::Float, "10"},
    };
    return members;
}

// The pointer leads into the static table and stays valid for the rest of the program.
const RemoteMember* FindRemoteMember(std::string_view name) {
    for (const RemoteMember& m : RemoteMembers())
        if (name == m.name) return &m;
    return nullptr;
}

std::optional<std::string> RemoteValueJson(const RemoteMember& m, const std::string& text) {
    switch (m.type) {
        case RemoteType::String:
            if (text.size() > 512 || text.find('\0') != std::string::npos) return std::nullopt;
            try {
                return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
            } catch (const nlohmann::json::exception&) {
                return std::nullopt;  // not UTF-8
            }
        case RemoteType::Bool:
            if (text == "true" || text == "false") return text;
            return std::nullopt;
        case RemoteType::Int: {
            char* end = nullptr;
            errno = 0;
            // Printing the number back normalises it: "+007" is stored as 7, since JSON allows
            // neither the plus nor leading zeros.
            long long v = std::strtoll(text.c_str(), &end, 10);
            if (text.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
            return std::to_string(v);
        }
        case RemoteType::Float: {
            char* end = nullptr;
            double v = std::strtod(text.c_str(), &end);
            // strtod also reads "inf" and "nan", which JSON cannot express; the 3.0e38 limit keeps
            // the value within a 32-bit float.
            if (text.empty() || *end || !std::isfinite(v) || std::fabs(v) > 3.0e38) return std::nullopt;
            return nlohmann::json(v).dump();
        }
    }
    return std::nullopt;
}

bool IsEnvironment(std::string_view env) {
    return env == "RELEASED" || env == "DEV";
}

}  // namespace tsrv::http
