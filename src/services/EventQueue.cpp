/*
 * Keeps events in a stored queue until a server accepts or refuses them. Enqueue numbers an event,
 * adds it and saves the queue; Pump, which has to be called repeatedly, sends one batch for one
 * route and waits for its answer. The answer removes the batch, or leaves it and sets a time
 * before which Pump does nothing. All of this shares one State without a lock, so calls and
 * answers must come on the same thread.
 */
#include "services/EventQueue.h"

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundations/PrefKeys.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/store/PlayerPrefs.h"
#include "services/NetManager.h"
#include "services/NetMonobehavior.h"

using namespace tl;

namespace {

using Clock = std::chrono::steady_clock;

struct State {
    bool loaded = false;
    Json queue = Json::array();  // entries {"id", "route", "body"}
    int sent = 0;
    bool inFlight = false;
    // The clock's epoch, so the first Pump has no wait.
    Clock::time_point retryAt{};
    int generation = 0;  // bumped by Reset, so an old batch's answer is dropped
    bool warnedNoAddress = false;
};

State& S() {
    static State s;
    return s;
}

const char* RouteName(EventQueue::Route r) {
    return r == EventQueue::Route::AdLog ? "adlog" : "analytics";
}

// Reads the stored queue once, until Reset clears the flag. Only entries with the right field
// types are kept, because Pump later reads id, route and body without checking them.
void Load() {
    State& s = S();
    if (s.loaded) return;
    s.loaded = true;
    s.queue = Json::array();
    std::string text = PlayerPrefs::GetString(PrefKeys::KEY_EVENT_QUEUE);
    if (text.empty()) return;
    std::optional<Json> stored = JsonUtil::Parse(text);
    if (!stored || !stored->is_array()) {
        Debug::LogWarning("Events: the stored queue is unreadable and is dropped");
        return;
    }
    for (Json& e : *stored)
        if (e.is_object() && e.contains("id") && e["id"].is_number_integer() && e.contains("route") &&
            e["route"].is_string() && e.contains("body") && e["body"].is_object())
            s.queue.push_back(std::move(e));
}

// Writes the whole queue and saves at once, so queued events survive the end of the process.
void Store() {
    PlayerPrefs::SetString(PrefKeys::KEY_EVENT_QUEUE, JsonUtil::Dump(S().queue));
    PlayerPrefs::Save();
}

// An empty result means the route cannot be sent to now. A stored entry with an unknown route also
// ends up here; it stays queued without holding up the others.
std::string AddressOf(const std::string& route, NetMonobehavior& net) {
    if (route == "adlog") return VexNetWork::NetManager::Instance().uri;
    if (route == "analytics" && !net.analyticsPath.empty())
        return NetMonobehavior::Resolve(net.analyticsPath);
    return {};
}

}  // namespace

void EventQueue::Enqueue(Route route, Json body) {
    Load();
    State& s = S();
    // The counter lives in the preferences, so ids go on rising after a restart and stay unique
    // within the queue; the Save in Store writes it together with the event.
    int id = PlayerPrefs::GetInt(PrefKeys::KEY_EVENT_NEXT_ID, 1);
    PlayerPrefs::SetInt(PrefKeys::KEY_EVENT_NEXT_ID, id + 1);
    body["eventId"] = id;
    s.queue.push_back(Json{{"id", id}, {"route", RouteName(route)}, {"body", std::move(body)}});
    // Over the limit the oldest events go first, even if they are part of a batch under way.
    while (s.queue.size() > maxQueued)
        s.queue.erase(s.queue.begin());
    Store();
}

size_t EventQueue::Queued() {
    Load();
    return S().queue.size();
}

int EventQueue::Sent() {
    return S().sent;
}

// Clears only the memory: the stored queue is read again at the next Load. The generation is
// carried over and raised, as a fresh State would start again at 0 and could match an old batch.
void EventQueue::Reset() {
    State& s = S();
    int generation = s.generation + 1;
    s = State{};
    s.generation = generation;
}

void EventQueue::Pump(NetMonobehavior& net) {
    Load();
    State& s = S();
    if (s.inFlight || s.queue.empty() || Clock::now() < s.retryAt) return;
    // The oldest event whose route has an address decides the batch: it and the next ones of
    // the same route.
    std::string route, address;
    // With adlog 1, analytics 2, adlog 3, analytics 4 and no address for adlog, the batch is 2 and
    // 4, while 1 and 3 keep their places.
    for (const Json& e : s.queue) {
        address = AddressOf(e["route"].get<std::string>(), net);
        if (!address.empty()) {
            route = e["route"].get<std::string>();
            break;
        }
    }
    if (route.empty()) {
        if (!s.warnedNoAddress) Debug::LogWarning("Events: no address to send them to; they stay queued");
        s.warnedNoAddress = true;
        // The wait applies here too, so the search is not repeated at each call; the warning is
        // given once until Reset.
        s.retryAt = Clock::now() +
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(retrySeconds));
        return;
    }
    // The ad log takes one record a request; the analytics sink a list with the device's id.
    const bool isAdLog = route == "adlog";
    Json events = Json::array();
    auto ids = std::make_shared<std::set<int>>();
    for (const Json& e : s.queue) {
        if (e["route"] != route) continue;
        events.push_back(e["body"]);
        ids->insert(e["id"].get<int>());
        if (isAdLog || ids->size() >= batchSize) break;
    }
    // events[0] exists, because the route was taken from an entry of this same queue.
    Json body = isAdLog ? events[0] : Json{{"player_id", Device::UniqueIdentifier()}, {"events", events}};
    // Set before Send, so an answer delivered inside Send can clear it again.
    s.inFlight = true;
    int generation = s.generation;
    // Both handlers below hold a copy of this function and share one set of ids.
    auto done = [ids, generation](long status) {
        State& st = S();
        if (st.generation != generation) return;
        st.inFlight = false;
        // A record the server calls malformed stays malformed: it is dropped so it cannot hold
        // up the queue. Everything else (no answer, a wrong key, a busy server) is tried again.
        bool refused = status == 400 || status == 413 || status == 422;
        if (refused)
            Debug::LogWarning("Events: the server refused {0} event(s) (HTTP {1}); dropped", ids->size(),
                              status);
        // 204 / 100 is 2, a success; 0 or 503 is not, so the batch stays queued and goes out again
        // with the same eventIds.
        if (status / 100 != 2 && !refused) {
            st.retryAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(retrySeconds));
            return;
        }
        // Removes by id, not by taking the first few: the batch may have skipped other routes, and
        // the queue may have changed since it was sent.
        Json kept = Json::array();
        for (Json& e : st.queue)
            if (!ids->count(e["id"].get<int>())) kept.push_back(std::move(e));
        st.queue = std::move(kept);
        if (!refused) st.sent += static_cast<int>(ids->size());
        Store();
    };
    // The second handler reports status 0, which is neither 2xx nor a refusal, so the batch is
    // retried.
    net.Send(
        address, JsonUtil::Dump(body), !isAdLog, [done](const HttpResponse& r) { done(r.status); },
        [done](const HttpResponse&) { done(0); });
}
