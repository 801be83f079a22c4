/*
 * Parses script text into checked calls and runs them one at a time between frames. LoadFile and
 * LoadText split each line into words, check them against the command's spec and keep the good
 * lines; Tick then runs those lines in order. A command either finishes at once, in which case the
 * same Tick goes on to the next line, or hands back a step function that later Ticks call until it
 * returns true. The command table is shared by the whole process, and it is searched by name again
 * when a line runs. Input commands push their events into Input and hold the script, so that the
 * engine has a frame to read them.
 */
#include "platform/script/ScriptRunner.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace tl::script {
namespace {

constexpr float kLayoutWidth = 1080, kLayoutHeight = 1920;

// The whole word in the from_chars grammar, which takes no '+' and no spaces.
template <typename T>
bool Strict(std::string_view s, T& out) {
    T v{};
    // from_chars stops quietly at the first character that does not fit, so the end pointer is
    // compared too: "12x" parses as 12 but leaves the x, and is refused. An empty word fails with
    // an error code.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    // from_chars also accepts "inf" and "nan", which would pass as numbers without this test.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v)) return false;
    // Written only on success, so a caller's own default survives a refused word.
    out = v;
    return true;
}

// Seconds as written (a float would make "wait 0.2" miss its frame by a hair); the check
// has read the word as a float already, so it is in range.
double Seconds(const ScriptCall& c, size_t i) {
    double v = 0;
    Strict(c.args[i], v);
    return v;
}

// One clock for every timed command: the running engine's, or the time since startup when there is
// no current engine. A command must take its start and its end from the same source.
double Now() {
    Engine* e = Engine::Current();
    return e ? e->Realtime() : Time::realtimeSinceStartup();
}

using Table = std::map<std::string, CommandSpec, std::less<>>;

// Pushes one pointer event and holds for a frame, so two pointer commands in a row never land in
// the same frame.
CommandResult Pointer(RawInputEvent::Type type, const ScriptCall& c) {
    Input::PushPointer(type, LayoutToPixel({c.Number(0), c.Number(1)}));
    return CommandResult::Frames(1);
}

std::string NonNegative(const ScriptCall& c, size_t i, const char* what) {
    return c.Number(i) < 0 ? std::string(what) + " must not be negative" : std::string();
}

Table Builtins() {
    Table t;
    t["wait"] = {"n",
                 [](const ScriptCall& c) {
                     // The deadline is fixed when the line runs, not when the script is loaded.
                     double until = Now() + Seconds(c, 0);
                     // The small tolerance keeps rounding from costing a whole extra frame: with a
                     // deadline of 10.2, a clock at 10.1999995 already counts as reached.
                     return CommandResult::Until([until] { return Now() >= until - 1e-6; });
                 },
                 [](const ScriptCall& c) { return NonNegative(c, 0, "seconds"); }};
    // "frames 0" is allowed and holds nothing, since CommandResult::Frames turns it into Done.
    t["frames"] = {"i", [](const ScriptCall& c) { return CommandResult::Frames(c.Int(0)); },
                   [](const ScriptCall& c) { return c.Int(0) < 0 ? "frames must not be negative" : ""; }};
    t["down"] = {"nn", [](const ScriptCall& c) { return Pointer(RawInputEvent::Type::PointerDown, c); }, {}};
    t["move"] = {"nn", [](const ScriptCall& c) { return Pointer(RawInputEvent::Type::PointerMove, c); }, {}};
    t["up"] = {"nn", [](const ScriptCall& c) { return Pointer(RawInputEvent::Type::PointerUp, c); }, {}};
    // Start x, start y, end x, end y, then seconds. With 0 seconds the press, the move to the end
    // and the release still go out in three successive frames.
    t["drag"] = {"nnnnn",
                 [](const ScriptCall& c) {
                     // Both ends become pixels once, at the start, so the path stays fixed if the
                     // screen size changes during the drag.
                     Vector2 from = LayoutToPixel({c.Number(0), c.Number(1)});
                     Vector2 to = LayoutToPixel({c.Number(2), c.Number(3)});
                     double seconds = Seconds(c, 4), start = Now();
                     Input::PushPointer(RawInputEvent::Type::PointerDown, from);
                     // 0: moving, 1: released this frame, 2: done.
                     auto phase = std::make_shared<int>(0);
                     // The step is copied from the result into the runner and its captures are
                     // const, so the changing phase sits behind a shared pointer that all copies
                     // see.
                     return CommandResult::Until([=] {
                         if (*phase == 0) {
                             // The position follows the clock, not a frame count: 0.1 s into a 0.4
                             // s drag, t is 0.25. Zero seconds would divide by zero, so it goes
                             // straight to 1.
                             double t = seconds > 0 ? (Now() - start) / seconds : 1.0;
                             // Snapping to exactly 1 makes the last move land on the end point,
                             // even when the clock is a hair short or well past.
                             if (t >= 1.0 - 1e-6) t = 1.0;
                             Input::PushPointer(RawInputEvent::Type::PointerMove,
                                                Vector2::Lerp(from, to, static_cast<float>(t)));
                             if (t >= 1.0) *phase = 1;
                             return false;
                         }
                         // The release waits for the frame after the last move, so the pointer is
                         // seen at the end point before it goes up.
                         if (*phase == 1) {
                             Input::PushPointer(RawInputEvent::Type::PointerUp, to);
                             *phase = 2;
                             // Still not done: the release needs a frame of its own before the
                             // next command runs.
                             return false;
                         }
                         return true;
                     });
                 },
                 [](const ScriptCall& c) { return NonNegative(c, 4, "seconds"); }};
    t["tap"] = {"s*",
                [](const ScriptCall& c) {
                    // The name is looked up when the line runs, because the object may only exist
                    // by then; a missing one therefore fails the run, not the load.
                    std::optional<Vector2> at = ObjectCentrePixel(c.Str(0));
                    if (!at) return CommandResult::Fail("tap: no active object named '" + c.Str(0) + "'");
                    Vector2 p = *at;
                    Input::PushPointer(RawInputEvent::Type::PointerDown, p);
                    auto released = std::make_shared<bool>(false);
                    // The release reuses the pixel of the press, even if the object has moved
                    // since. The first call releases, the second lets the script go on.
                    return CommandResult::Until([p, released] {
                        if (*released) return true;
                        Input::PushPointer(RawInputEvent::Type::PointerUp, p);
                        *released = true;
                        return false;
                    });
                },
                {}};
    t["key"] = {"s",
                [](const ScriptCall& c) {
                    Input::PushKey(c.Str(0));
                    return CommandResult::Frames(1);
                },
                {}};
    t["text"] = {"s*",
                 [](const ScriptCall& c) {
                     Input::PushText(c.Str(0));
                     return CommandResult::Frames(1);
                 },
                 {}};
    // Frame statistics count from the next frame on.
    t["stats"] = {"s",
                  [](const ScriptCall&) {
                      if (Engine* e = Engine::Current()) e->ResetFrameStats();
                      return CommandResult::Done();
                  },
                  [](const ScriptCall& c) {
                      return c.Str(0) == "reset" ? std::string()
                                                 : "stats: the argument is 'reset', not '" + c.Str(0) + "'";
                  }};
    return t;
}

// Built on first use, so code that registers commands before any runner exists still finds the
// built-ins in place.
Table& Commands() {
    static Table table = Builtins();
    return table;
}

}  // namespace

