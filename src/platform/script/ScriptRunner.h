// The headless script: one command a line, run between frames.
//
//   # comment
//   wait 0.5
//   tap "Play Button"
//   drag 300 1500 540 900 0.4
//   screenshot out/board.png
//
// Coordinates are layout units of the 1080 x 1920 reference, origin top left, y down.
// Words are separated by any whitespace (space, tab, vertical tab, form feed, carriage
// return) and may be double-quoted (\" and \\ inside); a line of whitespace is blank. The
// whole file is checked before it runs: an unknown command or a bad argument fails with the
// file and line named.
//
// Commands live in a table: the runner itself knows the input commands (wait, frames,
// down, move, up, drag, tap, key, text, stats reset); the app adds screenshot, dump, pref, pause,
// resume and quit, and game code may add its own with RegisterCommand.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace tl::script {

struct ScriptCall {
    std::string file;
    int line = 0;
    std::string command;
    std::vector<std::string> args;

    // Typed access to arguments the command's spec declared (checked at load).
    float Number(size_t i) const;
    int Int(size_t i) const;
    const std::string& Str(size_t i) const { return args[i]; }
    // "file:line: " for messages.
    std::string Where() const;
};

class CommandResult {
  public:
    static CommandResult Done() { return {}; }
    static CommandResult Fail(std::string message);
    // Holds the script on this line; `step` is called after every following frame
    // until it returns true.
    static CommandResult Until(std::function<bool()> step);
    // Holds the script for n frames (input commands take one, so it is consumed).
    static CommandResult Frames(int n);
    // Ends the run as a normal quit.
    static CommandResult Quit();

    const std::string& error() const { return error_; }
    const std::function<bool()>& step() const { return step_; }
    bool quit() const { return quit_; }

  private:
    std::string error_;
    std::function<bool()> step_;
    bool quit_ = false;
};

struct CommandSpec {
    // One letter per argument: n number, i integer, s word. A final '*' lets the last
    // argument take the rest of the words, joined by single spaces.
    std::string args;
    std::function<CommandResult(const ScriptCall&)> run;
    // Further checks at load time; a message rejects the line.
    std::function<std::string(const ScriptCall&)> check;
};

class ScriptRunner {
  public:
    ScriptRunner();

    // The process-wide command table. Registering a name again replaces it.
    static void RegisterCommand(std::string name, CommandSpec spec);
    static void UnregisterCommand(const std::string& name);
    static bool HasCommand(std::string_view name);

    // Parses and checks every line. False with error() set on the first bad one.
    bool LoadFile(const std::filesystem::path& file);
    bool LoadText(std::string_view text, std::string sourceName = "script");

    // Runs the `pref` lines that come before any other command, so they are in the
    // store before the scene is built. False when one fails.
    bool RunLeadingPrefs();
    // Runs commands until one holds for frames; call after every frame.
    void Tick();

    bool finished() const { return finished_; }  // every line ran
    bool failed() const { return !error_.empty(); }
    bool quitRequested() const { return quit_; }
    bool done() const { return finished_ || failed() || quit_; }
    const std::string& error() const { return error_; }
    size_t size() const { return lines_.size(); }
    // The line being run (or about to be); 0 before the first.
    int currentLine() const;

    // Splits a line into words; false (message in error) on an unclosed quote.
    static bool Tokenize(std::string_view line, std::vector<std::string>& words, std::string& error);

  private:
    std::string Check(ScriptCall& call) const;
    std::vector<ScriptCall> lines_;
    size_t pc_ = 0;
    std::function<bool()> step_;
    std::string error_;
    bool finished_ = false;
    bool quit_ = false;
};

// The one reading of script numbers, used by the load-time check and by the commands
// alike: the whole word, an optional '-' and decimal digits (a number may add a fraction
// and an exponent); a sign '+', a space or any other character refuses it. An integer must
// fit an int, a number must be a finite float.
bool ParseInt(std::string_view text, int& out);
bool ParseNumber(std::string_view text, float& out);
// Space, tab, vertical tab, form feed and carriage return: what separates words.
bool IsScriptSpace(char c);

// Layout units (1080 x 1920, top left, y down) <-> window pixels of the current screen.
Vector2 LayoutToPixel(Vector2 layout);
Vector2 PixelToLayout(Vector2 pixel);
// Centre of an active object's rectangle in window pixels. The name may be a path of
// names ("EndPopup/Replay") starting at any active object of that first name.
std::optional<Vector2> ObjectCentrePixel(std::string_view name);

}  // namespace tl::script
