// Outside input through the real binary: script lines (whitespace, numbers), script paths
// and command-line flags each have one reading with bounds, and a refusal names the fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "../support/RunProgram.h"
#include "../support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using testsupport::RunResult;

struct InputBounds : ::testing::Test {
    TempDir tempDir;
    fs::path dir = tempDir.path;
    static fs::path Binary() { return fs::path(TL_TEST_BINARY_DIR) / "src" / "tessaloom"; }
    // Runs the binary from inside the temporary folder, so relative paths in flags and scripts
    // land there. The arguments go to the shell as written: it splits them on spaces, and a quoted
    // '' or ' 540x960' reaches the program as one word.
    RunResult Run(const std::string& arguments) {
        return testsupport::RunCommand("cd '" + dir.string() + "' && '" + Binary().string() + "' " +
                                       arguments);
    }
    // The fatal assertion in SetUp skips the test body, so a missing binary is reported once and
    // not as a failure of every case.
    void SetUp() override { ASSERT_TRUE(fs::exists(Binary())) << Binary(); }
};

TEST_F(InputBounds, ScriptLines) {
    struct Case {
        const char* name;
        std::string script;
        int exitCode;
        const char* message;  // in the output when refused
        int demoKey;          // the stored "Demo" after a run that ended normally
    };
    // The numbers sit on the edges of a 32-bit int: -2147483648 is the smallest and is stored,
    // while 2147483648 is one past the largest and is refused. Signs are read differently by
    // design of the cases: a minus is accepted, a leading plus is not.
    const Case cases[] = {
        {"a vertical tab alone", "\v\npref Demo int 1\ndump d.json\n", 0, "", 1},
        {"a form feed alone", "\f\npref Demo int 2\ndump d.json\n", 0, "", 2},
        {"stray carriage returns", "\r\r\npref Demo int 3\r\ndump d.json\r\n", 0, "", 3},
        {"every kind of whitespace", " \t\v\f\r\n\t# note\npref Demo int 4\ndump d.json\n", 0, "", 4},
        {"words split by a tab, a vertical tab and a form feed", "pref\tDemo\vint\f5\ndump d.json\n", 0, "",
         5},
        {"the smallest int", "pref Demo int -2147483648\ndump d.json\n", 0, "", INT32_MIN},
        {"a plus sign", "pref Demo int +5\n", 2, "script.txt:1: pref: '+5' is not a 32-bit integer", 0},
        {"over the int range", "frames 1\npref Demo int 2147483648\n", 2,
         "script.txt:2: pref: '2147483648' is not a 32-bit integer", 0},
        {"a space inside quotes", "pref Demo int \" 5\"\n", 2,
         "script.txt:1: pref: ' 5' is not a 32-bit integer", 0},
        {"frames with a plus sign", "frames +5\n", 2,
         "script.txt:1: frames: argument 1 must be an integer, not '+5'", 0},
        {"an infinite wait", "wait inf\n", 2, "script.txt:1: wait: argument 1 must be a number, not 'inf'",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one folder. A "Demo" value or a dump left by the case before could make
        // this one pass without having run properly, so both are deleted first.
        fs::remove_all(dir / "data");
        fs::remove(dir / "d.json");
        // Binary mode writes the bytes as given, so the carriage returns under test reach the
        // program unchanged.
        std::ofstream(dir / "script.txt", std::ios::binary) << c.script;
        RunResult r = Run("--headless --data data --scene demo --script script.txt");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        if (c.exitCode != 0) {
            EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
            continue;
        }
        std::ifstream in(dir / "d.json");
        nlohmann::json d = nlohmann::json::parse(in, nullptr, false);
        // Indexing a discarded value by key would throw and end the whole test, so a missing dump
        // is recorded as a failure and the loop goes on to the next case.
        if (!d.is_object()) {
            ADD_FAILURE() << "no dump\n" << r.output;
            continue;
        }
        // A key that was never stored reads as -1, a value that no accepted case expects.
        EXPECT_EQ(d["prefs"].value("Demo", -1), c.demoKey);
    }
}

TEST_F(InputBounds, UnreadableScriptPathsAreRefused) {
    fs::create_directories(dir / "folder");
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"folder", "folder: cannot read the script: it is a folder"},
        {"missing.txt", "missing.txt: cannot read the script: No such file or directory"},
        // Opens, then fails to read: the program's own memory at address 0.
        {"/proc/self/mem", "/proc/self/mem: cannot read the script: Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RunResult r = Run("--headless --data data --scene demo --script " + std::string(c.path));
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // The store's file must not exist, which shows that the script is checked before the store
        // is opened. The data folder is not cleared between cases, so one run that went on would
        // make the later cases fail here too.
        EXPECT_FALSE(fs::exists(dir / "data" / "prefs.db")) << "the run went on";
    }
}

TEST_F(InputBounds, CommandLineFlags) {
    struct Case {
        const char* arguments;
        const char* message;  // empty: accepted, the run ends normally
    };
    // The refused numbers lie just outside a limit or far over it: 8193 is one past the largest
    // side, and 18446744073709551616 is 2^64, one more than a 64-bit seed can hold. 8192x1 is
    // accepted, since both limits are themselves allowed.
    const Case cases[] = {
        {"--script --frames 5", "--script needs a value, not the option '--frames'"},
        {"--data --headless", "--data needs a value, not the option '--headless'"},
        {"--scene -h", "--scene needs a value, not the option '-h'"},
        {"--frames", "--frames needs a value"},
        {"--scene=", "--scene needs a value, not an empty one"},
        {"--script ''", "--script needs a value, not an empty one"},
        {"--size 16384x16384", "--size: each side goes from 1 to 8192 pixels, not '16384x16384'"},
        {"--size 8193x100", "--size: each side goes from 1 to 8192 pixels, not '8193x100'"},
        {"--size 0x5", "--size: each side goes from 1 to 8192 pixels, not '0x5'"},
        {"--size 540x+960", "--size needs WIDTHxHEIGHT (as 540x960), not '540x+960'"},
        {"--size ' 540x960'", "--size needs WIDTHxHEIGHT (as 540x960), not ' 540x960'"},
        {"--frames +5", "--frames needs a non-negative integer, not '+5'"},
        {"--frames 99999999999", "--frames needs a non-negative integer, not '99999999999'"},
        {"--seed 1e3", "--seed needs a non-negative integer, not '1e3'"},
        {"--seed 18446744073709551616", "--seed needs a non-negative integer, not '18446744073709551616'"},
        {"--size 8192x1 --frames 1", ""},
        {"--data=--odd-folder --frames 1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The case's flags come after the defaults, so a case may repeat --scene or --data. The
        // later value wins: with "--data data --data=--odd-folder" the store is created in
        // --odd-folder.
        RunResult r = Run(std::string("--headless --scene demo --data data ") + c.arguments);
        if (!*c.message) {
            EXPECT_EQ(r.exitCode, 0) << r.output;
            continue;
        }
        EXPECT_EQ(r.exitCode, 2) << r.output;
        // The prefix and the line end pin the whole message. Without the "\n", "--frames needs a
        // value" would also match the longer "--frames needs a value, not the option ...".
        EXPECT_NE(r.output.find(std::string("tessaloom: ") + c.message + "\n"), std::string::npos)
            << r.output;
    }
    EXPECT_TRUE(fs::exists(dir / "--odd-folder" / "prefs.db")) << "a value given with = may start with --";
}

}  // namespace
