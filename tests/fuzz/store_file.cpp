// Fuzz target: a preference store file as the game finds it at start, opened and read back
// through the store and the game's typed readings (booleans, stored date-times, culture text).
//
// The input describes the file, one line each:
//   !strict | !loose | !other | !raw   the first line may name the file's form: the store's own
//                                      table (the default), a table of two columns without
//                                      constraints, another table only, or the raw bytes of the
//                                      rest of the input as the file
//   KVkey<TAB>value                    a row; K and V are the kinds of the key and the value:
//                                      t text, b blob, i integer (decimal text, else text),
//                                      r real, n null
// Besides not crashing: every key the store lists reads as exactly one of an integer or a
// text, a stored date-time lies in the calendar, and in the store's own table a key written
// and saved reads back after a reopen with the other keys unchanged.
#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "foundations/QuillPlayerPrefs.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Log.h"
#include "platform/device/Clock.h"
#include "platform/store/PlayerPrefs.h"

namespace fs = std::filesystem;
using tl::PlayerPrefs;

namespace {

fs::path& Scratch() {
    static fs::path dir;
    return dir;
}

void RemoveScratch() {
    PlayerPrefs::Close();
    std::error_code ec;
    if (!Scratch().empty()) fs::remove_all(Scratch(), ec);
}

void ClearScratch() {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(Scratch(), ec))
        fs::remove_all(e.path(), ec);
}

fs::path File() {
    return Scratch() / "prefs.db";
}

constexpr const char* kOwnTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

// Whether the file's prefs table, if it has one, is the store's own: only there does a key
// hold one row, which a save replaces.
bool OwnTableOrNone() {
    sqlite3* db = nullptr;
    bool own = true;
    if (sqlite3_open_v2(File().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'prefs'", -1, &st, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                own = own && sql && std::string_view(sql) == kOwnTable;
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return own;
}

void Bind(sqlite3_stmt* st, int index, char kind, std::string_view text) {
    const int n = static_cast<int>(text.size());
    switch (kind) {
        case 'i': {
            int64_t v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (ec == std::errc() && end == text.data() + text.size()) {
                sqlite3_bind_int64(st, index, v);
                return;
            }
            break;
        }
        case 'r': {
            double v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (ec == std::errc() && end == text.data() + text.size()) {
                sqlite3_bind_double(st, index, v);
                return;
            }
            break;
        }
        case 'b':
            sqlite3_bind_blob(st, index, text.data(), n, SQLITE_TRANSIENT);
            return;
        case 'n':
            sqlite3_bind_null(st, index);
            return;
    }
    sqlite3_bind_text(st, index, text.data(), n, SQLITE_TRANSIENT);
}

// Writes the file the input describes, with SQLite itself, so the rows are well formed.
void WriteFile(std::string_view text) {
    std::string_view form = "!strict";
    if (text.starts_with('!')) {
        size_t nl = text.find('\n');
        form = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
    if (form == "!raw") {
        std::FILE* f = std::fopen(File().c_str(), "wb");
        if (!f) std::abort();
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(File().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        std::abort();
    const char* schema = form == "!loose"   ? "CREATE TABLE prefs(key, value)"
                         : form == "!other" ? "CREATE TABLE other(key, value)"
                                            : kOwnTable;
    sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    const char* sql =
        form == "!other" ? "INSERT INTO other VALUES(?1, ?2)" : "INSERT INTO prefs VALUES(?1, ?2)";
    sqlite3_prepare_v2(db, sql, -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    size_t pos = 0;
    while (insert && pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        if (line.size() < 2) continue;
        std::string_view rest = line.substr(2);
        size_t tab = rest.find('\t');
        Bind(insert, 1, line[0], rest.substr(0, tab));
        Bind(insert, 2, line[1], tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1));
        sqlite3_step(insert);  // a row the table refuses is left out
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

using Value = std::variant<int32_t, std::string>;

// Every key as the store reads it; aborts when a key reads as both kinds or as neither.
std::map<std::string, Value> ReadAll() {
    std::map<std::string, Value> all;
    const tl::DateTime fallback = tl::DateTime::FromParts(2001, 2, 3, 4, 5, 6, tl::DateTimeKind::Utc);
    for (const std::string& key : PlayerPrefs::Keys()) {
        if (!PlayerPrefs::HasKey(key)) std::abort();
        if (PlayerPrefs::IsInt(key)) {
            int32_t v = PlayerPrefs::GetInt(key, 7);
            if (PlayerPrefs::GetInt(key, 8) != v || PlayerPrefs::GetString(key, "\x01") != "\x01")
                std::abort();
            if (ZorbPlayerPrefs::GetBool(key) != (v == 1)) std::abort();
            all[key] = v;
        } else {
            std::string s = PlayerPrefs::GetString(key, "\x01");
            if (PlayerPrefs::GetString(key, "\x02") != s || PlayerPrefs::GetInt(key, 7) != 7) std::abort();
            tl::DateTime t = Quill::Tools::QuillPlayerPrefs::GetDateTime(key, fallback);
            if (t.ticks < 0 || t.ticks > tl::DateTime::MaxTicks) std::abort();
            tl::CultureDateTime::Parse(s);
            all[key] = std::move(s);
        }
    }
    if (all.size() != PlayerPrefs::Store().KeyCount()) std::abort();
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Debug::SetEchoToStderr(false);
    // Memory-backed when the system has it: every input writes and syncs a file.
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string dir = (base / "tl-fuzz-store-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    Scratch() = dir;
    // The process-wide store comes to life before the exit handler is registered, so it is
    // destroyed after the handler has closed it.
    PlayerPrefs::Close();
    std::atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ClearScratch();
    WriteFile(text);
    const bool ownTable = OwnTableOrNone();

    // Nothing else holds the scratch folder's lock.
    if (PlayerPrefs::Open(Scratch()) == tl::PrefStore::OpenStatus::Locked) std::abort();
    std::map<std::string, Value> before = ReadAll();

    // A write reaches the file and leaves every other key as it was read (in a table of
    // another shape a key may hold several rows, and which one reads first is that file's).
    const std::string key = "FuzzWritten";
    PlayerPrefs::SetInt(key, 1);
    const bool saved = PlayerPrefs::Save();
    PlayerPrefs::Close();
    if (saved && PlayerPrefs::Open(Scratch()) == tl::PrefStore::OpenStatus::Opened) {
        std::map<std::string, Value> after = ReadAll();
        before[key] = 1;
        if (ownTable && after != before) std::abort();
    }
    PlayerPrefs::Close();
    Debug::ClearHistory();
    return 0;
}
