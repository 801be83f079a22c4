// SQLite: one file in WAL mode, a small pool of connections for writes (each used by one thread at
// a time), writers one at a time (BEGIN IMMEDIATE; other processes wait on the busy timeout), and
// a read connection of its own for every thread that reads.
#include "SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

namespace tsrv::detail {
namespace {

class SqliteSession : public Session {
  public:
    SqliteSession(const std::string& path, bool reader) {
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("cannot open the SQLite store: " + why);
        }
        sqlite3_busy_timeout(db_, 10000);
        sqlite3_extended_result_codes(db_, 1);
        // Several stores opening a new file at once: switching it to WAL needs the file to itself,
        // and SQLite may answer "locked" at once instead of waiting on the busy timeout.
        for (int tries = 1;; ++tries) {
            const int rc = sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
            const int base = rc & 0xff;
            if (rc == SQLITE_OK) break;
            if ((base != SQLITE_BUSY && base != SQLITE_LOCKED) || tries == 500) {
                Script("PRAGMA journal_mode = WAL");  // throws with SQLite's reason
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Script("PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON");
        // Readers are many (one per worker thread), each with a small cache of its own; the
        // kernel's page cache holds the file once for all. No memory map: after every write each
        // reader would unmap and map the file again, and each of those stalls the whole process.
        Script(reader ? "PRAGMA cache_size = -1024" : "PRAGMA cache_size = -65536");
    }

    ~SqliteSession() override {
        for (sqlite3_stmt* st : stmts_)
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }

    Rows Run(Stmt id, std::span<const Param> params) override {
        sqlite3_stmt* st = Prepared(id);
        for (size_t i = 0; i < params.size(); ++i) {
            int rc;
            const int at = static_cast<int>(i) + 1;
            if (const int64_t* v = std::get_if<int64_t>(&params[i])) {
                rc = sqlite3_bind_int64(st, at, *v);
            } else {
                std::string_view t = std::get<std::string_view>(params[i]);
                // An empty view may have no storage; SQLite would read a null pointer as NULL.
                rc = sqlite3_bind_text64(st, at, t.empty() ? "" : t.data(), t.size(), SQLITE_STATIC,
                                         SQLITE_UTF8);
            }
            if (rc != SQLITE_OK) Fail("binding a value", rc);
        }
        const int columns = sqlite3_column_count(st);
        Rows rows(columns);
        for (;;) {
            int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                sqlite3_reset(st);
                sqlite3_clear_bindings(st);
                Fail("a statement", rc);
            }
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(st, c)) {
                    case SQLITE_NULL:
                        rows.Add(std::nullopt);
                        break;
                    case SQLITE_INTEGER:
                        rows.Add(std::to_string(sqlite3_column_int64(st, c)));
                        break;
                    default: {
                        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                        rows.Add(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, c))));
                    }
                }
            }
        }
        if (!sqlite3_stmt_readonly(st)) rows.changed = sqlite3_changes64(db_);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return rows;
    }

    void Script(const char* sql) override {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string why = err ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
            throw StoreError("SQLite store: " + why);
        }
    }

    void BeginWrite() override { Script("BEGIN IMMEDIATE"); }
    void Commit() override { Script("COMMIT"); }
    void Rollback() noexcept override {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void LockSchema() override {}  // BEGIN IMMEDIATE already holds the file's write lock
    bool Healthy() const override { return sqlite3_get_autocommit(db_) != 0; }

  private:
    sqlite3_stmt* Prepared(Stmt id) {
        sqlite3_stmt*& st = stmts_[static_cast<int>(id)];
        if (st) return st;
        const char* text = StatementSql(id, Dialect::Sqlite);
        if (!text) throw StoreError("SQLite store: statement not available on this backend");
        // $1 -> ?1: numbered parameters in SQLite's spelling.
        std::string sql;
        for (const char* p = text; *p; ++p) {
            if (*p == '$' && std::isdigit(static_cast<unsigned char>(p[1])))
                sql += '?';
            else
                sql += *p;
        }
        int rc = sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (rc != SQLITE_OK) Fail("preparing a statement", rc);
        return st;
    }

    [[noreturn]] void Fail(const char* what, int rc) {
        throw StoreError(std::string("SQLite store failed in ") + what + ": " + sqlite3_errstr(rc) + " (" +
                         sqlite3_errmsg(db_) + ")");
    }

    sqlite3* db_ = nullptr;
    std::array<sqlite3_stmt*, static_cast<size_t>(Stmt::Count)> stmts_{};
};

}  // namespace

SqliteStore::SqliteStore(std::string path)
    : SqlStore(Dialect::Sqlite, std::clamp<size_t>(std::thread::hardware_concurrency(), 4, 16), true, true),
      path_(std::move(path)) {
    // SQLite's memory statistics take one process-wide mutex on every allocation, which all the
    // readers would queue on. It can only be turned off before the library starts.
    static const bool kStatsOff = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)kStatsOff;
    std::filesystem::path p(path_);
    if (p.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(p.parent_path(), ec);
        if (ec) throw StoreError("cannot create the SQLite store's folder: " + ec.message());
    }
    Migrate();
}

SqliteStore::~SqliteStore() {
    CloseSessions();
}

std::unique_ptr<Session> SqliteStore::Connect() {
    return std::make_unique<SqliteSession>(path_, false);
}

std::unique_ptr<Session> SqliteStore::ConnectReader() {
    return std::make_unique<SqliteSession>(path_, true);
}

}  // namespace tsrv::detail
