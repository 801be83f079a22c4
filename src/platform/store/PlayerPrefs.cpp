/*
 * Keeps the preferences in memory and writes the changes to an SQLite file in one transaction per
 * save. Reads and writes touch only the cache; each change also notes its key as dirty, and Save
 * writes the dirty keys out and forgets them only once the commit has succeeded. Opening has two
 * steps that must come in order: Lock takes the folder so that a second copy stays out, then Load
 * reads the file, moving a damaged one aside for a fresh start. If no file can be used, the store
 * still works from memory. PlayerPrefs wraps one process-wide store, opens it on first use and
 * puts off saves made inside a frame when an autosave hook is attached.
 */
#include "platform/store/PlayerPrefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Paths.h"

namespace tl {

namespace {

// Marked transparent so the cache and the dirty set can be searched with a string_view, without
// building a std::string for each lookup.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using Value = std::variant<int32_t, std::string>;

// Local time as eight digits, a dash and six digits, which is fit for a file name. Two calls in
// the same second give the same text, so MoveAside adds a number when needed.
std::string Stamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Only SQLite's own verdict on the content makes a file damaged; a full disk, an I/O error
// or a folder we may not write leave a sound file that must be kept for a later start.
bool IsCorrupt(int rc) {
    // Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267,
    // and 267 & 0xff is 11, SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// What went wrong, for the player first, then SQLite's and the system's own words.
std::string Describe(int rc, int sysErrno) {
    int primary = rc & 0xff;
    const char* what = "the file cannot be used";
    // The order matters: the system error is more telling than SQLite's general code, so a write
    // stopped by EFBIG, which SQLite reports as an I/O error, must be matched before the
    // SQLITE_IOERR case.
    if (primary == SQLITE_FULL || sysErrno == ENOSPC || sysErrno == EDQUOT)
        what = "the disk is full";
    else if (sysErrno == EFBIG)
        what = "the file may not grow any more";
    else if (primary == SQLITE_READONLY || sysErrno == EROFS || sysErrno == EACCES || sysErrno == EPERM)
        what = "the folder or the store file may not be written";
    else if (sysErrno == ENOTDIR)
        what = "the path is not a folder";
    else if (sysErrno == EISDIR)
        what = "the store is a folder, not a file";
    else if (primary == SQLITE_IOERR)
        what = "the disk reported an error";
    else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        what = "another program is using the file";
    else if (primary == SQLITE_CANTOPEN)
        what = "the file cannot be opened";
    std::string out = std::string(what) + " (" + sqlite3_errstr(rc);
    if (sysErrno != 0) out += std::string(": ") + std::strerror(sysErrno);
    return out + ")";
}

}  // namespace

struct PrefStore::Impl {
    std::filesystem::path file;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    int lockFd = -1;  // the folder, held with flock
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> cache;
    // Keys changed since the last save; a key absent from the cache is a deletion.
    std::unordered_set<std::string, KeyHash, std::equal_to<>> dirty;
    // The whole table is to be emptied at the next save, before the dirty keys are written.
    bool clearAll = false;
    // Counts changes made in memory. It is not reset by a save or by opening another file, so it
    // only grows.
    uint64_t changes = 0;
    bool saveFailing = false;
    bool saveRequested = false;
    // Set while an autosave hook is attached. Lock leaves it alone, so the hook stays in force
    // when another file is opened.
    bool frameDriven = false;
    std::string problem;

    // Call after the cache has been changed. A key that is already dirty is not added twice, but
    // the change is still counted.
    void MarkDirty(std::string_view key) {
        if (dirty.find(key) == dirty.end()) dirty.emplace(key);
        ++changes;
    }

    // A failed call's code, described with the system error behind it.
    std::string Failure(int rc) const { return Describe(rc, db ? sqlite3_system_errno(db) : 0); }

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // Can be called at any stage of opening, and again later: finalizing a null statement does
    // nothing, and the pointers are cleared. The statements go before the connection they belong
    // to.
    void CloseDb() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        upsert = remove = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // Corrupt lets the caller replace the file; Unusable means it must be left where it is.
    enum class Load { Ok, Corrupt, Unusable };

