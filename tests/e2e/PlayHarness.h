// Plays the real tessaloom binary headless: writes a script, runs it in a fresh folder
// with a fresh store, and reads back the dumps the script wrote.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/RunProgram.h"
#include "../support/TempDir.h"

namespace e2e {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Cell = std::pair<int, int>;  // row, column; row 0 at the top

// The daily gift already seen and today's taken: it opens neither at the start nor by itself
// after the first finished game, so nothing covers the end-game card.
inline constexpr const char kGiftSeen[] = "pref isFirstShowDailyGift int 1\npref isShow int 1\n";

// Script lines that store a resumable board (after the tutorial): every listed cell filled
// with `id`.
inline std::string BoardPrefs(const std::vector<Cell>& cells, int id = 0) {
    std::string s;
    for (auto [r, c] : cells) {
        int n = r * 8 + c;
        s += "pref blockID" + std::to_string(n) + " int " + std::to_string(id) + "\n";
        s += "pref IsFilled" + std::to_string(n) + " int 1\n";
    }
    return s;
}

// No two free cells side by side in a row: none of the debug bag's first shapes fits.
inline std::vector<Cell> Checkerboard() {
    std::vector<Cell> cells;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if ((r + c) % 2 == 0) cells.push_back({r, c});
    return cells;
}

// The 8 x 8 board of a dump as rows of block IDs, -1 for empty.
using Board = std::vector<std::vector<int>>;
inline Board EmptyBoard() {
    return Board(8, std::vector<int>(8, -1));
}

using testsupport::RunResult;

class Play : public ::testing::Test {
  protected:
    TempDir tempDir;
    fs::path dir = tempDir.path;

    void SetUp() override { ASSERT_TRUE(fs::exists(Binary())) << Binary(); }

    static fs::path Binary() { return fs::path(TL_TEST_BINARY_DIR) / "src" / "tessaloom"; }

    // Resources the program reads instead of the shipped ones (empty: the shipped ones).
    fs::path resources;

    // Runs `script` from the test's folder (relative dump and screenshot paths land there).
    RunResult Tessaloom(const std::string& script, int seed = 3) {
        std::ofstream(dir / "script.txt") << script;
        std::string env = resources.empty() ? "" : "TESSALOOM_RESOURCES='" + resources.string() + "' ";
        // A window of its own X server, as a player's copy opens; else headless.
        const std::string how = windowed ? "xvfb-run -a -s '-screen 0 1280x1024x24' " : "";
        std::string cmd = "cd '" + dir.string() + "' && " + env + how + "'" + Binary().string() + "'" +
                          (windowed ? "" : " --headless") + " --seed " + std::to_string(seed) +
                          " --data data --script script.txt";
        if (!windowSize.empty()) cmd += " --size " + windowSize;
        if (!extraArgs.empty()) cmd += " " + extraArgs;
        return testsupport::RunCommand(cmd);
    }
    // Runs the program in a window (under xvfb-run) instead of headless.
    bool windowed = false;
    // More of the command line (as "--server URL"), as the shell reads it.
    std::string extraArgs;
    // The window the program starts with ("WxH"); empty: its default.
    std::string windowSize;

    // Gives the program the shipped resources with `file` (a path under resources/) replaced by
    // `text`: every other entry is a link to the shipped one.
    void OverrideResource(const fs::path& file, const std::string& text) {
        fs::path shipped = TL_TEST_RESOURCES;
        resources = dir / "resources";
        fs::path from = shipped, to = resources;
        for (const fs::path& part : file.parent_path()) {
            fs::create_directories(to);
            for (const auto& e : fs::directory_iterator(from))
                if (e.path().filename() != part) fs::create_symlink(e.path(), to / e.path().filename());
            from /= part;
            to /= part;
        }
        fs::create_directories(to);
        for (const auto& e : fs::directory_iterator(from))
            if (e.path().filename() != file.filename())
                fs::create_symlink(e.path(), to / e.path().filename());
        std::ofstream(to / file.filename()) << text;
    }

    // Starts the program in real time (frames follow the wall clock) on `script` in the test's
    // folder, its output in live.log; the caller waits for it or kills it.
    pid_t SpawnRealtime(const std::string& script) {
        std::ofstream(dir / "live.txt") << script;
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            int out = open("live.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            std::string bin = Binary().string();
            execl(bin.c_str(), bin.c_str(), "--realtime", "--seed", "3", "--data", "data", "--script",
                  "live.txt", static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

    // The dump the script wrote with `dump NAME.json`; null when it is missing.
    Json Dump(const std::string& name) const {
        std::ifstream in(dir / (name + ".json"));
        if (!in) {
            ADD_FAILURE() << "no dump " << name;
            return nullptr;
        }
        return Json::parse(in, nullptr, false);
    }

    static Board BoardOf(const Json& d) {
        if (!d.is_object() || !d.contains("board") || !d["board"].is_array()) return {};
        return d["board"].get<Board>();
    }
    static std::vector<int> Ints(const Json& d, const char* field) {
        if (!d.is_object() || !d.contains(field) || !d[field].is_array()) return {};
        return d[field].get<std::vector<int>>();
    }
    static int Int(const Json& d, const char* field, int def = -999) {
        if (!d.is_object() || !d.contains(field) || !d[field].is_number_integer()) return def;
        return d[field].get<int>();
    }
    static bool Flag(const Json& d, const char* field, bool def = false) {
        if (!d.is_object() || !d.contains(field) || !d[field].is_boolean()) return def;
        return d[field].get<bool>();
    }
    static int Pref(const Json& d, const std::string& key, int def = -999) {
        if (!d.contains("prefs") || !d["prefs"].contains(key)) return def;
        const Json& v = d["prefs"][key];
        return v.is_number_integer() ? v.get<int>() : def;
    }
    static bool Popup(const Json& d, const std::string& name) {
        return d.contains("popups") && d["popups"].is_object() && d["popups"].value(name, false);
    }
    static bool HasButton(const Json& d, const std::string& name) {
        if (!d.contains("buttons")) return false;
        for (const Json& b : d["buttons"])
            if (b.value("name", "") == name) return true;
        return false;
    }
    static int LogCount(const Json& d, const std::string& needle) {
        int n = 0;
        if (d.contains("log"))
            for (const Json& line : d["log"])
                if (line.is_string() && line.get<std::string>().find(needle) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace e2e
