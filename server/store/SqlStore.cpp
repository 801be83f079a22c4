#include "SqlStore.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace tsrv::detail {

// ---- the rank structure ----
// A rank is 1 + the entries with a higher score + the entries with the same score reached
// earlier. The first term comes from a count tree kept in leaderboard_counts: at level L the
// bucket of a score s is s >> (4 * L), so level 0 counts entries per exact score, level 1 per
// run of 16 scores, ... level 15 per run of 2^60. The entries above s are, at each level, the
// counts of the (at most 15) buckets that share s's parent and lie above s's bucket: 16 short
// primary-key range reads, whatever the board's size. A write changes one bucket per level
// (two for a raise: the old path down, the new path up) in the same transaction as the entry.
// The second term is a range of the rank index (mode, score DESC, reached_at_ms, seq): only the
// entries tied on that very score are read.
// The first bucket of every run of 16 is never above a sibling, so it is never read and never
// stored; that also spares the rows every write would share (bucket 0 of the high levels).

// The rank of the entry "e", written out level by level so that each term is a plain range of
// the primary key whatever statistics the planner has.
std::string RankOfE() {
    std::string sql = "1";
    for (int level = 0; level < kTreeLevels; ++level) {
        const std::string bucket = "(e.score >> " + std::to_string(level * kTreeBits) + ")";
        const std::string last = "(" + bucket + " | " + std::to_string((1 << kTreeBits) - 1) + ")";
        sql += " + (SELECT COALESCE(SUM(c.n), 0) FROM leaderboard_counts c WHERE c.mode = e.mode";
        sql += " AND c.level = " + std::to_string(level) + " AND c.bucket > " + bucket +
               " AND c.bucket <= " + last + ")";
    }
    sql +=
        " + (SELECT COUNT(*) FROM leaderboard_entries t WHERE t.mode = e.mode AND t.score = e.score"
        " AND t.reached_at_ms <= e.reached_at_ms AND (t.reached_at_ms < e.reached_at_ms OR t.seq < e.seq))";
    return sql;
}

namespace {

struct StatementText {
    const char* common;  // both dialects, unless one of the two below is set
    const char* sqlite;
    const char* postgres;
};

const StatementText kStatements[] = {
    // NextSeq
    {nullptr, "UPDATE leaderboard_seq SET next = next + 1 WHERE id = 1 RETURNING next",
     "SELECT nextval('leaderboard_seq')"},
    // ReserveSeq: the last of $1 new numbers
    {nullptr, "UPDATE leaderboard_seq SET next = next + $1 WHERE id = 1 RETURNING next", nullptr},
    // InsertEntry
    {"INSERT INTO leaderboard_entries (mode, device_id, name, score, reached_at_ms, seq)"
     " VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (mode, device_id) DO NOTHING",
     nullptr, nullptr},
    // SelectEntryForWrite
    {nullptr, "SELECT score, name FROM leaderboard_entries WHERE mode = $1 AND device_id = $2",
     "SELECT score, name FROM leaderboard_entries WHERE mode = $1 AND device_id = $2 FOR UPDATE"},
    // RaiseEntry
    {"UPDATE leaderboard_entries SET name = $3, score = $4, reached_at_ms = $5, seq = $6"
     " WHERE mode = $1 AND device_id = $2",
     nullptr, nullptr},
    // RenameEntry
    {"UPDATE leaderboard_entries SET name = $3 WHERE mode = $1 AND device_id = $2", nullptr, nullptr},
    // TreeAddPath: +1 on the path of score $2, -1 on the path of $3 (none when negative); rows
    // in (level, bucket) order so that concurrent writers lock them in the same order.
    {"INSERT INTO leaderboard_counts (mode, level, bucket, n)"
     " SELECT CAST($1 AS TEXT), level, bucket, SUM(d) FROM ("
     "  SELECT level, CAST($2 AS BIGINT) >> (4 * level) AS bucket, 1 AS d FROM leaderboard_levels"
     "  UNION ALL"
     "  SELECT level, CAST($3 AS BIGINT) >> (4 * level), -1 FROM leaderboard_levels"
     "   WHERE CAST($3 AS BIGINT) >= 0"
     " ) AS x WHERE (bucket & 15) <> 0 GROUP BY level, bucket HAVING SUM(d) <> 0 ORDER BY level, bucket"
     " ON CONFLICT (mode, level, bucket) DO UPDATE SET n = leaderboard_counts.n + excluded.n",
     nullptr, nullptr},
    // TreeAddDelta
    {"INSERT INTO leaderboard_counts (mode, level, bucket, n) VALUES ($1, $2, $3, $4)"
     " ON CONFLICT (mode, level, bucket) DO UPDATE SET n = leaderboard_counts.n + excluded.n",
     nullptr, nullptr},
    // AddMode
    {"INSERT INTO leaderboard_modes (mode) VALUES ($1) ON CONFLICT (mode) DO NOTHING", nullptr, nullptr},
    // Top
    {"SELECT device_id, name, score FROM leaderboard_entries WHERE mode = $1"
     " ORDER BY score DESC, reached_at_ms, seq LIMIT $2",
     nullptr, nullptr},
    // Find
    {"SELECT e.name, e.score, @RANK@"
     " FROM leaderboard_entries e WHERE e.mode = $1 AND e.device_id = $2",
     nullptr, nullptr},
    // Search: $2 is a LIKE pattern whose metacharacters are escaped with a backslash
    {"SELECT e.device_id, e.name, e.score, @RANK@"
     " FROM leaderboard_entries e WHERE e.mode = $1 AND lower(e.name) LIKE lower($2) ESCAPE '\\'"
     " ORDER BY e.score DESC, e.reached_at_ms, e.seq LIMIT $3",
     nullptr, nullptr},
    // Modes
    {"SELECT mode FROM leaderboard_modes ORDER BY mode", nullptr, nullptr},
    // SchemaVersion
    {"SELECT COALESCE(MAX(version), 0) FROM schema_migrations", nullptr, nullptr},
    // MigrationApplied
    {"SELECT 1 FROM schema_migrations WHERE version = $1", nullptr, nullptr},
    // RecordMigration
    {"INSERT INTO schema_migrations (version, applied_at_ms) VALUES ($1, $2)", nullptr, nullptr},
};
static_assert(std::size(kStatements) == static_cast<size_t>(kFirstServiceStmt));

const char* const kMigrationsTable =
    "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at_ms BIGINT NOT "
    "NULL)";

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "a%b" -> "%a\%b%": the text matches itself anywhere in the name.
std::string ContainsPattern(const std::string& text) {
    std::string p = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') p += '\\';
        p += c;
    }
    p += '%';
    return p;
}

