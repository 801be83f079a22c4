#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "../../support/TempDir.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/Autosave.h"
#include "platform/store/PlayerPrefs.h"

using tl::PrefStore;
using Status = PrefStore::OpenStatus;

namespace {

// What is on disk right now, read past the store's own cache.
std::map<std::string, std::string> OnDisk(const std::filesystem::path& file) {
    std::map<std::string, std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, typeof(value) || ':' || value FROM prefs", -1, &st,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

struct QuietLog {
    QuietLog() {
        Debug::SetEchoToStderr(false);
        Debug::ClearHistory();
    }
    ~QuietLog() { Debug::SetEchoToStderr(true); }
    bool Has(std::string_view part) const {
        for (auto& l : Debug::History())
            if (l.level == Debug::Level::Error && l.text.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

TEST(PrefStore, TypesDefaultsAndCase) {
    TempDir dir;
    PrefStore s;
    ASSERT_EQ(s.Open(dir / "prefs.db"), Status::Opened);
    s.SetInt("Score", 120);
    s.SetInt("Min", INT32_MIN);
    s.SetString("Name", "Zoë \xF0\x9F\x8E\xB2");
    s.SetString("Empty", "");

    struct Case {
        const char* key;
        int32_t intRead;   // GetInt(key, -7)
        const char* text;  // GetString(key, "dflt")
        bool has;
    } cases[] = {
        {"Score", 120, "dflt", true},  // an integer read as text gives the default
        {"score", -7, "dflt", false},  // keys are case-sensitive
        {"Min", INT32_MIN, "dflt", true},
        {"Name", -7, "Zoë \xF0\x9F\x8E\xB2", true},  // text read as an integer gives the default
        {"Empty", -7, "", true},
        {"Missing", -7, "dflt", false},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.key) + (pass ? " after reopen" : " in memory"));
            EXPECT_EQ(s.GetInt(c.key, -7), c.intRead);
            EXPECT_EQ(s.GetString(c.key, "dflt"), c.text);
            EXPECT_EQ(s.HasKey(c.key), c.has);
            EXPECT_EQ(s.IsInt(c.key), c.has && c.intRead != -7);
        }
        EXPECT_EQ(s.Keys(), (std::vector<std::string>{"Empty", "Min", "Name", "Score"}));
        ASSERT_TRUE(s.Save());
        s.Close();
        ASSERT_EQ(s.Open(dir / "prefs.db"), Status::Opened);
    }
    EXPECT_EQ(s.GetString("Missing"), "");
}

TEST(PrefStore, OnlySavedChangesReachDiskAndDeletesAreSaved) {
    TempDir dir;
    auto file = dir / "prefs.db";
    PrefStore s;
    ASSERT_EQ(s.Open(file), Status::Opened);
    s.SetInt("a", 1);
    s.SetInt("b", 2);
    EXPECT_TRUE(OnDisk(file).empty());
    EXPECT_TRUE(s.HasUnsavedChanges());
    ASSERT_TRUE(s.Save());
    EXPECT_FALSE(s.HasUnsavedChanges());
    EXPECT_EQ(OnDisk(file), (std::map<std::string, std::string>{{"a", "integer:1"}, {"b", "integer:2"}}));

    // A key that changes type replaces the old value; a deleted key goes.
    s.SetString("a", "one");
    s.DeleteKey("b");
    s.DeleteKey("never-there");
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(OnDisk(file), (std::map<std::string, std::string>{{"a", "text:one"}}));

    // Deleted then set again within one save: the last word counts.
    s.DeleteAll();
    s.SetInt("c", 3);
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(OnDisk(file), (std::map<std::string, std::string>{{"c", "integer:3"}}));

    // A normal quit (close) saves what is pending.
    s.SetInt("d", 4);
    s.Close();
    EXPECT_EQ(OnDisk(file).count("d"), 1u);
}

TEST(PrefStore, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        void (*damage)(const std::filesystem::path&);
    } cases[] = {
        {"garbage",
         [](const std::filesystem::path& f) {
             std::ofstream out(f, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 3000; ++i)
                 out << "not a database " << i;
         }},
        {"truncated",
         [](const std::filesystem::path& f) {
             std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2 + 7);
         }},
        {"header smashed",
         [](const std::filesystem::path& f) {
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(0);
             io << "SQLite format 2\0xxxxxxxxxxxxxxxxxxxx";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto file = dir / "prefs.db";
        {
            PrefStore s;
            ASSERT_EQ(s.Open(file), Status::Opened);
            for (int i = 0; i < 2000; ++i)
                s.SetString("key" + std::to_string(i), std::string(40, 'x'));
            s.Close();  // checkpoints the journal into the main file
        }
        ASSERT_FALSE(std::filesystem::exists(dir / "prefs.db-wal") &&
                     std::filesystem::file_size(dir / "prefs.db-wal") > 0);
        c.damage(file);

        QuietLog log;
        PrefStore s;
        ASSERT_EQ(s.Open(file), Status::Recovered);
        EXPECT_TRUE(log.Has("was damaged"));
        EXPECT_EQ(s.KeyCount(), 0u);
        int moved = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.path))
            moved += e.path().filename().string().starts_with("prefs.db.damaged-");
        EXPECT_EQ(moved, 1);
        // The fresh store works and keeps what is saved.
        s.SetInt("after", 5);
        s.Close();
        ASSERT_EQ(s.Open(file), Status::Opened);
        EXPECT_EQ(s.GetInt("after"), 5);
    }
}