    // Common way out of OpenDb: works out the cause, logs it, drops whatever was loaded and closes
    // the connection. The cause must be read first, because the system error belongs to the open
    // connection.
    Load Fail(int rc, const char* step) {
        bool corrupt = IsCorrupt(rc);
        int sys = db ? sqlite3_system_errno(db) : 0;
        // When SQLite's last system call says no more than "not found" (a side file it could
        // not make), a folder that may not be written is the cause to tell.
        std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
        // errno is looked at only after access has failed, so it holds the reason for that
        // failure.
        if ((sys == 0 || sys == ENOENT) && ::access(folder.c_str(), W_OK) != 0 &&
            (errno == EROFS || errno == EACCES || errno == EPERM))
            sys = errno;
        std::string why = corrupt ? std::string(sqlite3_errstr(rc)) : Describe(rc, sys);
        Debug::LogError("Preference store: cannot {0} {1}: {2}", step, file.string(), why);
        // Damage leaves problem as it was, since Load may still recover; if it cannot, Load fills
        // in a message.
        if (!corrupt) problem = why;
        // A read that broke off halfway must not leave some of the keys looking like the whole
        // store.
        cache.clear();
        CloseDb();
        return corrupt ? Load::Corrupt : Load::Unusable;
    }

    // Opens the file and loads every key.
    Load OpenDb() {
        cache.clear();
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // SQLite usually hands back a connection even when opening fails, and Fail closes it.
        if (rc != SQLITE_OK) return Fail(rc, "open");
        sqlite3_extended_result_codes(db, 1);
        // SQLite opens a file it may not write read-only without a word; its saves would fail.
        if (sqlite3_db_readonly(db, "main") == 1) return Fail(SQLITE_READONLY, "write");
        // WAL, or the store's saves are not what it promises; a file that cannot switch (it
        // may not be written) is reported, not used.
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        bool wal = false;
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            wal = mode && std::strcmp(mode, "wal") == 0;
            // A row is the good outcome here, so it is turned into OK for the test below.
            rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_OK) return Fail(rc, "open");
        if (!wal) return Fail(SQLITE_READONLY, "switch to WAL");
        // FULL: a finished Save() survives power loss too, not only a killed process.
        if ((rc = Exec("PRAGMA synchronous=FULL")) != SQLITE_OK ||
            (rc = Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
                       "WITHOUT ROWID")) != SQLITE_OK)
            return Fail(rc, "open");

        st = nullptr;
        bool checked = true;
        // quick_check gives a single row "ok" for a sound file, or a row for each problem found.
        // The loop reads on after a bad row so that they all reach the log.
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (!text || std::strcmp(text, "ok") != 0) {
                Debug::LogError("Preference store: check of {0}: {1}", file.string(), text ? text : "?");
                checked = false;
            }
            // Reset so the loop condition steps again; the loop then ends with SQLITE_DONE, or
            // with the error that stopped it.
            rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return Fail(rc, "check");
        // Reported as corruption, so that Load moves the file aside.
        if (!checked) return Fail(SQLITE_CORRUPT, "check");