// Adds per-score changes to every level of the count tree, one statement per changed bucket.
void ApplyTreeDeltas(Session& s, const std::string& mode,
                     const std::unordered_map<int64_t, int64_t>& perScore) {
    std::vector<std::pair<int64_t, int64_t>> level(perScore.begin(), perScore.end());
    std::sort(level.begin(), level.end());
    for (int l = 0; l < kTreeLevels; ++l) {
        for (const auto& [bucket, n] : level)
            if (n != 0 && (bucket & 15) != 0) s.Exec(Stmt::TreeAddDelta, mode, l, bucket, n);
        // The parent level: buckets stay sorted under the shift, so equal parents are adjacent.
        std::vector<std::pair<int64_t, int64_t>> up;
        for (const auto& [bucket, n] : level) {
            int64_t parent = bucket >> kTreeBits;
            if (!up.empty() && up.back().first == parent)
                up.back().second += n;
            else
                up.emplace_back(parent, n);
        }
        level = std::move(up);
    }
}

}  // namespace

const char* StatementSql(Stmt id, Dialect dialect) {
    constexpr size_t kCount = static_cast<size_t>(Stmt::Count);
    static const std::vector<std::optional<std::string>> texts = [] {
        std::vector<std::optional<std::string>> out;
        const std::string rank = RankOfE();
        for (Dialect d : {Dialect::Sqlite, Dialect::Postgres})
            for (size_t i = 0; i < kCount; ++i) {
                const char* text = nullptr;
                if (i < std::size(kStatements)) {
                    const StatementText& t = kStatements[i];
                    text = t.common ? t.common : d == Dialect::Sqlite ? t.sqlite : t.postgres;
                } else {
                    text = ServiceStatementText(static_cast<Stmt>(i), d);
                }
                if (!text) {
                    out.emplace_back();
                    continue;
                }
                std::string sql = text;
                if (size_t at = sql.find("@RANK@"); at != std::string::npos) sql.replace(at, 6, rank);
                out.emplace_back(std::move(sql));
            }
        return out;
    }();
    const auto& t = texts[(dialect == Dialect::Sqlite ? 0 : kCount) + static_cast<size_t>(id)];
    return t ? t->c_str() : nullptr;
}

