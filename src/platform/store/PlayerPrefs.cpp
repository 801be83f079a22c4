#include "platform/store/PlayerPrefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "platform/core/Log.h"
#include "platform/device/Paths.h"

namespace tl {

namespace {

struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using Value = std::variant<int32_t, std::string>;

std::string Stamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

struct PrefStore::Impl {
    std::filesystem::path file;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    int lockFd = -1;
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> cache;
    // Keys changed since the last save; a key absent from the cache is a deletion.
    std::unordered_set<std::string, KeyHash, std::equal_to<>> dirty;
    bool clearAll = false;
    uint64_t changes = 0;

    void MarkDirty(std::string_view key) {
        if (dirty.find(key) == dirty.end()) dirty.emplace(key);
        ++changes;
    }

    std::string DbError() const { return db ? sqlite3_errmsg(db) : "no database"; }

    bool Exec(const char* sql) {
        char* err = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            Debug::LogError("Preference store: {0} failed: {1}", sql, err ? err : sqlite3_errstr(rc));
            sqlite3_free(err);
            return false;
        }
        return true;
    }

    void CloseDb() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        upsert = remove = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // Opens the file and loads every key. False when the file is not a sound store.
    bool OpenDb() {
        cache.clear();
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            Debug::LogError("Preference store: cannot open {0}: {1}", file.string(), DbError());
            CloseDb();
            return false;
        }
        // FULL: a finished Save() survives power loss too, not only a killed process.
        if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=FULL") ||
            !Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
                  "WITHOUT ROWID")) {
            CloseDb();
            return false;
        }
        bool ok = true;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK) {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                if (!text || std::strcmp(text, "ok") != 0) {
                    Debug::LogError("Preference store: check of {0}: {1}", file.string(), text ? text : "?");
                    ok = false;
                }
            }
            if (rc != SQLITE_DONE) ok = false;
        } else {
            ok = false;
        }
        sqlite3_finalize(st);
        st = nullptr;
        if (ok && sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                sqlite3_column_bytes(st, 0));
                if (sqlite3_column_type(st, 1) == SQLITE_INTEGER) {
                    cache.emplace(std::move(key), static_cast<int32_t>(sqlite3_column_int64(st, 1)));
                } else {
                    const unsigned char* text = sqlite3_column_text(st, 1);
                    cache.emplace(std::move(key), std::string(reinterpret_cast<const char*>(text),
                                                              sqlite3_column_bytes(st, 1)));
                }
            }
            if (rc != SQLITE_DONE) ok = false;
        } else {
            ok = false;
        }
        sqlite3_finalize(st);
        if (ok) {
            ok =
                sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, &upsert,
                                   nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr) == SQLITE_OK;
        }
        if (!ok) {
            Debug::LogError("Preference store: cannot read {0}: {1}", file.string(), DbError());
            cache.clear();
            CloseDb();
        }
        return ok;
    }

    // Renames the damaged file and its journal so the player's data stays for a look later.
    bool MoveAside() {
        std::string aside = file.string() + ".damaged-" + Stamp();
        for (int n = 1; std::filesystem::exists(aside); ++n)
            aside = file.string() + ".damaged-" + Stamp() + "-" + std::to_string(n);
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        if (ec && std::filesystem::exists(file)) {
            Debug::LogError("Preference store: cannot move {0} aside: {1}", file.string(), ec.message());
            return false;
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::path side = file.string() + suffix;
            if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, aside + suffix, ec);
        }
        Debug::LogError("Preference store {0} was damaged; moved it to {1} and started a fresh store",
                        file.string(), aside);
        return true;
    }

    bool Bind(sqlite3_stmt* st, const std::string& key, const Value* value) {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) {
            if (auto* i = std::get_if<int32_t>(value))
                sqlite3_bind_int(st, 2, *i);
            else {
                const auto& s = std::get<std::string>(*value);
                sqlite3_bind_text(st, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        }
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return rc == SQLITE_DONE;
    }
};

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}

PrefStore::~PrefStore() {
    Close();
}

PrefStore::OpenStatus PrefStore::Open(const std::filesystem::path& file) {
    Close();
    auto& m = *impl_;
    m.cache.clear();
    m.dirty.clear();
    m.clearAll = false;
    m.file = file;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

    // The lock lives beside the store, so a damaged store file can be replaced under it.
    std::string lockPath = file.string() + ".lock";
    m.lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m.lockFd < 0) {
        Debug::LogError("Preference store: cannot open lock file {0}: {1}", lockPath, std::strerror(errno));
        return OpenStatus::Failed;
    }
    if (::flock(m.lockFd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(m.lockFd);
        m.lockFd = -1;
        if (err == EWOULDBLOCK) {
            Debug::LogError("{0}", PlayerPrefs::LockedMessage(file));
            return OpenStatus::Locked;
        }
        Debug::LogError("Preference store: cannot lock {0}: {1}", lockPath, std::strerror(err));
        return OpenStatus::Failed;
    }

    if (m.OpenDb()) return OpenStatus::Opened;
    if (m.MoveAside() && m.OpenDb()) return OpenStatus::Recovered;
    Debug::LogError("Preference store: running without a store file; nothing will be kept");
    return OpenStatus::Failed;
}