        st = nullptr;
        int outOfRange = 0;
        rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            rc = SQLITE_OK;
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                            sqlite3_column_bytes(st, 0));
            if (sqlite3_column_type(st, 1) == SQLITE_INTEGER) {
                // Never a truncated number: a value the game cannot hold reads as absent.
                sqlite3_int64 v = sqlite3_column_int64(st, 1);
                // 3000000000, for instance, is above 2147483647 and is skipped. Its row stays in
                // the file until the key is set again or DeleteAll is saved.
                if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
                    ++outOfRange;
                    continue;
                }
                cache.emplace(std::move(key), static_cast<int32_t>(v));
            } else {
                // Anything that is not an integer is read as text. The text is fetched before its
                // length, because the fetch may convert the value and so change the byte count.
                const unsigned char* text = sqlite3_column_text(st, 1);
                cache.emplace(std::move(key),
                              std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(st, 1)));
            }
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return Fail(rc, "read");
        if (outOfRange > 0)
            Debug::LogWarning(
                "Preference store: {0} stored integer(s) in {1} do not fit 32 bits (another build's, or "
                "damaged); they read as the default",
                outOfRange, file.string());

        // Prepared once here and reused for each key in Commit; CloseDb releases them.
        if ((rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1,
                                     &upsert, nullptr)) != SQLITE_OK ||
            (rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr)) !=
                SQLITE_OK)
            return Fail(rc, "read");
        return Load::Ok;
    }

    // Renames the damaged file and its journal so the player's data stays for a look later.
    bool MoveAside() {
        std::string aside = file.string() + ".damaged-" + Stamp();
        // If the stamped name is taken, the next tries end in -1, -2 and so on, so an earlier
        // damaged copy is not overwritten.
        for (int n = 1; std::filesystem::exists(aside); ++n)
            aside = file.string() + ".damaged-" + Stamp() + "-" + std::to_string(n);
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        // A failed rename matters only while the file is still there; if it has gone, nothing
        // stands in the way of a fresh store.
        if (ec && std::filesystem::exists(file)) {
            Debug::LogError("Preference store: cannot move {0} aside: {1}", file.string(), ec.message());
            problem = "the damaged store cannot be moved aside (" + ec.message() + ")";
            return false;
        }
        // SQLite finds these side files by the database's name. They take the new name plus the
        // same suffix, so they still belong to the damaged file and are not picked up by the fresh
        // one.
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::path side = file.string() + suffix;
            if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, aside + suffix, ec);
        }
        Debug::LogError("Preference store {0} was damaged; moved it to {1} and started a fresh store",
                        file.string(), aside);
        return true;
    }

    // Runs one prepared statement for one key; a null value is for the delete, which has no second
    // parameter. The text is bound without a copy, so key and value must stay unchanged until the
    // step is over, and the bindings are cleared afterwards so no stale pointers remain.
    int Bind(sqlite3_stmt* st, const std::string& key, const Value* value) {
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
        // A finished insert or delete ends in SQLITE_DONE, which callers get as SQLITE_OK.
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // One transaction with every pending change; empty, or what went wrong.
    std::string Commit() {
        // IMMEDIATE takes the write lock at the start, so a busy file shows up before any row is
        // changed.
        int rc = Exec("BEGIN IMMEDIATE");
        // Must come before the keys: values set after DeleteAll are in dirty and would otherwise
        // be wiped along with the old ones.
        if (rc == SQLITE_OK && clearAll) rc = Exec("DELETE FROM prefs");
        for (auto it = dirty.begin(); rc == SQLITE_OK && it != dirty.end(); ++it) {
            auto found = cache.find(*it);
            // The cache decides: a dirty key still in it is written with its latest value, and one
            // that is gone is deleted. A key set five times since the last save is written once.
            rc = found != cache.end() ? Bind(upsert, *it, &found->second) : Bind(remove, *it, nullptr);
        }
        if (rc == SQLITE_OK) rc = Exec("COMMIT");
        if (rc == SQLITE_OK) return {};
        // Described before the rollback, whose own calls could replace the error codes.
        std::string why = Failure(rc);
        // Some errors make SQLite roll back by itself. Autocommit is off only while a transaction
        // is still open, so ROLLBACK is sent only then.
        if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
        return why;
    }
};

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}

PrefStore::~PrefStore() {
    Close();
}

PrefStore::OpenStatus PrefStore::Open(const std::filesystem::path& file) {
    const OpenStatus locked = Lock(file);
    return locked == OpenStatus::Opened ? Load() : locked;
}

// Takes the folder and clears the state, but does not open the database; Opened here means only
// that the lock is held. Until Load succeeds, the store works from memory.
PrefStore::OpenStatus PrefStore::Lock(const std::filesystem::path& file) {
    // First, while file still names the old store, so that its pending changes are saved there and
    // its lock is given up.
    Close();
    auto& m = *impl_;
    m.cache.clear();
    m.dirty.clear();
    m.clearAll = false;
    m.saveFailing = false;
    m.saveRequested = false;
    m.problem.clear();
    m.file = file;
    std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::error_code madeEc;
    // A failure is only remembered: the folder may exist all the same, and opening it below
    // decides.
    std::filesystem::create_directories(folder, madeEc);

    // The lock is on the folder itself: deleting a file in it cannot let a second copy in, and
    // a damaged store file can be replaced while the lock is held.
    m.lockFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m.lockFd < 0) {
        // Kept at once, because the calls that follow may change errno.
        int err = errno;
        m.problem = (err == ENOENT && madeEc ? "the folder cannot be made (" + madeEc.message() + ")"
                                             : Describe(SQLITE_CANTOPEN, err));
        Debug::LogError("Preference store: cannot open the folder {0}: {1}", folder.string(), m.problem);
        return OpenStatus::Failed;
    }
    // LOCK_NB makes this fail at once instead of waiting for the other copy. The lock goes when
    // the descriptor is closed, also when the process dies.
    if (::flock(m.lockFd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(m.lockFd);
        m.lockFd = -1;
        // Only this error means that someone else holds the lock; any other means the folder
        // cannot be locked at all.
        if (err == EWOULDBLOCK) {
            Debug::LogError("{0}", PlayerPrefs::LockedMessage(file));
            return OpenStatus::Locked;
        }
        m.problem = Describe(SQLITE_CANTOPEN, err);
        Debug::LogError("Preference store: cannot lock the folder {0}: {1}", folder.string(), m.problem);
        return OpenStatus::Failed;
    }
    return OpenStatus::Opened;
}

