// The server's storage: one interface, two backends (SQLite by default, PostgreSQL for several
// server processes sharing one database). Every call is safe from any worker thread at once;
// a backend keeps its own connections. Schema migrations are versioned, the same versions for
// both backends, and applied by Open before it returns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ServiceTypes.h"

namespace tsrv {

// Values no backend keeps as given (a negative score, text holding a NUL character) are refused
// with std::invalid_argument before anything is written.

// Raised when the store cannot be opened or a statement fails for a reason other than the data
// (a lost connection, a full disk). Callers answer such a request with a server error.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct LeaderboardRow {
    std::string deviceId;
    std::string name;
    int64_t score = 0;
    int64_t rank = 0;  // 1 is the best; equal scores ranked by who reached the score first
};

enum class SubmitOutcome {
    Created,  // the device's first entry in that mode
    Raised,   // a higher best replaced the stored one (the name is updated too)
    Kept,     // the stored best is higher or equal: nothing changed but the name
};

class Store {
  public:
    virtual ~Store() = default;

    // url: "postgresql://..." (or "postgres://...") for PostgreSQL; anything else is the path of
    // a SQLite file ("sqlite:" prefix allowed), created with its folder when missing.
    static std::unique_ptr<Store> Open(const std::string& url);

    virtual std::string Backend() const = 0;  // "sqlite" or "postgresql"
    virtual int SchemaVersion() = 0;

    // ---- leaderboard: one board per mode name ("CLASSIC", ...) ----
    // A stored best is never lowered. nowMs is when the score was reached (ties rank by it).
    virtual SubmitOutcome SubmitScore(const std::string& mode, const std::string& deviceId,
                                      const std::string& name, int64_t score, int64_t nowMs) = 0;
    // The best `limit` entries in rank order, from an index (no scan, no sort in memory).
    virtual std::vector<LeaderboardRow> Top(const std::string& mode, int limit) = 0;
    // The device's own entry with its rank, worked out without a scan (flat from a thousand to a
    // million entries); nothing when the device has no entry in that mode.
    virtual std::optional<LeaderboardRow> Find(const std::string& mode, const std::string& deviceId) = 0;
    // Entries whose name contains `text` (case-insensitive, a literal: % and _ match themselves),
    // best first, at most `limit`, each with its rank.
    virtual std::vector<LeaderboardRow> SearchName(const std::string& mode, const std::string& text,
                                                   int limit) = 0;
    // The modes that have at least one entry, in name order.
    virtual std::vector<std::string> Modes() = 0;
    // Many entries at once (benchmarks and tests seed a million rows); same rules as SubmitScore.
    virtual void SubmitMany(const std::string& mode, const std::vector<LeaderboardRow>& rows,
                            int64_t nowMs) = 0;
    // ---- the game's services ----
    // One row per device, replaced by its latest announcement.
    virtual void AnnounceDevice(const DeviceAnnouncement& d, int64_t nowMs) = 0;
    virtual int64_t DeviceCount() = 0;
    // Remote values per environment ("RELEASED", "DEV"), keyed by member name.
    virtual void SetRemoteValue(const std::string& environment, const std::string& key,
                                const std::string& json, int64_t nowMs) = 0;
    virtual std::vector<RemoteValue> RemoteValues(const std::string& environment) = 0;
    // All of them or none, in one transaction.
    virtual void AddEvents(const std::vector<ServiceEvent>& events) = 0;
    virtual std::vector<EventCount> EventCounts() = 0;  // by day, source, name
    // deviceId empty: for every device. Returns the message's id (ids only grow).
    virtual int64_t QueueMessage(const std::string& deviceId, const std::string& text, int64_t nowMs) = 0;
    // The device's messages (its own and those for all) with an id above afterId, oldest first.
    virtual std::vector<ServiceMessage> MessagesAfter(const std::string& deviceId, int64_t afterId,
                                                      int limit) = 0;
    // The latest messages of every device, newest first (the operator's list).
    virtual std::vector<ServiceMessage> RecentMessages(int limit) = 0;
};

}  // namespace tsrv
