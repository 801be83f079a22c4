/*
 * Drives the script runner, the state dump and the command-line parser inside the test process,
 * without starting the program. Runner tests load a script from text, then alternate an engine
 * step with a runner tick, and judge each command by the frames it takes, the raw events it queues
 * or the error it leaves. Screen size, camera position, the input queue, registered commands and
 * dump fields are shared by the whole process. Tests therefore set or drain what they depend on
 * and unregister what they add.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/script/Dump.h"
#include "platform/script/ScriptRunner.h"

using namespace tl;
using namespace tl::script;
using namespace tl::app;

namespace {

struct Runner : ::testing::Test {
    // The fixed step of 1/60 s makes the frame counts exact and independent of the machine's
    // speed.
    Engine engine{1.0 / 60.0};
    ScriptRunner runner;
    void SetUp() override {
        // Half of the 1080 x 1920 layout on each side, so a layout coordinate in a script becomes
        // half as many pixels.
        Screen::width = 540;
        Screen::height = 960;
        // Throws away events that an earlier test left in the shared queue.
        Input::TakeAll();
    }
    // Steps frames, ticking the runner after each, until it is done; returns the frames run.
    int RunToEnd(int limit = 1000) {
        int frames = 0;
        // The limit keeps a script that never ends from hanging the test.
        while (!runner.done() && frames < limit) {
            engine.Step();
            ++frames;
            // The tick follows the step, so the first command starts after one frame has already
            // run. That frame is the leading 1 in the expected counts.
            runner.Tick();
        }
        return frames;
    }
};

}  // namespace

TEST_F(Runner, RejectsBadLinesNamingFileAndLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"wait 1\n\n# fine\nfly 3\n", "s.txt:4: unknown command 'fly'"},
        {"down 10\n", "s.txt:1: down takes 2 arguments, got 1"},
        {"frames 1\nframes 2.5\n", "s.txt:2: frames: argument 1 must be an integer, not '2.5'"},
        {"wait -1\n", "s.txt:1: seconds must not be negative"},
        {"move 1 y\n", "s.txt:1: move: argument 2 must be a number, not 'y'"},
        {"tap \"Play\n", "s.txt:1: unclosed quote"},
    };
    for (const Case& c : cases) {
        // Loading alone must refuse these scripts; no frame or tick is run.
        EXPECT_FALSE(runner.LoadText(c.script, "s.txt")) << c.script;
        EXPECT_EQ(runner.error(), c.message);
    }
}

TEST_F(Runner, TokenizerKeepsQuotedWords) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(ScriptRunner::Tokenize(R"(pref "Block Spawner" int 1)", words, error));
    EXPECT_EQ(words, (std::vector<std::string>{"pref", "Block Spawner", "int", "1"}));
    ASSERT_TRUE(ScriptRunner::Tokenize(R"(text "say \"hi\" \\ ok" "")", words, error));
    EXPECT_EQ(words, (std::vector<std::string>{"text", "say \"hi\" \\ ok", ""}));
    // Text straight after a closing quote is an error, not a longer word.
    EXPECT_FALSE(ScriptRunner::Tokenize(R"(tap "a"b)", words, error));
}

TEST_F(Runner, WaitAndFramesHoldForTheirTime) {
    ASSERT_TRUE(runner.LoadText("wait 0.5\nframes 10\nwait 0\n"));
    // The script starts after the first frame; then 30 frames of 1/60 s, 10, and one for "wait 0".
    EXPECT_EQ(RunToEnd(), 1 + 30 + 10 + 1);
    EXPECT_TRUE(runner.finished());
}

TEST_F(Runner, PointerCommandsMapLayoutUnitsToPixelsOneFrameEach) {
    ASSERT_TRUE(runner.LoadText("down 1080 0\nmove 540 960\nup 0 1920\n"));
    std::vector<std::vector<RawInputEvent>> perFrame;
    runner.Tick();  // before the first frame, as the app does after it
    while (!runner.done()) {
        // The queue is emptied once per tick, so each entry holds just what one command posted,
        // and three entries mean one frame for each command.
        perFrame.push_back(Input::TakeAll());
        engine.Step();
        runner.Tick();
    }
    ASSERT_EQ(perFrame.size(), 3u);
    ASSERT_EQ(perFrame[0].size(), 1u);
    EXPECT_EQ(perFrame[0][0].type, RawInputEvent::Type::PointerDown);
    EXPECT_EQ(perFrame[0][0].pixel, Vector2(540, 0));
    // Half of the layout point (540, 960), as the screen is half the layout's size.
    EXPECT_EQ(perFrame[1][0].pixel, Vector2(270, 480));
    EXPECT_EQ(perFrame[2][0].type, RawInputEvent::Type::PointerUp);
    EXPECT_EQ(perFrame[2][0].pixel, Vector2(0, 960));
}

TEST_F(Runner, DragMovesInAStraightLineThenReleasesAtTheEnd) {
    ASSERT_TRUE(runner.LoadText("drag 0 0 1080 1920 0.25\n"));
    std::vector<RawInputEvent> all;
    runner.Tick();
    while (!runner.done()) {
        for (auto& e : Input::TakeAll())
            all.push_back(e);
        engine.Step();
        runner.Tick();
    }
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all.front().type, RawInputEvent::Type::PointerDown);
    EXPECT_EQ(all.front().pixel, Vector2(0, 0));
    EXPECT_EQ(all.back().type, RawInputEvent::Type::PointerUp);
    EXPECT_EQ(all.back().pixel, Vector2(540, 960));
    // About 15 frames of moves, on the diagonal, never going back.
    float lastX = -1;
    // lastX starts below zero so that a first move at x = 0 passes the check against going back.
    int moves = 0;
    for (auto& e : all) {
        if (e.type != RawInputEvent::Type::PointerMove) continue;
        ++moves;
        // The diagonal of a 540 x 960 screen: at x = 270, y must be 480.
        EXPECT_NEAR(e.pixel.y, e.pixel.x * 960 / 540, 0.01f);
        EXPECT_GE(e.pixel.x, lastX);
        lastX = e.pixel.x;
    }
    // 0.25 s at 60 frames a second is 15 moves, with one of slack for rounding at the ends.
    EXPECT_NEAR(moves, 15, 1);
    // The last move must reach the end point itself, so the release does not jump.
    EXPECT_FLOAT_EQ(lastX, 540);
}

TEST_F(Runner, TapFindsTheObjectCentreOrFailsNamingIt) {
    Camera::position = {0, 0};
    GameObject* panel = GameObject::Create("Popup");
    GameObject* ok = GameObject::Create("Ok Button", panel);
    ok->transform()->SetSizeDelta({2, 2});
    ok->transform()->SetLocalPosition({1, -2, 0});  // world units: 96 pixels each at 960 high
    // The path names the parent and then the child, and its space needs no quotes. The second tap
    // loads without complaint, because the object is looked up when the line runs.
    ASSERT_TRUE(runner.LoadText("tap Popup/Ok Button\ntap Missing\n"));
    runner.Tick();
    auto events = Input::TakeAll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, RawInputEvent::Type::PointerDown);
    EXPECT_NEAR(events[0].pixel.x, 270 + 96, 0.01f);
    // World y grows upwards and pixel y downwards, so -2 units lands 2 x 96 = 192 pixels below the
    // middle at 480.
    EXPECT_NEAR(events[0].pixel.y, 480 + 192, 0.01f);
    RunToEnd();
    EXPECT_TRUE(runner.failed());
    EXPECT_EQ(runner.error(), "script:2: tap: no active object named 'Missing'");
}

TEST_F(Runner, RegisteredCommandsJoinTheTableAndLeadingPrefsRunFirst) {
    std::vector<std::string> seen;
    // The signature has one letter per argument: "sss" takes three strings, "iii" three integers.
    // Both handlers hold a reference to the local `seen`, so they must be unregistered before this
    // test returns.
    ScriptRunner::RegisterCommand("pref", {"sss",
                                           [&](const ScriptCall& c) {
                                               seen.push_back("pref " + c.Str(0));
                                               return CommandResult::Done();
                                           },
                                           {}});
    ScriptRunner::RegisterCommand("place", {"iii",
                                            [&](const ScriptCall& c) {
                                                seen.push_back("place " + std::to_string(c.Int(2)));
                                                // The call is recorded before this check, so the
                                                // failing "place 3 0 0" still adds "place 0" to the
                                                // list.
                                                return c.Int(0) > 2
                                                           ? CommandResult::Fail("no slot " + c.Str(0))
                                                           : CommandResult::Done();
                                            },
                                            {}});
    ASSERT_TRUE(runner.LoadText(
        "pref \"Block Spawner\" int 1\npref b text x\nplace 0 1 7\npref c int 2\nplace 3 0 0\n"));
    // Runs the prefs at the top and stops at the first other command. "pref c" stands behind a
    // "place", so it waits for its turn in the normal run.
    ASSERT_TRUE(runner.RunLeadingPrefs());
    EXPECT_EQ(seen, (std::vector<std::string>{"pref Block Spawner", "pref b"}));
    RunToEnd();
    // The two leading prefs appear once: the normal run goes on after them and does not repeat
    // them.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"pref Block Spawner", "pref b", "place 7", "pref c", "place 0"}));
    EXPECT_EQ(runner.error(), "script:5: no slot 3");
    ScriptRunner::UnregisterCommand("place");
    ScriptRunner::UnregisterCommand("pref");
    // Command names are checked at load, so the removed command is refused there.
    EXPECT_FALSE(runner.LoadText("place 0 0 0\n"));
}

TEST_F(Runner, QuitEndsTheRunBeforeLaterLines) {
    ScriptRunner::RegisterCommand("quit", {"", [](const ScriptCall&) { return CommandResult::Quit(); }, {}});
    ASSERT_TRUE(runner.LoadText("frames 2\nquit\nframes 100\n"));
    // One frame before the script starts and two for "frames 2"; the quit takes none and the last
    // line is not reached.
    EXPECT_EQ(RunToEnd(), 1 + 2);
    EXPECT_TRUE(runner.quitRequested());
    // Stopping by quit is kept apart from reaching the end of the script.
    EXPECT_FALSE(runner.finished());
    ScriptRunner::UnregisterCommand("quit");
}

TEST(Dump, BuiltInFieldsAndRegisteredOnes) {
    Engine engine{1.0 / 60.0};
    engine.Run(3);
    // Keeps the test's log line off the terminal; the dump must still contain it.
    Debug::SetEchoToStderr(false);
    Debug::Log("hello {0}", 7);
    Debug::SetEchoToStderr(true);
    Dump::RegisterField("board", [] { return nlohmann::json{{"rows", 8}}; });
    nlohmann::json j = Dump::Build();
    EXPECT_EQ(j["frame"], 3);
    // Three frames of 1/60 s make 0.05 s.
    EXPECT_NEAR(j["time"].get<double>(), 0.05, 1e-9);
    EXPECT_TRUE(j["buttons"].is_array());
    EXPECT_EQ(j["board"]["rows"], 8);
    EXPECT_EQ(j["log"].back(), "hello 7");
    Dump::UnregisterField("board");
    EXPECT_FALSE(Dump::Build().contains("board"));
}

TEST(CommandLine, OptionsAndErrors) {
    ParsedCommandLine ok = ParseCommandLine({"--headless", "--seed", "42", "--data=/tmp/d", "--size",
                                             "1080x1920", "--scene", "gallery", "--frames", "5"});
    ASSERT_EQ(ok.error, "");
    EXPECT_TRUE(ok.options.headless);
    EXPECT_FALSE(ok.options.realtime);
    EXPECT_EQ(ok.options.seed, 42u);
    EXPECT_EQ(ok.options.dataDir, "/tmp/d");
    EXPECT_EQ(ok.options.width, 1080);
    EXPECT_EQ(ok.options.height, 1920);
    EXPECT_EQ(ok.options.scene, "gallery");
    EXPECT_EQ(ok.options.frames, 5);
    ParsedCommandLine rt = ParseCommandLine({"--realtime"});
    // --realtime turns headless on by itself.
    EXPECT_TRUE(rt.options.headless && rt.options.realtime);
    EXPECT_EQ(ParseCommandLine({}).options.width, 540);
    // Each list has one fault, the last being a value given to a switch that takes none.
    for (auto bad : std::vector<std::vector<std::string>>{{"--size", "540"},
                                                          {"--size", "0x5"},
                                                          {"--seed", "-1"},
                                                          {"--frames"},
                                                          {"--bogus"},
                                                          {"--headless=1"}})
        EXPECT_NE(ParseCommandLine(bad).error, "") << bad[0];
}
