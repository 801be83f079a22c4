// PostgreSQL through libpq: a pool of connections, each preparing a statement on first use.
// Several server processes may share one database: row locks order the writers, an advisory
// lock orders the migrations.
#include "PostgresStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>

namespace tsrv::detail {
namespace {

// Any constant of our own: the lock every process takes before it looks at the schema.
constexpr const char* kSchemaLockSql = "SELECT pg_advisory_xact_lock(7301452250993)";

struct ResultGuard {
    PGresult* r;
    ~ResultGuard() { PQclear(r); }
};

class PgSession : public Session {
  public:
    explicit PgSession(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            conn_ = nullptr;
            while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
                why.pop_back();
            throw StoreError("cannot connect to the PostgreSQL store: " + why);
        }
        // Server notices ("already exists, skipping") are not errors; keep them off stderr.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }
    ~PgSession() override { PQfinish(conn_); }

    Rows Run(Stmt id, std::span<const Param> params) override {
        const int i = static_cast<int>(id);
        const std::string name = "tsrv_" + std::to_string(i);
        if (!prepared_[i]) {
            const char* sql = StatementSql(id, Dialect::Postgres);
            if (!sql) throw StoreError("PostgreSQL store: statement not available on this backend");
            ResultGuard g{PQprepare(conn_, name.c_str(), sql, 0, nullptr)};
            Check(g.r, "preparing a statement");
            prepared_[i] = true;
        }
        std::vector<std::string> text;
        text.reserve(params.size());
        for (const Param& p : params) {
            if (const int64_t* v = std::get_if<int64_t>(&p))
                text.push_back(std::to_string(*v));
            else
                text.emplace_back(std::get<std::string_view>(p));
        }
        std::vector<const char*> values;
        for (const std::string& t : text)
            values.push_back(t.c_str());
        ResultGuard g{PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(),
                                     nullptr, nullptr, 0)};
        Check(g.r, "a statement");
        return Collect(g.r);
    }

    // A one-off statement with parameters (bulk loading), not kept prepared.
    Rows Params(const char* sql, const std::vector<std::string>& params) {
        std::vector<const char*> values;
        for (const std::string& t : params)
            values.push_back(t.c_str());
        ResultGuard g{PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(),
                                   nullptr, nullptr, 0)};
        Check(g.r, "a bulk statement");
        return Collect(g.r);
    }

    void CopyIn(const char* sql, const std::string& data) {
        {
            ResultGuard g{PQexec(conn_, sql)};
            if (PQresultStatus(g.r) != PGRES_COPY_IN) Check(g.r, "starting a copy");
        }
        const size_t chunk = 1 << 20;
        for (size_t at = 0; at < data.size(); at += chunk) {
            const size_t n = std::min(chunk, data.size() - at);
            if (PQputCopyData(conn_, data.data() + at, static_cast<int>(n)) != 1)
                throw StoreError("PostgreSQL store: sending copy data failed");
        }
        if (PQputCopyEnd(conn_, nullptr) != 1) throw StoreError("PostgreSQL store: ending a copy failed");
        while (PGresult* r = PQgetResult(conn_)) {
            ResultGuard g{r};
            Check(r, "a copy");
        }
    }

    void Script(const char* sql) override {
        ResultGuard g{PQexec(conn_, sql)};
        Check(g.r, "a script");
    }

    void BeginWrite() override { Script("BEGIN"); }
    void Commit() override { Script("COMMIT"); }
    void Rollback() noexcept override {
        if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
            PQclear(PQexec(conn_, "ROLLBACK"));
    }
    void LockSchema() override { Script(kSchemaLockSql); }
    bool Healthy() const override {
        return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
    }

