// The game's service routes: device announcements, remote values, the ad-event log, the
// analytics sink and operator messages. Every game request but the ad log carries the access
// key in the "access-key" header; the ad log carries its app's key in ?apikey=.
#include <memory>

#include "Context.h"
#include "ServiceSettings.h"
#include "Validation.h"
#include "store/Store.h"

namespace tsrv::http {

namespace {

using Json = nlohmann::json;

constexpr size_t kMaxText = 128;       // any text member of a record
constexpr size_t kMaxEvents = 32;      // events in one analytics batch
constexpr size_t kMaxParams = 25;      // parameters of one event
constexpr int kMessagesPerFetch = 20;  // messages in one answer

// One instance serves all the service routes, so a client's requests to different routes count
// against the same minute. The settings member must stay declared before byClient, whose
// initializer reads it after the argument has been moved from.
struct Shared {
    explicit Shared(std::shared_ptr<const ServiceSettings> s)
        : settings(std::move(s)), byClient(settings->requestsPerMinute, 60'000) {}
    std::shared_ptr<const ServiceSettings> settings;
    RateLimiter byClient;
};

// Invalid UTF-8 is replaced instead of throwing. Parsed request text is already valid, but the app
// name added to an ad record comes from the settings.
std::string Dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A null result means the 503 is already written, so the caller has only to return.
Store* StoreOr503(Context& ctx, httplib::Response& res) {
    Store* store = ctx.store.load();
    if (!store) Refuse(res, 503, "The server is starting, try again shortly");
    return store;
}

// The checks every game request passes: store open, not a flood, the access key when asked.
Store* Admit(Context& ctx, Shared& sh, const httplib::Request& req, httplib::Response& res, bool needKey) {
    Store* store = StoreOr503(ctx, res);
    if (!store) return nullptr;
    // The limiter runs before the key check, so requests with a wrong key use up the client's
    // allowance too.
    if (!sh.byClient.Allow(ctx.ClientOf(req), NowMs())) {
        Refuse(res, 429, "Too many requests from this address, try again in a minute");
        return nullptr;
    }
    if (needKey && !SameSecret(req.get_header_value("access-key"), sh.settings->accessKey)) {
        Refuse(res, 401, "Wrong access key");
        return nullptr;
    }
    return store;
}

// A JSON object body, or a refusal already answered.
std::optional<Json> ObjectBody(const httplib::Request& req, httplib::Response& res) {
    // With exceptions turned off, bad syntax comes back as a discarded value, which the next test
    // handles together with lists and bare scalars.
    Json j = Json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Refuse(res, 400, "The body must be a JSON object");
        return std::nullopt;
    }
    return j;
}

// Member `key` as text of at most maxLen bytes; absent gives "" unless required.
bool TextMember(const Json& o, const char* key, bool required, std::string& out, std::string& why,
                size_t maxLen = kMaxText) {
    // An absent optional member leaves `out` as it was, so it reads as "" only because callers
    // pass a fresh string. A JSON null is present but not a string, and is refused.
    auto it = o.find(key);
    if (it == o.end()) {
        if (required) why = std::string(key) + " is missing";
        return !required;
    }
    if (!it->is_string()) {
        why = std::string(key) + " must be a string";
        return false;
    }
    out = it->get<std::string>();
    if (out.size() > maxLen || out.find('\0') != std::string::npos) {
        why = std::string(key) + " is too long or holds a NUL";
        return false;
    }
    return true;
}

// Absence is accepted and leaves `out` at the caller's default. A number with a fraction or
// exponent is not an integer here, so 1.0 is refused.
bool IntMember(const Json& o, const char* key, int64_t lo, int64_t hi, int64_t& out, std::string& why) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    // The unsigned test covers values above the int64_t range: 9223372036854775808 would wrap to
    // INT64_MIN and pass a range that starts there. The cast of `hi` needs a non-negative upper
    // bound, which the callers give.
    if (!it->is_number_integer() || it->get<int64_t>() < lo || it->get<int64_t>() > hi ||
        (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(hi))) {
        why =
            std::string(key) + " must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
    }
    out = it->get<int64_t>();
    return true;
}

bool NameLike(std::string_view s, size_t maxLen) {
    if (s.empty() || s.size() > maxLen) return false;
    // The cast matters because isalnum is undefined for negative char values, which bytes above
    // 0x7f can be.
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Validation is a chain of && on `ok`: the first failing check stops the later ones, so `why`
// keeps the reason of that first failure. Nothing reaches the store unless the chain holds to the
// end.
void Announce(Context& ctx, Shared& sh, const httplib::Request& req, httplib::Response& res) {
    Store* store = Admit(ctx, sh, req, res, true);
    if (!store) return;
    auto body = ObjectBody(req, res);
    if (!body) return;
    DeviceAnnouncement d;
    std::string why;
    bool ok = TextMember(*body, "player_id", true, d.deviceId, why, kMaxDeviceIdBytes);
    // The hash is taken before the identifier's characters are checked, so a refusal for a
    // malformed identifier still carries it; the identifier itself is not passed to Refuse.
    const std::string device = ok ? ctx.hash(d.deviceId) : "";
    if (ok) {
        if (auto bad = CheckDeviceId(d.deviceId)) {
            ok = false;
            why = *bad;
        }
    }
    // request_id may be up to 160 bytes (128 + 32), longer than the other optional members.
    ok = ok && TextMember(*body, "request_id", false, d.requestId, why, kMaxText + 32) &&
         TextMember(*body, "player_name", false, d.name, why) &&
         TextMember(*body, "version", false, d.version, why) &&
         TextMember(*body, "platform", false, d.platform, why) &&
         TextMember(*body, "country", false, d.country, why) &&
         TextMember(*body, "timezone", false, d.timezone, why) &&
         IntMember(*body, "clientTime", INT64_MIN, INT64_MAX, d.clientTime, why);
    if (!ok) {
        Refuse(res, 400, why, device);
        return;
    }
    store->AnnounceDevice(d, NowMs());
    AnswerJson(res, 200, {{"isSuccess", true}, {"message", "Device saved"}});
}

void RemoteConfig(Context& ctx, Shared& sh, const httplib::Request& req, httplib::Response& res) {
    Store* store = Admit(ctx, sh, req, res, true);
    if (!store) return;
    const std::string id = req.get_param_value("player_id");
    if (auto bad = CheckDeviceId(id)) {
        Refuse(res, 400, "player_id: " + *bad);
        return;
    }
    // Only a missing parameter means RELEASED; "environment=" with nothing after it is an empty
    // name and is refused below.
    const std::string env = req.has_param("environment") ? req.get_param_value("environment") : "RELEASED";
    if (!IsEnvironment(env)) {
        Refuse(res, 400, "environment must be RELEASED or DEV", ctx.hash(id));
        return;
    }
    // The ordered type keeps insertion order. Every member of the table is put in with its default
    // first, so the answer is complete even when the store holds no values.
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const RemoteMember& m : RemoteMembers())
        values[m.name] = nlohmann::ordered_json::parse(m.defaultJson);
    // A stored value replaces the default only if its name is in the table and its text parses; a
    // stored 750 for adr_coinAddPush would replace 500. Other rows are skipped, so a retired name
    // or a damaged value does not spoil the answer. The member's type is not checked again here.
    for (const RemoteValue& v : store->RemoteValues(env))
        if (auto j = nlohmann::ordered_json::parse(v.json, nullptr, false);
            FindRemoteMember(v.key) && !j.is_discarded())
            values[v.key] = std::move(j);
    AnswerJson(res, 200, {{"isSuccess", true}, {"message", ""}, {"data", values}});
}

// The ad-event record; its app is the one whose key came in ?apikey=.
void AdLog(Context& ctx, Shared& sh, const httplib::Request& req, httplib::Response& res) {
    // The access key is not asked for because this route identifies its caller by the apikey
    // parameter; the start-up and rate checks still apply.
    Store* store = Admit(ctx, sh, req, res, false);
    if (!store) return;
    const std::string key = req.get_param_value("apikey");
    std::string app;
    // The loop goes on after a match, so if two apps share a key, the last name in the map's order
    // is the one recorded.
    for (const auto& [name, k] : sh.settings->apiKeys)
        if (SameSecret(key, k)) app = name;
    if (app.empty()) {
        Refuse(res, 401, "Wrong apikey");
        return;
    }
    auto body = ObjectBody(req, res);
    if (!body) return;
    std::string why, type, text;
    int64_t n = 0;
    bool ok = TextMember(*body, "type", true, type, why);
    if (ok && type != "RewardedVideo" && type != "Interstitial") {
        ok = false;
        why = "type must be RewardedVideo or Interstitial";
    }
    // `text` is scratch space, overwritten on each pass: the body is stored whole, so these calls
    // only validate. The same goes for `n` below.
    for (const char* m :
         {"sessionId", "adId", "adSource", "adName", "adWhere", "country", "version", "platform"})
        ok = ok && TextMember(*body, m, false, text, why);
    ok = ok && IntMember(*body, "level", 0, INT32_MAX, n, why) &&
         IntMember(*body, "clientTime", INT64_MIN, INT64_MAX, n, why);
    // Members not named above are allowed as long as they are scalars, which keeps the stored
    // record flat.
    for (auto it = body->begin(); ok && it != body->end(); ++it)
        if (!it->is_primitive()) {
            ok = false;
            why = it.key() + " must not be an object or list";
        }
    // The count is taken before "app" is added, so a record can hold 17 members. That assignment
    // also replaces any "app" the client sent, so the recorded app is the one that owns the key.
    if (!ok || body->size() > 16) {
        Refuse(res, 400, ok ? "Too many members" : why);
        return;
    }
    (*body)["app"] = app;
    // The third field, where analytics rows carry the player identifier, stays empty.
    store->AddEvents({{"adlog", type, "", Dump(*body), NowMs()}});
    AnswerJson(res, 200, {{"isSuccess", true}, {"message", "Logged"}});
}

// A batch is stored whole or not at all: rows are collected while each event is checked, and the
// store is called once after the last one has passed.
void Analytics(Context& ctx, Shared& sh, const httplib::Request& req, httplib::Response& res) {
    Store* store = Admit(ctx, sh, req, res, true);
    if (!store) return;
    auto body = ObjectBody(req, res);
    if (!body) return;
    std::string why, id;
    bool ok = TextMember(*body, "player_id", true, id, why, kMaxDeviceIdBytes);
    const std::string device = ok ? ctx.hash(id) : "";
    if (ok)
        if (auto bad = CheckDeviceId(id)) {
            ok = false;
            why = *bad;
        }
    auto events = body->find("events");
    if (ok &&
        (events == body->end() || !events->is_array() || events->empty() || events->size() > kMaxEvents)) {
        ok = false;
        why = "events must be a list of 1 to " + std::to_string(kMaxEvents) + " events";
    }
    std::vector<ServiceEvent> rows;
    // One time is read for the batch, so all its rows carry the same timestamp.
    const int64_t now = NowMs();
    for (size_t i = 0; ok && i < events->size(); ++i) {
        const Json& e = (*events)[i];
        std::string service, name;
        // Puts the event's index before the reason, as in "events[2].name is missing", so the
        // sender can find the bad entry.
        const std::string at = "events[" + std::to_string(i) + "].";
        if (!e.is_object() || !TextMember(e, "service", true, service, why) ||
            !TextMember(e, "name", true, name, why)) {
            ok = false;
            why = at + (e.is_object() ? why : "must be an object");
            break;
        }
        if (service != "firebase" && service != "appsflyer") {
            ok = false;
            why = at + "service must be firebase or appsflyer";
            break;
        }
        if (!NameLike(name, 40)) {
            ok = false;
            why = at + "name must be 1 to 40 letters, digits or _";
            break;
        }
        // An event without "params" is stored with an empty object.
        Json params = Json::object();
        if (auto p = e.find("params"); p != e.end()) {
            if (!p->is_object() || p->size() > kMaxParams) {
                ok = false;
                why = at + "params must be an object of at most " + std::to_string(kMaxParams) + " members";
                break;
            }
            for (auto it = p->begin(); ok && it != p->end(); ++it) {
                // Null, objects and lists fail here, which keeps parameters one level deep.
                bool good = NameLike(it.key(), 40) &&
                            (it->is_number() || it->is_boolean() ||
                             (it->is_string() && it->get<std::string>().size() <= kMaxText &&
                              it->get<std::string>().find('\0') == std::string::npos));
                if (!good) {
                    ok = false;
                    why =
                        at + "params: a name of letters, digits or _ with a number, true/false or short text";
                }
            }
            params = *p;
        }
        // After a bad parameter `ok` is false: no row is added, and the outer loop ends at its own
        // condition.
        if (ok) rows.push_back({service, name, id, Dump(params), now});
    }
    if (!ok) {
        Refuse(res, 400, why, device);
        return;
    }
    store->AddEvents(rows);
    AnswerJson(res, 200, {{"isSuccess", true}, {"message", ""}, {"stored", rows.size()}});
}

void Messages(Context& ctx, Shared& sh, const httplib::Request& req, httplib::Response& res) {
    Store* store = Admit(ctx, sh, req, res, true);
    if (!store) return;
    const std::string id = req.get_param_value("player_id");
    if (auto bad = CheckDeviceId(id)) {
        Refuse(res, 400, "player_id: " + *bad);
        return;
    }
    int64_t after = 0;
    if (req.has_param("after")) {
        const std::string a = req.get_param_value("after");
        char* end = nullptr;
        // strtoll reports overflow only through errno and does not clear it, so a value left by an
        // earlier call would look like a failure.
        errno = 0;
        long long v = std::strtoll(a.c_str(), &end, 10);
        if (a.empty() || *end || errno || v < 0) {
            Refuse(res, 400, "after must be a message id (0 or more)", ctx.hash(id));
            return;
        }
        after = v;
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Starts at the caller's own position, so an empty answer returns it unchanged. With after=40
    // and messages 41 and 43, `last` is 43, which can be sent as the next "after".
    int64_t last = after;
    for (const ServiceMessage& m : store->MessagesAfter(id, after, kMessagesPerFetch)) {
        list.push_back({{"id", m.id}, {"text", m.text}, {"time", m.atMs}});
        last = m.id;
    }
    AnswerJson(res, 200, {{"isSuccess", true}, {"message", ""}, {"messages", list}, {"last", last}});
}

}  // namespace

void RegisterServices(Routes& routes, Context& ctx) {
    // Without configured services the default settings apply. Their access key and app map are
    // empty, and since an empty secret never matches, the routes exist but answer 401 to requests
    // that get as far as the key check.
    auto settings = ctx.options.services ? ctx.options.services : std::make_shared<const ServiceSettings>();
    auto sh = std::make_shared<Shared>(settings);
    // Each handler holds its own reference to the shared state, so settings and limiter live as
    // long as the routes do. The context is captured by reference and must outlive them.
    auto bind = [&ctx, sh](void (*f)(Context&, Shared&, const httplib::Request&, httplib::Response&)) {
        return [&ctx, sh, f](const httplib::Request& req, httplib::Response& res) { f(ctx, *sh, req, res); };
    };
    routes.Post("/api/user.jsp", "/api/user.jsp", bind(Announce));
    routes.Get("/api/remote_config.jsp", "/api/remote_config.jsp", bind(RemoteConfig));
    routes.Post("/api/ad_log", "/api/ad_log", bind(AdLog));
    routes.Post("/api/analytics", "/api/analytics", bind(Analytics));
    routes.Get("/api/messages", "/api/messages", bind(Messages));
}

}  // namespace tsrv::http