void CheckScore(int64_t score) {
    if (score < 0) throw std::invalid_argument("a leaderboard score must not be negative");
}

void CheckText(std::string_view text) {
    // PostgreSQL cannot hold a NUL, and a key cut short at one would name another device.
    if (text.find('\0') != std::string_view::npos)
        throw std::invalid_argument("store text must not contain NUL");
}

void CheckRow(const LeaderboardRow& row) {
    CheckScore(row.score);
    CheckText(row.deviceId);
    CheckText(row.name);
}

const std::string& Rows::Text(size_t row, int col) const {
    const auto& cell = cells_.at(row * columns_ + col);
    if (!cell) throw StoreError("unexpected NULL in a store result");
    return *cell;
}

int64_t Rows::Int(size_t row, int col) const {
    const std::string& t = Text(row, col);
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno != 0 || end == t.c_str() || *end != '\0')
        throw StoreError("unexpected non-integer in a store result");
    return v;
}

// ---- sessions ----

namespace {
std::atomic<uint64_t> gNextStoreId{1};
// The reader this thread used last, so a read finds it without a lock.
struct CachedReader {
    uint64_t store = 0;
    Session* session = nullptr;
};
thread_local CachedReader tReader;
}  // namespace

SqlStore::SqlStore(Dialect dialect, size_t maxSessions, bool serializeLocalWriters, bool readerPerThread)
    : dialect_(dialect),
      max_(std::max<size_t>(1, maxSessions)),
      serializeLocalWriters_(serializeLocalWriters),
      id_(gNextStoreId++),
      readerPerThread_(readerPerThread) {}

void SqlStore::CloseSessions() {
    {
        std::lock_guard<std::mutex> lock(poolMutex_);
        open_ -= idle_.size();
        idle_.clear();
    }
    std::lock_guard<std::mutex> lock(readersMutex_);
    readers_.clear();
}

Session& SqlStore::ThreadReader() {
    if (tReader.store == id_) return *tReader.session;
    std::lock_guard<std::mutex> lock(readersMutex_);
    // Keyed by thread: a thread that ended leaves its connection to the next one given its id.
    std::unique_ptr<Session>& s = readers_[std::this_thread::get_id()];
    if (!s) s = ConnectReader();
    tReader = {id_, s.get()};
    return *s;
}

SqlStore::Lease::~Lease() {
    if (s_) store_->Release(std::move(s_));
}

SqlStore::Lease SqlStore::Acquire() {
    std::unique_lock<std::mutex> lock(poolMutex_);
    poolFree_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
    if (!idle_.empty()) {
        std::unique_ptr<Session> s = std::move(idle_.back());
        idle_.pop_back();
        return Lease(this, std::move(s));
    }
    ++open_;
    lock.unlock();
    try {
        return Lease(this, Connect());
    } catch (...) {
        lock.lock();
        --open_;
        poolFree_.notify_one();
        throw;
    }
}

void SqlStore::Release(std::unique_ptr<Session> s) {
    {
        std::lock_guard<std::mutex> lock(poolMutex_);
        if (s->Healthy()) {
            idle_.push_back(std::move(s));
        } else {
            --open_;
        }
    }
    poolFree_.notify_one();
    // A broken session is closed here, outside the pool's lock.
}

void SqlStore::Migrate() {
    for (const Migration& m : Migrations()) {
        Write([&](Session& s) {
            s.LockSchema();
            s.Script(kMigrationsTable);
            if (!s.Exec(Stmt::MigrationApplied, m.version).empty()) return;
            s.Script(dialect_ == Dialect::Sqlite ? m.sqlite : m.postgres);
            s.Exec(Stmt::RecordMigration, m.version, NowMs());
        });
    }
}

int SqlStore::SchemaVersion() {
    return static_cast<int>(Read([](Session& s) { return s.Exec(Stmt::SchemaVersion); }).Int(0, 0));
}

// ---- the leaderboard ----