// Needs a successful Lock first. Opened means the file was read, Recovered that a damaged one was
// set aside and an empty one made, Failed that the store has no file.
PrefStore::OpenStatus PrefStore::Load() {
    auto& m = *impl_;
    if (m.lockFd < 0) {  // Lock did not take the folder
        if (m.problem.empty()) m.problem = "the folder is not locked";
        return OpenStatus::Failed;
    }
    Impl::Load first = m.OpenDb();
    if (first == Impl::Load::Ok) return OpenStatus::Opened;
    // Only a damaged file is replaced. An unusable one, on a full disk for example, stays in place
    // for a later start.
    if (first == Impl::Load::Corrupt && m.MoveAside()) {
        if (m.OpenDb() == Impl::Load::Ok) return OpenStatus::Recovered;
        // Fail gives no message for damage, so one is supplied in case the fresh file is reported
        // as damaged too.
        if (m.problem.empty()) m.problem = "a fresh store cannot be made";
    }
    if (m.problem.empty()) m.problem = "the damaged store cannot be replaced";
    Debug::LogError("Preference store: running without a store file; nothing will be kept");
    // The folder lock stays held until Close, even though there is no database.
    return OpenStatus::Failed;
}

// The order is save, close the database, then release the folder, so another copy cannot open the
// file while this one is still writing. The cache is kept, so reads go on working until the next
// Lock. Calling it twice does no harm.
void PrefStore::Close() {
    auto& m = *impl_;
    if (m.db) {
        // A last attempt; with the database open, a failed Save keeps its changes, so the dirty
        // count is still there to report.
        if (!Save() && HasUnsavedChanges())
            Debug::LogError("Preference store: {0} change(s) could not be saved and are lost",
                            m.dirty.size());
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

// A key that holds a string gives the default too; nothing is converted between the two types.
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
        // Also reached when the key held a string: the new type replaces the old and counts as a
        // change.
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
        // An equal string marks nothing dirty, so writing it again causes no save.
        if (auto* s = std::get_if<std::string>(&it->second); s && *s == value) return;
        it->second = std::string(value);
    }
    m.MarkDirty(key);
}

// Taking the key out of the cache while marking it dirty is what tells Commit to delete its row. A
// key that is not there leaves no trace and causes no save.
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
    // Earlier changes are covered by emptying the table, so they need no writing; keys set from
    // now on are collected afresh.
    m.dirty.clear();
    m.clearAll = true;
    ++m.changes;
}

// Returns true when nothing is pending. On failure the changes stay pending if there is a
// database, and are dropped if there is none.
bool PrefStore::Save() {
    auto& m = *impl_;
    // Cleared whatever the outcome; after a failure the autosave goes on because of the unsaved
    // changes, not because of this request.
    m.saveRequested = false;
    if (m.dirty.empty() && !m.clearAll) return true;
    if (!m.db) {
        // Memory only (locked or no file): there is nowhere to write.
        m.dirty.clear();
        // Dropping the notes keeps them from piling up for a whole run without a file. The values
        // themselves stay in the cache.
        m.clearAll = false;
        return false;
    }
    std::string why = m.Commit();
    if (!why.empty()) {
        // Said once per spell of failures: the autosave retries every few seconds.
        if (!m.saveFailing || why != m.problem)
            Debug::LogError(
                "Preference store: cannot save {0}: {1}; the changes are kept and saved as soon as "
                "the disk takes them",
                m.file.string(), why);
        // Tells the autosave hook to wait kSaveRetrySeconds between tries instead of trying each
        // frame.
        m.saveFailing = true;
        m.problem = why;
        return false;
    }
    if (m.saveFailing) Debug::Log("Preference store: saved {0} again", m.file.string());
    m.saveFailing = false;
    m.problem.clear();
    // Only now that the commit is through may the pending changes be forgotten.
    m.dirty.clear();
    m.clearAll = false;
    return true;
}

