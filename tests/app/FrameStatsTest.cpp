// The frame statistics through the real program: the `frameStats` dump field and `stats reset`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "../support/RunProgram.h"
#include "../support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder, which holds the script, the data folder and the dumps.
// The program is not started from inside that folder, so scripts must name their dump files by
// full path.
struct FrameStatsRun : ::testing::Test {
    TempDir tempDir;
    fs::path dir = tempDir.path;
    testsupport::RunResult Run(const std::string& script) {
        fs::path file = dir / "script.txt";
        std::ofstream(file) << script;
        fs::path binary = fs::path(TL_TEST_BINARY_DIR) / "src" / "tessaloom";
        return testsupport::RunCommand(binary.string() + " --headless --seed 7 --scene demo --data " +
                                       (dir / "data").string() + " --script " + file.string());
    }
    nlohmann::json Read(const std::string& name) {
        std::ifstream in(dir / name);
        // With exceptions off, a missing or broken dump gives a discarded value, and the caller's
        // contains() check then fails instead of the parser throwing.
        return nlohmann::json::parse(in, nullptr, false);
    }
};

}  // namespace

TEST_F(FrameStatsRun, CountsFramesSinceTheStartAndSinceAReset) {
    const std::string a = (dir / "a.json").string(), b = (dir / "b.json").string();
    auto r = Run("frames 5\ndump " + a + "\nstats reset\nframes 4\ndump " + b + "\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    nlohmann::json before = Read("a.json"), after = Read("b.json");
    ASSERT_TRUE(before.contains("frameStats")) << before.dump();
    const nlohmann::json& s = before["frameStats"];
    // Without a reset the statistics cover the whole run, so their count must equal the dump's own
    // frame number.
    EXPECT_EQ(s["frames"], before["frame"]);
    for (const char* key : {"median", "p99", "max", "mean", "processMs"})
        EXPECT_TRUE(s[key].is_number()) << key;
    // Timings differ between machines, so only their order is checked, not their size.
    EXPECT_LE(s["median"].get<double>(), s["p99"].get<double>());
    EXPECT_LE(s["p99"].get<double>(), s["max"].get<double>());
    EXPECT_TRUE(s["drawn"].is_number_unsigned());
    EXPECT_TRUE(s["firstFrameMs"].is_null() || s["firstFrameMs"].is_number());

    // The reset drops the frames before it, leaving just those of "frames 4".
    EXPECT_EQ(after["frameStats"]["frames"], 4);
}

TEST_F(FrameStatsRun, StatsTakesOnlyReset) {
    auto r = Run("frames 1\nstats clear\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("script.txt:2: stats: the argument is 'reset', not 'clear'"), std::string::npos)
        << r.output;
}