SubmitOutcome SqlStore::SubmitScore(const std::string& mode, const std::string& deviceId,
                                    const std::string& name, int64_t score, int64_t nowMs) {
    CheckRow({deviceId, name, score, 0});
    CheckText(mode);
    return Write([&](Session& s) {
        const int64_t seq = s.Exec(Stmt::NextSeq).Int(0, 0);
        if (s.Exec(Stmt::InsertEntry, mode, deviceId, name, score, nowMs, seq).changed == 1) {
            s.Exec(Stmt::TreeAddPath, mode, score, int64_t{-1});
            s.Exec(Stmt::AddMode, mode);
            return SubmitOutcome::Created;
        }
        Rows cur = s.Exec(Stmt::SelectEntryForWrite, mode, deviceId);
        if (cur.empty()) throw TransientError("a leaderboard entry changed during a submit");
        const int64_t old = cur.Int(0, 0);
        if (score > old) {
            s.Exec(Stmt::RaiseEntry, mode, deviceId, name, score, nowMs, seq);
            s.Exec(Stmt::TreeAddPath, mode, score, old);
            return SubmitOutcome::Raised;
        }
        if (cur.Text(0, 1) != name) s.Exec(Stmt::RenameEntry, mode, deviceId, name);
        return SubmitOutcome::Kept;
    });
}

void SqlStore::SubmitMany(const std::string& mode, const std::vector<LeaderboardRow>& rows, int64_t nowMs) {
    CheckText(mode);
    for (const LeaderboardRow& r : rows)
        CheckRow(r);
    if (rows.empty()) return;
    Write([&](Session& s) {
        const int64_t n = static_cast<int64_t>(rows.size());
        const int64_t firstSeq = s.Exec(Stmt::ReserveSeq, n).Int(0, 0) - n + 1;
        // In key order the primary key fills page after page instead of jumping; a device's
        // own rows keep their order, and each row keeps the sequence number of its place.
        std::vector<size_t> order(rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return rows[a].deviceId < rows[b].deviceId; });
        std::unordered_map<int64_t, int64_t> perScore;
        bool created = false;
        for (size_t i : order) {
            const LeaderboardRow& r = rows[i];
            const int64_t seq = firstSeq + static_cast<int64_t>(i);
            if (s.Exec(Stmt::InsertEntry, mode, r.deviceId, r.name, r.score, nowMs, seq).changed == 1) {
                ++perScore[r.score];
                created = true;
                continue;
            }
            Rows cur = s.Exec(Stmt::SelectEntryForWrite, mode, r.deviceId);
            const int64_t old = cur.Int(0, 0);
            if (r.score > old) {
                s.Exec(Stmt::RaiseEntry, mode, r.deviceId, r.name, r.score, nowMs, seq);
                ++perScore[r.score];
                --perScore[old];
            } else if (cur.Text(0, 1) != r.name) {
                s.Exec(Stmt::RenameEntry, mode, r.deviceId, r.name);
            }
        }
        ApplyTreeDeltas(s, mode, perScore);
        if (created) s.Exec(Stmt::AddMode, mode);
    });
}

std::vector<LeaderboardRow> SqlStore::Top(const std::string& mode, int limit) {
    std::vector<LeaderboardRow> out;
    CheckText(mode);
    if (limit <= 0) return out;
    Rows rows = Read([&](Session& s) { return s.Exec(Stmt::Top, mode, int64_t{limit}); });
    out.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        out.push_back({rows.Text(i, 0), rows.Text(i, 1), rows.Int(i, 2), static_cast<int64_t>(i) + 1});
    return out;
}

std::optional<LeaderboardRow> SqlStore::Find(const std::string& mode, const std::string& deviceId) {
    CheckText(mode);
    CheckText(deviceId);
    Rows rows = Read([&](Session& s) { return s.Exec(Stmt::Find, mode, deviceId); });
    if (rows.empty()) return std::nullopt;
    return LeaderboardRow{deviceId, rows.Text(0, 0), rows.Int(0, 1), rows.Int(0, 2)};
}

std::vector<LeaderboardRow> SqlStore::SearchName(const std::string& mode, const std::string& text,
                                                 int limit) {
    std::vector<LeaderboardRow> out;
    CheckText(mode);
    CheckText(text);
    if (limit <= 0) return out;
    const std::string pattern = ContainsPattern(text);
    Rows rows = Read([&](Session& s) { return s.Exec(Stmt::Search, mode, pattern, int64_t{limit}); });
    out.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        out.push_back({rows.Text(i, 0), rows.Text(i, 1), rows.Int(i, 2), rows.Int(i, 3)});
    return out;
}

std::vector<std::string> SqlStore::Modes() {
    Rows rows = Read([](Session& s) { return s.Exec(Stmt::Modes); });
    std::vector<std::string> out;
    for (size_t i = 0; i < rows.size(); ++i)
        out.push_back(rows.Text(i, 0));
    return out;
}

}  // namespace tsrv::detail
