#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>

#include "../../support/FreshStore.h"
#include "../../support/TempDir.h"
#include "SmallDisk.h"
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
    bool Has(std::string_view part) const { return Count(part) > 0; }
    int Count(std::string_view part, Debug::Level level = Debug::Level::Error) const {
        int n = 0;
        for (auto& l : Debug::History())
            n += l.level == level && l.text.find(part) != std::string::npos;
        return n;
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

// Another copy of the game on the same store, in a child process: it opens `file`, runs
// `opened`, then holds the store until Release(), runs `released` and closes.
class OtherCopy {
  public:
    OtherCopy(const std::filesystem::path& file, std::function<void(PrefStore&)> opened = {},
              std::function<void(PrefStore&)> released = {}) {
        if (pipe(ready_) != 0 || pipe(release_) != 0) return;
        pid_ = fork();
        if (pid_ != 0) {
            close(ready_[1]);
            close(release_[0]);
            return;
        }
        close(ready_[0]);
        close(release_[1]);
        PrefStore s;
        if (s.Open(file) != Status::Opened) _exit(2);
        if (opened) opened(s);
        char c = 1;
        if (write(ready_[1], &c, 1) != 1) _exit(3);
        (void)!read(release_[0], &c, 1);  // until the parent closes its end
        if (released) released(s);
        s.Close();
        _exit(0);
    }
    // True once the child holds the store.
    bool Holding() {
        char c;
        return pid_ > 0 && read(ready_[0], &c, 1) == 1;
    }
    // Lets the child go; true when it ended well.
    bool Release() {
        close(release_[1]);
        int status = 0;
        waitpid(pid_, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    int ready_[2] = {-1, -1}, release_[2] = {-1, -1};
    pid_t pid_ = -1;
};

TEST(PrefStore, SecondProcessOnTheSameStoreIsRefused) {
    TempDir dir;
    auto file = dir / "prefs.db";
    OtherCopy other(
        file,
        [](PrefStore& s) {
            s.SetInt("owner", 1);
            s.Save();
        },
        [](PrefStore& s) { s.SetInt("owner", 2); });
    ASSERT_TRUE(other.Holding());
    {
        QuietLog log;
        PrefStore s;
        EXPECT_EQ(s.Open(file), Status::Locked);
        EXPECT_TRUE(log.Has("already running"));
        EXPECT_FALSE(s.IsPersistent());
        s.SetInt("owner", 99);
        EXPECT_FALSE(s.Save());
    }
    ASSERT_TRUE(other.Release());
    PrefStore s;
    ASSERT_EQ(s.Open(file), Status::Opened);  // the lock went with the first copy
    EXPECT_EQ(s.GetInt("owner"), 2);
}

// The start takes the lock first and reads the file on another thread while the window opens:
// the lock alone keeps a second copy out, and the file read there is the store.
TEST(PrefStore, TheLockAloneRefusesASecondCopyAndTheFileIsReadOnAnotherThread) {
    TempDir dir;
    auto file = dir / "prefs.db";
    {
        PrefStore s;
        ASSERT_EQ(s.Open(file), Status::Opened);
        s.SetInt("kept", 7);
        ASSERT_TRUE(s.Save());
    }
    PrefStore s;
    ASSERT_EQ(s.Lock(file), Status::Opened);
    pid_t pid = fork();
    if (pid == 0) {
        PrefStore second;
        _exit(second.Open(file) == Status::Locked ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::future<Status> read = std::async(std::launch::async, [&s] { return s.Load(); });
    EXPECT_EQ(read.get(), Status::Opened);
    EXPECT_EQ(s.GetInt("kept"), 7);
    EXPECT_TRUE(s.IsPersistent());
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

// ---- faults of the disk and the folder: never taken for a damaged file, never hidden

namespace {

std::string Bytes(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int MovedAside(const std::filesystem::path& dir) {
    int moved = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        moved += e.path().filename().string().starts_with("prefs.db.damaged-");
    return moved;
}

bool Remount(const SmallDisk& disk, bool readOnly) {
    return mount(nullptr, disk.path().c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) ==
           0;
}

// A file size limit of a few bytes: every write past it fails as an I/O error (EFBIG).
struct FileSizeLimit {
    rlimit saved{};
    void Set() {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit tight = saved;
        tight.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    void Lift() { setrlimit(RLIMIT_FSIZE, &saved); }
};

}  // namespace

TEST(PrefStoreFaults, AStoreThatCannotBeWrittenIsReportedAndKeptAsItIs) {
    TempDir dir;
    SmallDisk disk(dir / "disk");
    FileSizeLimit limit;
    struct Case {
        const char* name;
        bool needsDisk;
        const char* problem;  // part of problem()
        std::function<void()> cause, lift;
    } cases[] = {
        {"full disk", true, "the disk is full", [&] { disk.Fill(); }, [&] { disk.Free(); }},
        {"read-only filesystem", true, "may not be written", [&] { ASSERT_TRUE(Remount(disk, true)); },
         [&] { ASSERT_TRUE(Remount(disk, false)); }},
        {"I/O error (file size limit)", false, "may not grow", [&] { limit.Set(); }, [&] { limit.Lift(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsDisk && !disk.ok()) {
            std::printf("[ skipped  ] %s: %s\n", c.name, disk.error().c_str());
            continue;
        }
        const std::filesystem::path folder = (disk.ok() ? disk.path() : dir.path) / c.name;
        const auto file = folder / "prefs.db";
        {
            PrefStore s;
            ASSERT_EQ(s.Open(file), Status::Opened);
            s.SetInt("Score", 140);
            s.SetString("Name", "Ana");
        }
        const std::string before = Bytes(file);
        ASSERT_FALSE(before.empty());

        c.cause();
        {
            QuietLog log;
            PrefStore s;
            EXPECT_EQ(s.Open(file), Status::Failed);
            EXPECT_NE(s.problem().find(c.problem), std::string::npos) << s.problem();
            EXPECT_FALSE(s.IsPersistent());
            EXPECT_FALSE(log.Has("was damaged"));
        }
        c.lift();
        EXPECT_EQ(Bytes(file), before) << "the store file was changed";
        EXPECT_EQ(MovedAside(folder), 0);

        // Once the disk takes writes again, the next start reads the old progress.
        PrefStore s;
        ASSERT_EQ(s.Open(file), Status::Opened);
        EXPECT_EQ(s.GetInt("Score"), 140);
        EXPECT_EQ(s.GetString("Name"), "Ana");
    }
}

TEST(PrefStoreFaults, APathThatHoldsNoStoreIsReportedAndLeftAlone) {
    struct Case {
        const char* name;
        const char* problem;
        const char* store;  // under the test's folder
        const char* mine;   // the player's own file there, which must stay
    } cases[] = {
        {"the data folder is a file", "not a folder", "data/prefs.db", "data"},
        {"the store file is a folder", "is a folder", "prefs.db", "prefs.db/notes.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto mine = dir.path / c.mine;
        std::filesystem::create_directories(mine.parent_path());
        std::ofstream(mine) << "mine";
        QuietLog log;
        PrefStore s;
        EXPECT_EQ(s.Open(dir.path / c.store), Status::Failed);
        EXPECT_NE(s.problem().find(c.problem), std::string::npos) << s.problem();
        s.SetInt("Score", 5);
        EXPECT_FALSE(s.Save()) << "no file: a save cannot succeed";
        s.Close();
        EXPECT_EQ(Bytes(mine), "mine");
        EXPECT_EQ(MovedAside(dir.path), 0);
    }
}

TEST(PrefStoreFaults, AFailedSaveKeepsItsChangesUntilTheDiskTakesThem) {
    TempDir dir;
    SmallDisk disk(dir / "disk");
    if (!disk.ok()) GTEST_SKIP() << disk.error();
    const auto file = disk.path() / "prefs.db";
    PrefStore s;
    ASSERT_EQ(s.Open(file), Status::Opened);
    tl::Engine engine(1.0 / 60.0);
    tl::AttachAutosave(engine, 0.0, &s);
    s.SetInt("Score", 140);
    engine.Step();
    ASSERT_EQ(OnDisk(file)["Score"], "integer:140");

    QuietLog log;
    disk.Fill();
    s.SetInt("Score", 230);
    s.SetString("Board", std::string(6000, 'b'));  // more than one page
    engine.Step();
    EXPECT_TRUE(s.SaveFailing());
    EXPECT_NE(s.problem().find("the disk is full"), std::string::npos) << s.problem();
    EXPECT_TRUE(s.HasUnsavedChanges());
    EXPECT_EQ(s.GetInt("Score"), 230);
    // Retried for a while: still kept, said once.
    engine.RunFor(2 * tl::kSaveRetrySeconds);
    EXPECT_TRUE(s.SaveFailing());
    EXPECT_EQ(OnDisk(file)["Score"], "integer:140");
    EXPECT_EQ(log.Count("cannot save"), 1);

    disk.Free();
    engine.RunFor(tl::kSaveRetrySeconds);
    EXPECT_FALSE(s.SaveFailing());
    EXPECT_TRUE(s.problem().empty());
    EXPECT_FALSE(s.HasUnsavedChanges());
    EXPECT_EQ(OnDisk(file)["Score"], "integer:230");
    EXPECT_EQ(OnDisk(file)["Board"].size(), 6005u);
    EXPECT_EQ(log.Count("cannot save"), 1);
}

// The game's autosave: a frame that changed a key is on disk when it ends, and a save the game
// asks for in the middle of a frame waits for its end, so the file never holds half a frame.
TEST(PrefStoreFaults, EveryChangedFrameIsCommittedWholeAsItEnds) {
    FreshStore store;
    ASSERT_EQ(store.Open(), Status::Opened);
    const auto file = store.dir / "prefs.db";
    tl::Engine engine(1.0 / 60.0);
    tl::AttachAutosave(engine);
    int frame = 0;
    std::map<std::string, std::string> midFrame;
    engine.AddHook(tl::Phase::BeforeUpdate, [&] {
        if (++frame != 3) return;
        tl::PlayerPrefs::SetInt("Score", 50);
        tl::PlayerPrefs::Save();
        midFrame = OnDisk(file);
        tl::PlayerPrefs::SetInt("IsFilled2", 1);
    });
    engine.Run(3);
    EXPECT_EQ(midFrame.count("Score"), 0u) << "half a frame was committed";
    EXPECT_EQ(OnDisk(file),
              (std::map<std::string, std::string>{{"IsFilled2", "integer:1"}, {"Score", "integer:50"}}));
    // Between frames (the app's pause and quit), a save is made at once.
    tl::PlayerPrefs::SetInt("Score", 60);
    EXPECT_TRUE(tl::PlayerPrefs::Save());
    EXPECT_EQ(OnDisk(file)["Score"], "integer:60");
}

TEST(PrefStoreFaults, ASecondCopyIsRefusedAfterTheLockFileIsDeleted) {
    TempDir dir;
    auto file = dir / "prefs.db";
    OtherCopy other(file);
    ASSERT_TRUE(other.Holding());
    // Whatever files sit beside the store, removing them opens no door.
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        if (e.path().filename() != "prefs.db") std::filesystem::remove_all(e.path());
    {
        QuietLog log;
        PrefStore s;
        EXPECT_EQ(s.Open(file), Status::Locked);
        EXPECT_TRUE(log.Has("already running"));
    }
    ASSERT_TRUE(other.Release());
}

TEST(PrefStoreFaults, IntegersBeyond32BitsReadAsTheDefault) {
    TempDir dir;
    auto file = dir / "prefs.db";
    {
        PrefStore s;
        ASSERT_EQ(s.Open(file), Status::Opened);
    }
    struct Case {
        const char* key;
        int64_t stored;
        int32_t read;  // GetInt(key, -7)
    } cases[] = {
        {"max", INT32_MAX, INT32_MAX},
        {"min", INT32_MIN, INT32_MIN},
        {"above", int64_t{INT32_MAX} + 1, -7},
        {"below", int64_t{INT32_MIN} - 1, -7},
        {"wraps to 5", (int64_t{1} << 32) + 5, -7},
        {"wraps to 1", (int64_t{1} << 32) + 1, -7},  // would read as a true flag
        {"far", INT64_MIN, -7},
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    for (const auto& c : cases) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO prefs(key, value) VALUES(?1, ?2)", -1, &st, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(st, 1, c.key, -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, c.stored);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);

    QuietLog log;
    PrefStore s;
    ASSERT_EQ(s.Open(file), Status::Opened);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s.GetInt(c.key, -7), c.read);
        EXPECT_EQ(s.HasKey(c.key), c.read != -7);
    }
    EXPECT_EQ(log.Count("do not fit 32 bits", Debug::Level::Warning), 1);
    // A fresh write replaces the foreign value.
    s.SetInt("above", 9);
    s.Close();
    ASSERT_EQ(s.Open(file), Status::Opened);
    EXPECT_EQ(s.GetInt("above", -7), 9);
}