bool ParseInt(std::string_view text, int& out) {
    return Strict(text, out);
}
bool ParseNumber(std::string_view text, float& out) {
    return Strict(text, out);
}
bool IsScriptSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// The index is not checked here. Check has already proved the argument count and that the word
// parses; a word the spec did not declare as a number would read as 0.
float ScriptCall::Number(size_t i) const {
    float v = 0;
    ParseNumber(args[i], v);
    return v;
}
int ScriptCall::Int(size_t i) const {
    int v = 0;
    ParseInt(args[i], v);
    return v;
}
std::string ScriptCall::Where() const {
    return file + ":" + std::to_string(line) + ": ";
}

// An empty error means success to the runner, so an empty message is replaced to keep the failure
// visible.
CommandResult CommandResult::Fail(std::string message) {
    CommandResult r;
    r.error_ = message.empty() ? "failed" : std::move(message);
    return r;
}
CommandResult CommandResult::Until(std::function<bool()> step) {
    CommandResult r;
    r.step_ = std::move(step);
    return r;
}
// Frames(2) counts down to 1 in the next Tick and holds, then to 0 in the one after, where the
// script goes on at once.
CommandResult CommandResult::Frames(int n) {
    if (n <= 0) return Done();
    auto left = std::make_shared<int>(n);
    return Until([left] { return --*left <= 0; });
}
CommandResult CommandResult::Quit() {
    CommandResult r;
    r.quit_ = true;
    return r;
}

