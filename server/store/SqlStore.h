// What the two backends share: the statements (one text where the dialects agree), a session
// pool, the write transaction with its retries, the migrations and the leaderboard rules. A
// backend supplies the connection (Session) and, where it has a faster way, the bulk load.
#pragma once

#include "Store.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tsrv::detail {

enum class Dialect { Sqlite, Postgres };

// Every statement the store runs; each backend prepares one on first use per connection.
enum class Stmt : int {
    NextSeq,
    ReserveSeq,
    InsertEntry,
    SelectEntryForWrite,
    RaiseEntry,
    RenameEntry,
    TreeAddPath,
    TreeAddDelta,
    AddMode,
    Top,
    Find,
    Search,
    Modes,
    SchemaVersion,
    MigrationApplied,
    RecordMigration,
    // the game's services (texts in SqlServices.cpp)
    UpsertDevice,
    DeviceCount,
    SetRemoteValue,
    RemoteValues,
    InsertEvent,
    EventCounts,
    InsertMessage,
    MessagesAfter,
    RecentMessages,
    Count,
};

// The statement's text with $1, $2... placeholders; nullptr when the dialect has none.
const char* StatementSql(Stmt id, Dialect dialect);
constexpr Stmt kFirstServiceStmt = Stmt::UpsertDevice;
// The services' statements (from kFirstServiceStmt on), before placeholders are adapted.
const char* ServiceStatementText(Stmt id, Dialect dialect);

// One versioned step of the schema: the same versions on both backends.
struct Migration {
    int version;
    const char* sqlite;
    const char* postgres;
};
const std::vector<Migration>& Migrations();

using Param = std::variant<int64_t, std::string_view>;

// A statement's whole result, as text cells (nullopt is NULL).
class Rows {
  public:
    explicit Rows(int columns = 0) : columns_(columns) {}
    void Add(std::optional<std::string> cell) { cells_.push_back(std::move(cell)); }
    size_t size() const { return columns_ == 0 ? 0 : cells_.size() / columns_; }
    bool empty() const { return size() == 0; }
    const std::string& Text(size_t row, int col) const;
    int64_t Int(size_t row, int col) const;
    // Rows an INSERT, UPDATE or DELETE changed.
    int64_t changed = 0;

  private:
    int columns_;
    std::vector<std::optional<std::string>> cells_;
};

// A failure that is worth running the transaction again for (deadlock, serialization).
struct TransientError : StoreError {
    using StoreError::StoreError;
};

// One connection, used by one thread at a time.
class Session {
  public:
    virtual ~Session() = default;
    virtual Rows Run(Stmt id, std::span<const Param> params) = 0;
    // A parameterless script (migrations); several statements allowed.
    virtual void Script(const char* sql) = 0;
    virtual void BeginWrite() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
    // Inside a write transaction: only one process at a time changes the schema.
    virtual void LockSchema() = 0;
    virtual bool Healthy() const = 0;

    template <class... A>
    Rows Exec(Stmt id, const A&... args) {
        const Param params[] = {Param(ToParam(args))...};
        return Run(id, std::span<const Param>(params, sizeof...(A)));
    }
    Rows Exec(Stmt id) { return Run(id, {}); }

  private:
    static Param ToParam(int64_t v) { return v; }
    static Param ToParam(int v) { return int64_t{v}; }
    static Param ToParam(const std::string& v) { return std::string_view(v); }
    static Param ToParam(std::string_view v) { return v; }
};

class SqlStore : public Store {
  public:
    int SchemaVersion() override;
    SubmitOutcome SubmitScore(const std::string& mode, const std::string& deviceId, const std::string& name,
                              int64_t score, int64_t nowMs) override;
    std::vector<LeaderboardRow> Top(const std::string& mode, int limit) override;
    std::optional<LeaderboardRow> Find(const std::string& mode, const std::string& deviceId) override;
    std::vector<LeaderboardRow> SearchName(const std::string& mode, const std::string& text,
                                           int limit) override;
    std::vector<std::string> Modes() override;
    // Row by row in one transaction, the count tree changed once at the end.
    void SubmitMany(const std::string& mode, const std::vector<LeaderboardRow>& rows, int64_t nowMs) override;

