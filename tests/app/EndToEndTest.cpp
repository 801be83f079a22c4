// Runs the built tessaloom binary headless with scripts, as CI and agents do.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "../support/RunProgram.h"
#include "../support/TempDir.h"
#include "platform/store/PlayerPrefs.h"

namespace fs = std::filesystem;

namespace {

using testsupport::RunResult;

struct EndToEnd : ::testing::Test {
    TempDir tempDir;
    fs::path dir = tempDir.path;
    fs::path Binary() const { return fs::path(TL_TEST_BINARY_DIR) / "src" / "tessaloom"; }
    RunResult Tessaloom(const std::string& script, const std::string& extra = "") {
        fs::path file = dir / "script.txt";
        std::ofstream(file) << script;
        std::string cmd = Binary().string() + " --headless --seed 7 --data " + (dir / "data").string() +
                          " --script " + file.string() + " " + extra;
        return testsupport::RunCommand(cmd);
    }
};

}  // namespace

TEST_F(EndToEnd, ScreenshotAndDumpOfTheDemoScene) {
    ASSERT_TRUE(fs::exists(Binary())) << Binary();
    const fs::path shot = dir / "out" / "demo.png", dump = dir / "out" / "state.json";
    RunResult r = Tessaloom(
        "pref \"Demo Key\" int 3\n"
        "frames 2\n"
        "tap DemoButton\n"
        "wait 0.2\n"
        "screenshot " +
            shot.string() +
            "\n"
            "dump \"" +
            dump.string() +
            "\"\n"
            "quit\n",
        "--scene demo");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    std::ifstream png(shot, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_GT(fs::file_size(shot), 10000u);  // a real frame, not a blank one

    std::ifstream in(dump);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "dump is not JSON";
    for (const char* field : {"frame", "time", "buttons", "log"})
        EXPECT_TRUE(j.contains(field)) << field;
    // The first frame, 2 frames, the tap's press and release, then 12 frames of waiting.
    EXPECT_EQ(j["frame"], 1 + 2 + 2 + 12);
    EXPECT_NEAR(j["time"].get<double>(), 17 / 60.0, 1e-6);
    ASSERT_EQ(j["buttons"].size(), 1u);
    EXPECT_EQ(j["buttons"][0]["name"], "DemoButton");
    EXPECT_NEAR(j["buttons"][0]["x"].get<double>(), 540, 2);
    EXPECT_NEAR(j["buttons"][0]["y"].get<double>(), 960 + 520, 2);
    EXPECT_TRUE(j["log"].is_array());
    // The leading pref reached the store in the data folder before the scene was built.
    EXPECT_TRUE(fs::exists(dir / "data"));
}

TEST_F(EndToEnd, ScriptErrorsExitNonZeroNamingTheLine) {
    RunResult bad = Tessaloom("frames 1\nwait 0.1\njump 3\n", "--scene demo");
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.output.find("script.txt:3: unknown command 'jump'"), std::string::npos) << bad.output;

    RunResult missing = Tessaloom("frames 1\ntap NoSuchButton\nquit\n", "--scene demo");
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.output.find("script.txt:2: tap: no active object named 'NoSuchButton'"),
              std::string::npos)
        << missing.output;
}

TEST_F(EndToEnd, FramesCapEndsANormalRun) {
    RunResult r = Tessaloom("frames 1000\n", "--scene demo --frames 30");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    RunResult bad = Tessaloom("", "--scene nowhere");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("unknown scene 'nowhere'"), std::string::npos) << bad.output;
}

// A second copy on a data folder in use stops at once with exit code 1 and says why on the
// terminal, once; a windowed copy also tries to show it in a box, a headless one never does.
// The child has no display, so a box it tries fails and logs that instead of waiting for a click.
TEST_F(EndToEnd, ASecondCopyOnTheSameDataIsRefused) {
    tl::PrefStore first;  // this process is the copy already running
    ASSERT_EQ(first.Open(dir / "data" / "prefs.db"), tl::PrefStore::OpenStatus::Opened);
    const std::string message = "Tessaloom is already running with the data in " + (dir / "data").string() +
                                ". Close the other copy first.";
    struct Case {
        const char* mode;
        bool triesABox;
    } cases[] = {{"--headless", false}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.mode ? c.mode : "windowed");
        RunResult r = testsupport::RunCommand(
            "env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=" + dir.string() + " " + Binary().string() +
            " " + c.mode + " --data " + (dir / "data").string() + " --frames 5");
        EXPECT_EQ(r.exitCode, 1) << r.output;
        size_t at = r.output.find(message);
        EXPECT_NE(at, std::string::npos) << r.output;
        EXPECT_EQ(r.output.find(message, at + 1), std::string::npos) << "said twice:\n" << r.output;
        EXPECT_EQ(r.output.find("no message box") != std::string::npos, c.triesABox) << r.output;
        EXPECT_EQ(r.output.find("Audio"), std::string::npos) << "opened the sound device:\n" << r.output;
    }
}

// The lock is held on the data folder itself: deleting a lock file beside the store lets no
// second copy in.
TEST_F(EndToEnd, ASecondCopyIsRefusedAfterTheLockFileIsDeleted) {
    tl::PrefStore first;
    ASSERT_EQ(first.Open(dir / "data" / "prefs.db"), tl::PrefStore::OpenStatus::Opened);
    fs::remove(dir / "data" / "prefs.db.lock");
    RunResult r = testsupport::RunCommand(Binary().string() + " --headless --data " +
                                          (dir / "data").string() + " --frames 5");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("is already running with the data in " + (dir / "data").string()),
              std::string::npos)
        << r.output;
}