ScriptRunner::ScriptRunner() {
    Commands();  // the built-ins exist before anything registers over them
}

// Lines already loaded pick up the new spec when they run, but their arguments were checked
// against the old one.
void ScriptRunner::RegisterCommand(std::string name, CommandSpec spec) {
    Commands()[std::move(name)] = std::move(spec);
}
void ScriptRunner::UnregisterCommand(const std::string& name) {
    Commands().erase(name);
}
bool ScriptRunner::HasCommand(std::string_view name) {
    return Commands().find(name) != Commands().end();
}

bool ScriptRunner::Tokenize(std::string_view line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsScriptSpace(line[i]))
            ++i;
        if (i >= line.size()) break;
        std::string word;
        // A quote is special only at the start of a word; inside a bare word it is an ordinary
        // character.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
                word.push_back(c);
            }
            if (!closed) {
                error = "unclosed quote";
                return false;
            }
            if (i < line.size() && !IsScriptSpace(line[i])) {
                error = "a quoted word must be followed by a space";
                return false;
            }
        } else {
            while (i < line.size() && !IsScriptSpace(line[i]))
                word.push_back(line[i++]);
        }
        // An empty pair of quotes arrives here as an empty word, and so counts as an argument.
        words.push_back(std::move(word));
    }
    return true;
}

// Returns an empty string when the line is good. It may rewrite call.args by joining the trailing
// words, so the stored call already has the shape the command expects.
std::string ScriptRunner::Check(ScriptCall& call) const {
    auto it = Commands().find(call.command);
    if (it == Commands().end()) return "unknown command '" + call.command + "'";
    const CommandSpec& spec = it->second;
    std::string kinds = spec.args;
    bool rest = !kinds.empty() && kinds.back() == '*';
    if (rest) kinds.pop_back();
    const size_t want = kinds.size();
    // With "s*", the line tap Play Button has two arguments where one is wanted, and they become
    // the single "Play Button". Runs of spaces between bare words shrink to one; quoting keeps
    // them.
    if (rest && call.args.size() > want && want > 0) {
        std::string joined = call.args[want - 1];
        for (size_t k = want; k < call.args.size(); ++k)
            joined += " " + call.args[k];
        call.args.resize(want);
        call.args.back() = std::move(joined);
    }
    if (call.args.size() != want) {
        return call.command + " takes " + std::to_string(want) + " argument" + (want == 1 ? "" : "s") +
               ", got " + std::to_string(call.args.size());
    }
    for (size_t k = 0; k < want; ++k) {
        float f;
        int n;
        if (kinds[k] == 'n' && !ParseNumber(call.args[k], f))
            return call.command + ": argument " + std::to_string(k + 1) + " must be a number, not '" +
                   call.args[k] + "'";
        if (kinds[k] == 'i' && !ParseInt(call.args[k], n))
            return call.command + ": argument " + std::to_string(k + 1) + " must be an integer, not '" +
                   call.args[k] + "'";
    }
    // Runs last, so the command's own check can read its arguments through Number and Int knowing
    // that they exist and parse.
    if (spec.check) return spec.check(call);
    return {};
}

bool ScriptRunner::LoadFile(const std::filesystem::path& file) {
    // A folder, a missing file or one that fails to read is refused: read as empty, it would
    // be a script that does nothing and passes.
    auto refuse = [&](const std::string& why) {
        error_ = file.string() + ": cannot read the script: " + why;
        return false;
    };
    std::error_code ec;
    // Asked first because on Linux fopen can open a folder for reading, and only the read would
    // fail.
    if (std::filesystem::is_directory(file, ec)) return refuse("it is a folder");
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return refuse(std::strerror(errno));
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, n);
    // The error state and errno are taken before fclose, which may change errno.
    const bool readError = std::ferror(in) != 0;
    const int readErrno = errno;
    std::fclose(in);
    if (readError) return refuse(std::strerror(readErrno));
    return LoadText(text, file.string());
}