  private:
    void Check(PGresult* r, const char* what) {
        ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return;
        // The primary message only: the detail line may quote the values of the row.
        const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        std::string msg =
            std::string("PostgreSQL store failed in ") + what + ": " +
            (primary ? primary : (PQstatus(conn_) == CONNECTION_OK ? "unknown error" : "connection lost"));
        if (state) msg += std::string(" [") + state + "]";
        if (state && (std::strcmp(state, "40P01") == 0 || std::strcmp(state, "40001") == 0))
            throw TransientError(msg);
        throw StoreError(msg);
    }

    static Rows Collect(PGresult* r) {
        const int columns = PQnfields(r);
        const int n = PQntuples(r);
        Rows rows(columns);
        if (const char* n = PQcmdTuples(r); n && *n) rows.changed = std::strtoll(n, nullptr, 10);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(r, i, c))
                    rows.Add(std::nullopt);
                else
                    rows.Add(std::string(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c))));
            }
        return rows;
    }

    PGconn* conn_;
    std::array<bool, static_cast<size_t>(Stmt::Count)> prepared_{};
};

// A text cell of COPY's text format.
void AppendCopyText(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace

PostgresStore::PostgresStore(std::string url)
    // Two connections a core: a fetch spends most of its time waiting for the database's answer.
    // Two processes of a restart together stay within the server's default of 100 connections.
    : SqlStore(Dialect::Postgres, std::clamp<size_t>(2 * std::thread::hardware_concurrency(), 4, 40), false),
      url_(std::move(url)) {
    Migrate();
}

PostgresStore::~PostgresStore() {
    CloseSessions();
}

std::unique_ptr<Session> PostgresStore::Connect() {
    return std::make_unique<PgSession>(url_);
}

void PostgresStore::SubmitMany(const std::string& mode, const std::vector<LeaderboardRow>& rows,
                               int64_t nowMs) {
    CheckText(mode);
    for (const LeaderboardRow& r : rows)
        CheckRow(r);
    if (rows.empty()) return;
    std::string data;
    data.reserve(rows.size() * 48);
    for (size_t i = 0; i < rows.size(); ++i) {
        data += std::to_string(i);
        data += '\t';
        AppendCopyText(data, rows[i].deviceId);
        data += '\t';
        AppendCopyText(data, rows[i].name);
        data += '\t';
        data += std::to_string(rows[i].score);
        data += '\n';
    }
    const std::vector<std::string> modeOnly = {mode};
    Write([&](Session& base) {
        auto& s = static_cast<PgSession&>(base);
        // Single submits wait for the load; the changes below were worked out from these rows.
        s.Script("LOCK TABLE leaderboard_entries IN SHARE ROW EXCLUSIVE MODE");
        // Sorts and groupings of a million rows in memory rather than in files.
        s.Script("SET LOCAL work_mem = '256MB'");
        s.Script(
            "CREATE TEMP TABLE tsrv_bulk (ord BIGINT, device_id TEXT COLLATE \"C\", name TEXT COLLATE \"C\","
            " score BIGINT) ON COMMIT DROP;"
            "CREATE TEMP TABLE tsrv_bulk_chg (device_id TEXT COLLATE \"C\", name TEXT COLLATE \"C\","
            " new_score BIGINT, old_score BIGINT, old_name TEXT COLLATE \"C\", seq BIGINT) ON COMMIT DROP;"
            "CREATE TEMP TABLE tsrv_bulk_delta (level INTEGER, bucket BIGINT, n BIGINT) ON COMMIT DROP");
        s.CopyIn("COPY tsrv_bulk (ord, device_id, name, score) FROM STDIN", data);
        s.Script("ANALYZE tsrv_bulk");
        // Per device: the best score, the row that first reached it, the last name; a new
        // sequence number where the entry is created or raised, given in the rows' order.
        s.Params(
            "INSERT INTO tsrv_bulk_chg"
            " SELECT device_id, name, new_score, old_score, old_name,"
            "  CASE WHEN old_score IS NULL OR new_score > old_score THEN nextval('leaderboard_seq') END"
            " FROM (SELECT b.device_id, l.name, b.score AS new_score, e.score AS old_score, e.name AS "
            "old_name"
            "  FROM (SELECT DISTINCT ON (device_id) device_id, score, ord FROM tsrv_bulk"
            "        ORDER BY device_id, score DESC, ord) b"
            "  JOIN (SELECT DISTINCT ON (device_id) device_id, name FROM tsrv_bulk ORDER BY device_id, ord "
            "DESC) l"
            "    USING (device_id)"
            "  LEFT JOIN leaderboard_entries e ON e.mode = $1::text AND e.device_id = b.device_id"
            "  ORDER BY b.ord) j",
            modeOnly);
        // No other writer can add an entry while the table is locked: new ones are plain inserts.
        s.Params(
            "INSERT INTO leaderboard_entries (mode, device_id, name, score, reached_at_ms, seq)"
            " SELECT $1::text, device_id, name, new_score, $2::bigint, seq FROM tsrv_bulk_chg"
            " WHERE old_score IS NULL ORDER BY device_id",
            {mode, std::to_string(nowMs)});
        // Existing entries that change go through the primary key one by one (an upsert that
        // always conflicts): a join here could be planned from statistics of a board far smaller
        // than the one just loaded. A kept entry (seq -1) changes its name only.
        s.Params(
            "INSERT INTO leaderboard_entries AS e (mode, device_id, name, score, reached_at_ms, seq)"
            " SELECT $1::text, device_id, name, new_score, $2::bigint, COALESCE(seq, -1) FROM tsrv_bulk_chg"
            " WHERE old_score IS NOT NULL AND (seq IS NOT NULL OR name <> old_name) ORDER BY device_id"
            " ON CONFLICT (mode, device_id) DO UPDATE SET name = excluded.name,"
            " score = CASE WHEN excluded.seq < 0 THEN e.score ELSE excluded.score END,"
            " reached_at_ms = CASE WHEN excluded.seq < 0 THEN e.reached_at_ms ELSE excluded.reached_at_ms "
            "END,"
            " seq = CASE WHEN excluded.seq < 0 THEN e.seq ELSE excluded.seq END",
            {mode, std::to_string(nowMs)});
        // The count tree's changes, level 0 from the rows, each level above from the one below.
        s.Script(
            "INSERT INTO tsrv_bulk_delta SELECT 0, bucket, SUM(d) FROM ("
            " SELECT new_score AS bucket, 1 AS d FROM tsrv_bulk_chg WHERE old_score IS NULL OR new_score > "
            "old_score"
            " UNION ALL"
            " SELECT old_score, -1 FROM tsrv_bulk_chg WHERE old_score IS NOT NULL AND new_score > old_score"
            ") x GROUP BY bucket");
        for (int level = 1; level < kTreeLevels; ++level)
            s.Params(
                "INSERT INTO tsrv_bulk_delta SELECT $1::int, bucket >> 4, SUM(n) FROM tsrv_bulk_delta"
                " WHERE level = $1::int - 1 GROUP BY bucket >> 4",
                {std::to_string(level)});
        s.Params(
            "INSERT INTO leaderboard_counts (mode, level, bucket, n)"
            " SELECT $1::text, level, bucket, n FROM tsrv_bulk_delta WHERE n <> 0 AND (bucket & 15) <> 0"
            " ORDER BY level, bucket"
            " ON CONFLICT (mode, level, bucket) DO UPDATE SET n = leaderboard_counts.n + excluded.n",
            modeOnly);
        s.Params(
            "INSERT INTO leaderboard_modes (mode) SELECT $1::text"
            " WHERE EXISTS (SELECT 1 FROM tsrv_bulk_chg WHERE old_score IS NULL) ON CONFLICT (mode) DO "
            "NOTHING",
            modeOnly);
        // Plans chosen from the statistics of an empty board would not fit a seeded one.
        if (rows.size() >= 10000) s.Script("ANALYZE leaderboard_entries; ANALYZE leaderboard_counts");
    });
}

}  // namespace tsrv::detail