void PrefStore::Close() {
    auto& m = *impl_;
    if (m.db) {
        Save();
        m.CloseDb();
    }
    if (m.lockFd >= 0) {
        ::close(m.lockFd);
        m.lockFd = -1;
    }
}

bool PrefStore::IsPersistent() const {
    return impl_->db != nullptr;
}
const std::filesystem::path& PrefStore::file() const {
    return impl_->file;
}

int32_t PrefStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return defaultValue;
    auto* i = std::get_if<int32_t>(&it->second);
    return i ? *i : defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = impl_->cache.find(key);
    if (it == impl_->cache.end()) return std::string(defaultValue);
    auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : std::string(defaultValue);
}

bool PrefStore::HasKey(std::string_view key) const {
    return impl_->cache.find(key) != impl_->cache.end();
}

void PrefStore::SetInt(std::string_view key, int32_t value) {
    auto& m = *impl_;
    auto it = m.cache.find(key);
    if (it == m.cache.end()) {
        m.cache.emplace(std::string(key), value);
    } else {
        // The board writes the same cells over and over; an unchanged value costs nothing.
        if (auto* i = std::get_if<int32_t>(&it->second); i && *i == value) return;
        it->second = value;
    }
    m.MarkDirty(key);
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    auto& m = *impl_;
    auto it = m.cache.find(key);
    if (it == m.cache.end()) {
        m.cache.emplace(std::string(key), std::string(value));
    } else {
        if (auto* s = std::get_if<std::string>(&it->second); s && *s == value) return;
        it->second = std::string(value);
    }
    m.MarkDirty(key);
}

void PrefStore::DeleteKey(std::string_view key) {
    auto& m = *impl_;
    auto it = m.cache.find(key);
    if (it == m.cache.end()) return;
    m.cache.erase(it);
    m.MarkDirty(key);
}

void PrefStore::DeleteAll() {
    auto& m = *impl_;
    m.cache.clear();
    m.dirty.clear();
    m.clearAll = true;
    ++m.changes;
}

bool PrefStore::Save() {
    auto& m = *impl_;
    if (m.dirty.empty() && !m.clearAll) return true;
    if (!m.db) {
        // Memory only (locked or no file): there is nowhere to write.
        m.dirty.clear();
        m.clearAll = false;
        return false;
    }
    if (!m.Exec("BEGIN IMMEDIATE")) return false;
    bool ok = !m.clearAll || m.Exec("DELETE FROM prefs");
    for (const std::string& key : m.dirty) {
        if (!ok) break;
        auto it = m.cache.find(key);
        ok = it != m.cache.end() ? m.Bind(m.upsert, key, &it->second) : m.Bind(m.remove, key, nullptr);
        if (!ok) Debug::LogError("Preference store: cannot write {0}: {1}", key, m.DbError());
    }
    if (ok) ok = m.Exec("COMMIT");
    if (!ok) {
        sqlite3_exec(m.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    m.dirty.clear();
    m.clearAll = false;
    return true;
}

bool PrefStore::HasUnsavedChanges() const {
    return !impl_->dirty.empty() || impl_->clearAll;
}
uint64_t PrefStore::ChangeCount() const {
    return impl_->changes;
}
size_t PrefStore::KeyCount() const {
    return impl_->cache.size();
}

std::vector<std::string> PrefStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(impl_->cache.size());
    for (const auto& [key, value] : impl_->cache)
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool PrefStore::IsInt(std::string_view key) const {
    auto it = impl_->cache.find(key);
    return it != impl_->cache.end() && std::holds_alternative<int32_t>(it->second);
}

// ---- the process-wide store

namespace {
struct Global {
    PrefStore store;
    bool opened = false;
};
Global& G() {
    static Global g;
    return g;
}
}  // namespace

PrefStore::OpenStatus PlayerPrefs::Open(const std::filesystem::path& dir) {
    auto& g = G();
    g.opened = true;
    return g.store.Open((dir.empty() ? Paths::DataDir() : dir) / "prefs.db");
}

void PlayerPrefs::Close() {
    G().store.Close();
    G().opened = false;
}

PrefStore& PlayerPrefs::Store() {
    auto& g = G();
    if (!g.opened) Open();
    return g.store;
}

std::string PlayerPrefs::LockedMessage(const std::filesystem::path& file) {
    return "Tessaloom is already running with the data in " + file.parent_path().string() +
           ". Close the other copy first.";
}

}  // namespace tl
