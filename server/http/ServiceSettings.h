// The settings of the game's service routes (keys, the operator token) and the members of the
// remote values with their types and defaults.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsrv::http {

struct ServiceSettings {
    std::string accessKey;                       // the "access-key" header every game request carries
    std::map<std::string, std::string> apiKeys;  // ad-event log: app identifier -> its "apikey"
    std::string operatorToken;                   // the operator page's token
    std::string publicUrl;                       // base of the more-games links; empty: from the Host header
    int requestsPerMinute = 120;                 // per client address on the service routes; 0: none
};

// Fills what the command line left empty from the environment (TESSALOOM_ACCESS_KEY,
// TESSALOOM_APIKEYS "app=key,app=key", TESSALOOM_OPERATOR_TOKEN) and then from files in dataDir
// (access-key, apikeys, operator-token), writing a new random value to the file when there is
// none. Returns an error text, empty on success.
std::string CompleteServiceSettings(ServiceSettings& s, const std::string& dataDir);

// Equal secrets, compared in a time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);

// A short, stable fingerprint of a secret for logs (never the secret itself).
std::string SecretFingerprint(std::string_view secret);

enum class RemoteType { String, Int, Bool, Float };
struct RemoteMember {
    const char* name;
    RemoteType type;
    const char* defaultJson;
};
const std::vector<RemoteMember>& RemoteMembers();
const RemoteMember* FindRemoteMember(std::string_view name);
// The operator's text as the member's JSON value, or nothing when it is not of the member's type.
std::optional<std::string> RemoteValueJson(const RemoteMember& m, const std::string& text);

bool IsEnvironment(std::string_view env);  // "RELEASED" or "DEV"

}  // namespace tsrv::http
