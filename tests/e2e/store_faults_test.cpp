// The preference store through the real program when the disk or the folder fails it: a store
// that cannot be written is never taken for a damaged one and never hidden. The run says why,
// once, and exits 3 (headless at once; in a window after the player's choice), the files stay
// as they were, and the next start on a sound folder reads the old progress.
#include <sys/stat.h>

#include <iterator>
#include <map>
#include <string>

#include "../platform/store/SmallDisk.h"
#include "PlayHarness.h"

namespace e2e {
namespace {

// The tutorial is done and the debug bag deals its fixed first tray.
const std::string kSetup =
    "pref IsShowHelpNew int 1\n"
    "pref \"Block Spawner\" int 1\n";
// One move of a game, then a normal quit.
const std::string kOneMove = kSetup + "wait 4.5\nplace 0 0 2\nwait 0.5\ndump played.json\nquit\n";
// The stored game is back on the board by then.
const std::string kLook = "wait 2\ndump next.json\n";
constexpr int kExitUnsaved = 3;
const std::string kTold = "Progress cannot be saved";

std::string Bytes(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file and folder under `root` (or `root` itself when it is a file) with its content.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    if (!fs::is_directory(root)) {
        out["."] = Bytes(root);
        return out;
    }
    for (const auto& e : fs::recursive_directory_iterator(root))
        out[fs::relative(e.path(), root).string()] = e.is_directory() ? "<folder>" : Bytes(e.path());
    return out;
}

int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

class StoreFaults : public Play {
  protected:
    // The program on the test's "data" folder: `prefix` before it (a user, an environment),
    // `mode` --headless or empty for a window.
    RunResult Run(const std::string& script, const std::string& prefix = "",
                  const std::string& mode = "--headless") {
        std::ofstream(dir / "script.txt") << script;
        return testsupport::RunCommand("cd '" + dir.string() + "' && " + prefix + "'" + Binary().string() +
                                       "' " + mode + " --seed 3 --data data --script script.txt");
    }
};

TEST_F(StoreFaults, AFullDiskAtStartKeepsTheStoreForTheNextStart) {
    SmallDisk disk(dir / "data", 4 << 20);
    if (!disk.ok()) GTEST_SKIP() << disk.error();
    RunResult first = Run(kOneMove);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    Json played = Dump("played");
    ASSERT_GT(Int(played, "score"), 0);
    const std::string before = Bytes(dir / "data" / "prefs.db");

    disk.Fill();
    RunResult full = Run(kLook);
    EXPECT_EQ(full.exitCode, kExitUnsaved) << full.output;
    EXPECT_EQ(Count(full.output, kTold), 1) << full.output;
    EXPECT_NE(full.output.find("the disk is full"), std::string::npos) << full.output;
    EXPECT_FALSE(fs::exists(dir / "next.json")) << "a headless run stops before the game";
    disk.Free();

    EXPECT_EQ(Bytes(dir / "data" / "prefs.db"), before);
    for (const auto& e : fs::directory_iterator(dir / "data"))
        EXPECT_FALSE(e.path().filename().string().starts_with("prefs.db.damaged")) << e.path();
    RunResult next = Run(kLook);
    ASSERT_EQ(next.exitCode, 0) << next.output;
    Json d = Dump("next");
    EXPECT_EQ(Int(d, "score"), Int(played, "score"));
    EXPECT_EQ(BoardOf(d), BoardOf(played));
}

TEST_F(StoreFaults, AStoreThatCannotBeOpenedStopsTheRunAndSaysWhy) {
    using Step = void (*)(const fs::path& data);
    struct Case {
        const char* name;
        Step spoil;
        Step mend;  // null: no game was stored there to come back to
        const char* why;
        bool window = false;
    } cases[] = {
        {"the data folder is a file", [](const fs::path& data) { std::ofstream(data) << "mine"; }, nullptr,
         "not a folder"},
        {"the store file is a folder",
         [](const fs::path& data) {
             fs::create_directories(data / "prefs.db");
             std::ofstream(data / "prefs.db" / "notes.txt") << "mine";
         },
         nullptr, "is a folder"},
        {"a read-only folder", [](const fs::path& data) { fs::permissions(data, fs::perms(0555)); },
         [](const fs::path& data) { fs::permissions(data, fs::perms(0755)); }, "may not be written"},
        {"a read-only store file",
         [](const fs::path& data) { fs::permissions(data / "prefs.db", fs::perms(0444)); },
         [](const fs::path& data) { fs::permissions(data / "prefs.db", fs::perms(0644)); },
         "may not be written"},
        // No display: the box cannot show, so the run cannot ask and stops.
        {"a window without a display", [](const fs::path& data) { std::ofstream(data) << "mine"; }, nullptr,
         "not a folder", true},
    };
    const fs::path data = dir / "data";
    // Permissions bind the program only when it does not run as root.
    const std::string user = AsPlainUser(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::remove(dir / "next.json");
        GiveToPlainUser(dir);
        Json played;
        if (c.mend) {
            RunResult first = Run(kOneMove, user);
            ASSERT_EQ(first.exitCode, 0) << first.output;
            played = Dump("played");
        }
        c.spoil(data);
        GiveToPlainUser(dir);
        const auto before = Tree(data);

        const std::string env =
            c.window ? "env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR='" + dir.string() + "' "
                     : std::string();
        RunResult r = Run(kLook, env + user, c.window ? "" : "--headless");
        EXPECT_EQ(r.exitCode, kExitUnsaved) << r.output;
        EXPECT_EQ(Count(r.output, kTold), 1) << r.output;
        EXPECT_NE(r.output.find(c.why), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("no message box") != std::string::npos, c.window) << r.output;
        EXPECT_FALSE(fs::exists(dir / "next.json"));
        EXPECT_EQ(Tree(data), before) << "the folder was changed";
        if (!c.mend) continue;

        c.mend(data);
        RunResult next = Run(kLook, user);
        ASSERT_EQ(next.exitCode, 0) << next.output;
        EXPECT_EQ(Int(Dump("next"), "score"), Int(played, "score"));
    }
}

}  // namespace
}  // namespace e2e
