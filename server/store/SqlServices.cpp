// The services' tables on both backends: one statement text each where the dialects agree.
#include <array>

#include "SqlStore.h"

namespace tsrv::detail {

namespace {

// A non-null common text serves both dialects and hides the other two; they are read only when
// common is null.
struct ServiceText {
    const char* common;
    const char* sqlite;
    const char* postgres;
};

// Looked up by position: entry i belongs to the statement i places after kFirstServiceStmt, so the
// order here must follow the Stmt enum exactly.
constexpr ServiceText kTexts[] = {
    // UpsertDevice
    {"INSERT INTO devices (device_id, request_id, name, version, platform, country, timezone, client_time,"
     " first_seen_ms, last_seen_ms) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $9)"
     " ON CONFLICT (device_id) DO UPDATE SET request_id = excluded.request_id, name = excluded.name,"
     " version = excluded.version, platform = excluded.platform, country = excluded.country,"
     " timezone = excluded.timezone, client_time = excluded.client_time, last_seen_ms = "
     "excluded.last_seen_ms",
     nullptr, nullptr},
    // DeviceCount
    {"SELECT COUNT(*) FROM devices", nullptr, nullptr},
    // SetRemoteValue
    {"INSERT INTO remote_values (environment, key, value, updated_at_ms) VALUES ($1, $2, $3, $4)"
     " ON CONFLICT (environment, key) DO UPDATE SET value = excluded.value, updated_at_ms = "
     "excluded.updated_at_ms",
     nullptr, nullptr},
    // RemoteValues
    {"SELECT key, value FROM remote_values WHERE environment = $1 ORDER BY key", nullptr, nullptr},
    // InsertEvent
    {"INSERT INTO service_events (source, name, device_id, params, at_ms) VALUES ($1, $2, $3, $4, $5)",
     nullptr, nullptr},
    // EventCounts
    {"SELECT at_ms / 86400000 AS day, source, name, COUNT(*) FROM service_events"
     " GROUP BY 1, 2, 3 ORDER BY 1, 2, 3",
     nullptr, nullptr},
    // InsertMessage
    {"INSERT INTO service_messages (device_id, text, at_ms) VALUES ($1, $2, $3) RETURNING id", nullptr,
     nullptr},
    // MessagesAfter
    {"SELECT id, device_id, text, at_ms FROM service_messages WHERE id > $2 AND (device_id = '' OR device_id "
     "= $1)"
     " ORDER BY id LIMIT $3",
     nullptr, nullptr},
    // RecentMessages
    {"SELECT id, device_id, text, at_ms FROM service_messages ORDER BY id DESC LIMIT $1", nullptr, nullptr},
};
// Catches a text missing or added on one side only; two swapped entries of equal count still
// compile.
static_assert(std::size(kTexts) == static_cast<size_t>(Stmt::Count) - static_cast<size_t>(kFirstServiceStmt));

// Both message queries must select id, device_id, text, at_ms in this order, since cells are read
// by column number. A NULL or a non-integer id or time throws StoreError.
std::vector<ServiceMessage> ToMessages(const Rows& r) {
    std::vector<ServiceMessage> out;
    for (size_t i = 0; i < r.size(); ++i)
        out.push_back({r.Int(i, 0), r.Text(i, 1), r.Text(i, 2), r.Int(i, 3)});
    return out;
}

}  // namespace

const char* ServiceStatementText(Stmt id, Dialect dialect) {
    // The subtraction is unsigned, so an id before the first service statement wraps to a huge
    // value and the single range test below rejects it too: UpsertDevice (16) gives 0, Modes (12)
    // wraps and yields nullptr.
    const size_t at = static_cast<size_t>(id) - static_cast<size_t>(kFirstServiceStmt);
    if (at >= std::size(kTexts)) return nullptr;
    const ServiceText& t = kTexts[at];
    return t.common ? t.common : dialect == Dialect::Sqlite ? t.sqlite : t.postgres;
}

// nowMs is bound once as $9 and fills both first_seen_ms and last_seen_ms on insert. The conflict
// branch leaves first_seen_ms out, so a returning device keeps its original first sighting while
// the rest is overwritten.
void SqlStore::AnnounceDevice(const DeviceAnnouncement& d, int64_t nowMs) {
    for (const std::string* t :
         {&d.deviceId, &d.requestId, &d.name, &d.version, &d.platform, &d.country, &d.timezone})
        CheckText(*t);
    Write([&](Session& s) {
        s.Exec(Stmt::UpsertDevice, d.deviceId, d.requestId, d.name, d.version, d.platform, d.country,
               d.timezone, d.clientTime, nowMs);
    });
}

int64_t SqlStore::DeviceCount() {
    return Read([](Session& s) { return s.Exec(Stmt::DeviceCount).Int(0, 0); });
}

// The last write for an (environment, key) pair wins. The JSON is checked only for NUL and not
// parsed, so callers must pass well-formed text.
void SqlStore::SetRemoteValue(const std::string& environment, const std::string& key, const std::string& json,
                              int64_t nowMs) {
    CheckText(environment);
    CheckText(key);
    CheckText(json);
    Write([&](Session& s) { s.Exec(Stmt::SetRemoteValue, environment, key, json, nowMs); });
}

std::vector<RemoteValue> SqlStore::RemoteValues(const std::string& environment) {
    return Read([&](Session& s) {
        Rows r = s.Exec(Stmt::RemoteValues, environment);
        std::vector<RemoteValue> out;
        for (size_t i = 0; i < r.size(); ++i)
            out.push_back({r.Text(i, 0), r.Text(i, 1)});
        return out;
    });
}

void SqlStore::AddEvents(const std::vector<ServiceEvent>& events) {
    // Every event is checked before the transaction starts, so one bad text throws with nothing
    // written.
    for (const ServiceEvent& e : events)
        for (const std::string* t : {&e.source, &e.name, &e.deviceId, &e.params})
            CheckText(*t);
    if (events.empty()) return;
    // One transaction for the whole batch: all events are kept or none. After a transient failure
    // Write runs the lambda again from the first event, which is harmless because the rollback
    // removed the earlier inserts.
    Write([&](Session& s) {
        for (const ServiceEvent& e : events)
            s.Exec(Stmt::InsertEvent, e.source, e.name, e.deviceId, e.params, e.atMs);
    });
}

std::vector<EventCount> SqlStore::EventCounts() {
    return Read([](Session& s) {
        Rows r = s.Exec(Stmt::EventCounts);
        std::vector<EventCount> out;
        // The query puts the day first for grouping and order, while EventCount holds it third,
        // hence the shuffled columns. The day is an integer division: 86399999 ms falls in day 0,
        // 86400000 in day 1.
        for (size_t i = 0; i < r.size(); ++i)
            out.push_back({r.Text(i, 1), r.Text(i, 2), r.Int(i, 0), r.Int(i, 3)});
        return out;
    });
}

int64_t SqlStore::QueueMessage(const std::string& deviceId, const std::string& text, int64_t nowMs) {
    CheckText(deviceId);
    CheckText(text);
    // The new id comes from the insert's RETURNING clause and reaches the caller only after the
    // commit.
    return Write([&](Session& s) { return s.Exec(Stmt::InsertMessage, deviceId, text, nowMs).Int(0, 0); });
}

// Ids act as a cursor: pass the last id received to get the next page, oldest first. With messages
// 8, 9 and 12 for the device, afterId 7 and limit 2 return 8 and 9, then afterId 9 returns 12.
std::vector<ServiceMessage> SqlStore::MessagesAfter(const std::string& deviceId, int64_t afterId, int limit) {
    CheckText(deviceId);
    return Read(
        [&](Session& s) { return ToMessages(s.Exec(Stmt::MessagesAfter, deviceId, afterId, limit)); });
}

// Newest first, unlike MessagesAfter, and across all devices.
std::vector<ServiceMessage> SqlStore::RecentMessages(int limit) {
    return Read([&](Session& s) { return ToMessages(s.Exec(Stmt::RecentMessages, limit)); });
}

}  // namespace tsrv::detail