bool PrefStore::HasUnsavedChanges() const {
    return !impl_->dirty.empty() || impl_->clearAll;
}
bool PrefStore::SaveFailing() const {
    return impl_->saveFailing;
}
const std::string& PrefStore::problem() const {
    return impl_->problem;
}
// Only sets a flag. The autosave hook sees it after the frame and then saves without waiting for
// its delay.
void PrefStore::RequestSave() {
    impl_->saveRequested = true;
}
bool PrefStore::SaveRequested() const {
    return impl_->saveRequested;
}
void PrefStore::SetFrameDriven(bool driven) {
    impl_->frameDriven = driven;
}
bool PrefStore::FrameDriven() const {
    return impl_->frameDriven;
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
    // The cache has no fixed order, so the names are sorted to give the same list each time.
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
// Made on first use and destroyed at normal exit, when the store's destructor closes it and tries
// to save what is pending.
Global& G() {
    static Global g;
    return g;
}
}  // namespace

PrefStore::OpenStatus PlayerPrefs::Open(const std::filesystem::path& dir) {
    auto& g = G();
    // Set even if opening fails, so Store() does not try again at each access but goes on with the
    // memory-only store.
    g.opened = true;
    return g.store.Open((dir.empty() ? Paths::DataDir() : dir) / "prefs.db");
}

PrefStore::OpenStatus PlayerPrefs::Lock(const std::filesystem::path& dir) {
    auto& g = G();
    // Counts as opened already, so a Store() call between Lock and Load gets the still empty
    // store. Opening it there would close it first and let go of the lock.
    g.opened = true;
    return g.store.Lock((dir.empty() ? Paths::DataDir() : dir) / "prefs.db");
}

PrefStore::OpenStatus PlayerPrefs::Load() {
    return G().store.Load();
}

void PlayerPrefs::Close() {
    G().store.Close();
    // The next Store() call opens the store again, in the default folder even if another one was
    // used before.
    G().opened = false;
}

PrefStore& PlayerPrefs::Store() {
    auto& g = G();
    if (!g.opened) Open();
    return g.store;
}

// Inside a frame with an autosave hook attached, the write is left to the end of that frame, so
// several calls in one frame cost a single commit. Otherwise it is written at once.
bool PlayerPrefs::Save() {
    PrefStore& s = Store();
    Engine* e = Engine::Current();
    if (s.FrameDriven() && e && e->inFrame()) {
        s.RequestSave();
        // Nothing has been written yet, so this is a forecast: true if there is a file and the
        // last try to save did not fail.
        return s.IsPersistent() && !s.SaveFailing();
    }
    return s.Save();
}

// Names the folder, not the file, because the lock is held on the folder.
std::string PlayerPrefs::LockedMessage(const std::filesystem::path& file) {
    return "Tessaloom is already running with the data in " + file.parent_path().string() +
           ". Close the other copy first.";
}

std::string PlayerPrefs::CannotOpenMessage(const std::filesystem::path& file, std::string_view problem) {
    return "Progress cannot be saved in " + file.parent_path().string() + ": " + std::string(problem) +
           ". Nothing there is changed. Play without saving, or quit and start again once the folder can "
           "be written.";
}

// The promise in this text rests on the autosave hook's retries and on the last Save in Close;
// keep the three in step.
std::string PlayerPrefs::CannotSaveMessage(const std::filesystem::path& file, std::string_view problem) {
    return "Progress cannot be saved in " + file.parent_path().string() + ": " + std::string(problem) +
           ". The game keeps trying every few seconds and at quit; what it cannot save by then is lost.";
}

}  // namespace tl