    void AnnounceDevice(const DeviceAnnouncement& d, int64_t nowMs) override;
    int64_t DeviceCount() override;
    void SetRemoteValue(const std::string& environment, const std::string& key, const std::string& json,
                        int64_t nowMs) override;
    std::vector<RemoteValue> RemoteValues(const std::string& environment) override;
    void AddEvents(const std::vector<ServiceEvent>& events) override;
    std::vector<EventCount> EventCounts() override;
    int64_t QueueMessage(const std::string& deviceId, const std::string& text, int64_t nowMs) override;
    std::vector<ServiceMessage> MessagesAfter(const std::string& deviceId, int64_t afterId,
                                              int limit) override;
    std::vector<ServiceMessage> RecentMessages(int limit) override;

  protected:
    // readerPerThread: every thread reads on a connection of its own, opened on its first read
    // (SQLite in WAL mode: readers never wait for each other, so a shared pool only adds a queue).
    SqlStore(Dialect dialect, size_t maxSessions, bool serializeLocalWriters, bool readerPerThread = false);
    // Derived destructors call this first: the sessions use the derived object's resources.
    void CloseSessions();
    virtual std::unique_ptr<Session> Connect() = 0;
    // A connection that only reads (one per thread when readerPerThread).
    virtual std::unique_ptr<Session> ConnectReader() { return Connect(); }

    class Lease {
      public:
        Lease(SqlStore* store, std::unique_ptr<Session> s) : store_(store), s_(std::move(s)) {}
        Lease(Lease&&) = default;
        ~Lease();
        Session* operator->() const { return s_.get(); }
        Session& operator*() const { return *s_; }

      private:
        SqlStore* store_;
        std::unique_ptr<Session> s_;
    };
    Lease Acquire();

    // Runs f(Session&) inside a write transaction, again after a transient failure.
    template <class F>
    auto Write(F&& f) -> decltype(f(std::declval<Session&>()));

    // Runs f(Session&) outside any transaction, for reads.
    template <class F>
    auto Read(F&& f) -> decltype(f(std::declval<Session&>()));

    void Migrate();

  private:
    void Release(std::unique_ptr<Session> s);
    Session& ThreadReader();

    Dialect dialect_;

    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<std::unique_ptr<Session>> idle_;
    size_t open_ = 0;
    size_t max_;
    // SQLite takes one writer at a time; threads of this process queue here instead of polling
    // the file lock.
    bool serializeLocalWriters_;
    std::mutex localWriters_;

    const uint64_t id_;  // never reused, so a thread's cached reader of a closed store never matches
    bool readerPerThread_;
    std::mutex readersMutex_;
    std::unordered_map<std::thread::id, std::unique_ptr<Session>> readers_;
};

template <class F>
auto SqlStore::Read(F&& f) -> decltype(f(std::declval<Session&>())) {
    if (readerPerThread_) return f(ThreadReader());
    Lease s = Acquire();
    return f(*s);
}

template <class F>
auto SqlStore::Write(F&& f) -> decltype(f(std::declval<Session&>())) {
    std::unique_lock<std::mutex> local;
    if (serializeLocalWriters_) local = std::unique_lock<std::mutex>(localWriters_);
    for (int attempt = 0;; ++attempt) {
        Lease s = Acquire();
        try {
            s->BeginWrite();
            if constexpr (std::is_void_v<decltype(f(*s))>) {
                f(*s);
                s->Commit();
                return;
            } else {
                auto result = f(*s);
                s->Commit();
                return result;
            }
        } catch (const TransientError&) {
            s->Rollback();
            if (attempt >= 7) throw;
        } catch (...) {
            s->Rollback();
            throw;
        }
    }
}

// The score's bucket at each level of the count tree (4 bits a level, 16 levels).
constexpr int kTreeLevels = 16;
constexpr int kTreeBits = 4;

// Values no backend can keep as given: std::invalid_argument.
void CheckScore(int64_t score);
void CheckText(std::string_view text);
void CheckRow(const LeaderboardRow& row);

}  // namespace tsrv::detail