// Starts afresh, dropping the old script's lines, held step, error and end flags. After a bad line
// failed() is true, so Tick runs nothing.
bool ScriptRunner::LoadText(std::string_view text, std::string sourceName) {
    lines_.clear();
    pc_ = 0;
    step_ = nullptr;
    error_.clear();
    finished_ = quit_ = false;
    int number = 0;
    size_t pos = 0;
    // The test is <= so that the text after the last newline is read as a line too; without a
    // further newline, pos moves to size + 1 and ends the loop.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++number;
        // A line of whitespace is blank, whatever the whitespace; '#' starts a comment.
        size_t first = 0;
        while (first < line.size() && IsScriptSpace(line[first]))
            ++first;
        // Later in a line '#' is an ordinary character, so a comment needs a line of its own.
        if (first == line.size() || line[first] == '#') continue;
        ScriptCall call;
        call.file = sourceName;
        call.line = number;
        std::vector<std::string> words;
        std::string problem;
        if (!Tokenize(line, words, problem)) {
            error_ = call.Where() + problem;
            return false;
        }
        if (words.empty()) continue;
        call.command = words[0];
        call.args.assign(words.begin() + 1, words.end());
        problem = Check(call);
        if (!problem.empty()) {
            error_ = call.Where() + problem;
            return false;
        }
        lines_.push_back(std::move(call));
    }
    return true;
}

// Moves pc_ past the lines it runs, so Tick carries on after them and does not repeat them. Only
// the error of each result is looked at.
bool ScriptRunner::RunLeadingPrefs() {
    while (pc_ < lines_.size() && lines_[pc_].command == "pref") {
        const ScriptCall& call = lines_[pc_++];
        CommandResult r = Commands().at(call.command).run(call);
        if (!r.error().empty()) {
            error_ = call.Where() + r.error();
            return false;
        }
    }
    return true;
}

int ScriptRunner::currentLine() const {
    if (pc_ == 0) return 0;
    // pc_ already points past the line being run, hence the - 1.
    return lines_[std::min(pc_, lines_.size()) - 1].line;
}

void ScriptRunner::Tick() {
    if (done()) return;
    // A held step is asked before anything else. Once it returns true, this same Tick goes on to
    // the next line, so ending a hold costs no extra frame.
    if (step_) {
        if (!step_()) return;
        step_ = nullptr;
    }
    while (pc_ < lines_.size()) {
        const ScriptCall& call = lines_[pc_++];
        // Looked up again because the command may have been unregistered since the load check.
        auto it = Commands().find(call.command);
        if (it == Commands().end()) {
            error_ = call.Where() + "command '" + call.command + "' was unregistered";
            return;
        }
        CommandResult r = it->second.run(call);
        if (!r.error().empty()) {
            error_ = call.Where() + r.error();
            return;
        }
        if (r.quit()) {
            quit_ = true;
            return;
        }
        // The step is stored but not called here, so at least one frame passes before its first
        // call.
        if (r.step()) {
            step_ = r.step();
            return;
        }
    }
    finished_ = true;
}

// In a 540 x 960 window, layout (300, 1500) becomes pixel (150, 750).
Vector2 LayoutToPixel(Vector2 layout) {
    return {layout.x * Screen::width / kLayoutWidth, layout.y * Screen::height / kLayoutHeight};
}

// The divisor is at least 1, so a screen with no size yet does not divide by zero.
Vector2 PixelToLayout(Vector2 pixel) {
    return {pixel.x * kLayoutWidth / std::max(1, Screen::width),
            pixel.y * kLayoutHeight / std::max(1, Screen::height)};
}

// Only the first slash splits the name: the part before it is searched for in the scene, and the
// rest goes to Transform::Find as one path. A child that is missing or inactive gives no position.
std::optional<Vector2> ObjectCentrePixel(std::string_view name) {
    size_t slash = name.find('/');
    GameObject* go = FindObjectByName(name.substr(0, slash));
    if (go && slash != std::string_view::npos) {
        Transform* t = go->transform()->Find(name.substr(slash + 1));
        go = t && t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr;
    }
    if (!go) return std::nullopt;
    Vector3 corners[4];
    go->transform()->GetWorldCorners(corners);
    // Corners 0 and 2 are taken as opposite ones, so their midpoint is the centre.
    Vector2 world = (corners[0].xy() + corners[2].xy()) * 0.5f;
    return Camera::WorldToPixel(world);
}

}  // namespace tl::script