TEST(PrefStore, SecondProcessOnTheSameStoreIsRefused) {
    TempDir dir;
    auto file = dir / "prefs.db";
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        close(release[1]);
        PrefStore s;
        if (s.Open(file) != Status::Opened) _exit(2);
        s.SetInt("owner", 1);
        s.Save();
        char c = 1;
        if (write(ready[1], &c, 1) != 1) _exit(3);
        (void)!read(release[0], &c, 1);  // until the parent closes its end
        s.SetInt("owner", 2);
        s.Close();
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    {
        QuietLog log;
        PrefStore s;
        EXPECT_EQ(s.Open(file), Status::Locked);
        EXPECT_TRUE(log.Has("already running"));
        EXPECT_FALSE(s.IsPersistent());
        s.SetInt("owner", 99);
        EXPECT_FALSE(s.Save());
    }
    close(release[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    PrefStore s;
    ASSERT_EQ(s.Open(file), Status::Opened);  // the lock went with the first copy
    EXPECT_EQ(s.GetInt("owner"), 2);
}

TEST(PrefStore, AutosaveHappensBetweenFramesWithinTwoSeconds) {
    TempDir dir;
    auto file = dir / "prefs.db";
    PrefStore s;
    ASSERT_EQ(s.Open(file), Status::Opened);
    tl::Engine engine(1.0 / 60.0);
    tl::AttachAutosave(engine, 2.0, &s);

    // A write during a frame (as game code makes it), then frames go on.
    int frameOfWrite = 0;
    int hook = engine.AddHook(tl::Phase::BeforeUpdate, [&] {
        if (++frameOfWrite == 5) s.SetInt("k", 1);
    });
    engine.Run(5);
    engine.RemoveHook(hook);
    double wroteAt = engine.Realtime();
    int frames = 0;
    while (s.HasUnsavedChanges() && frames < 1000) {
        engine.Step();
        ++frames;
    }
    double after = engine.Realtime() - wroteAt + 1.0 / 60.0;  // the write came before the frame ended
    EXPECT_LE(after, 2.0 + 1e-9);
    EXPECT_GE(after, 2.0 - 2.0 / 60.0);
    EXPECT_EQ(OnDisk(file).count("k"), 1u);
    // Nothing pending: no further saves.
    engine.Run(200);
    EXPECT_FALSE(s.HasUnsavedChanges());
}
