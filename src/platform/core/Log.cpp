/*
 * Formats log lines, keeps a bounded history and passes each line to the attached sinks. Write
 * does these steps under one lock, so sinks run on the logging thread while other writers wait.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace Debug {
namespace {
// The lock is recursive so that a sink, called while Write holds it, can add or remove sinks on
// the same thread.
struct LogState {
    // Work on other threads may log (a store read while the window opens): one line at a time.
    std::recursive_mutex lock;
    std::map<int, std::function<void(const LogLine&)>> sinks;
    std::vector<LogLine> history;
    int nextId = 1;
    bool echo = true;
};
// Built on first use, so logging also works during the static initialisation of other source
// files.
LogState& State() {
    static LogState state;
    return state;
}
constexpr size_t kHistoryLimit = 4000;
}  // namespace

std::string FormatIndexed(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        // A brace that starts no valid placeholder is copied alone and scanning resumes at the
        // next character, so "{a{0}" still fills in the inner {0}. Inserted arguments are not
        // scanned again, so braces inside them stay as text.
        if (format[i] == '{') {
            size_t close = format.find('}', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                size_t index = 0;
                bool digits = true;
                for (size_t k = i + 1; k < close; ++k) {
                    if (format[k] < '0' || format[k] > '9') {
                        digits = false;
                        break;
                    }
                    index = index * 10 + static_cast<size_t>(format[k] - '0');
                }
                if (digits && index < args.size()) {
                    out += args[index];
                    i = close;
                    continue;
                }
            }
        }
        out += format[i];
    }
    return out;
}

void Write(Level level, std::string text) {
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    if (s.echo) {
        const char* tag = level == Level::Error ? "[error] " : level == Level::Warning ? "[warning] " : "";
        std::fprintf(stderr, "%s%s\n", tag, text.c_str());
    }
    // Drops the oldest quarter at once: at 4000 lines, 1000 go and the new line makes 3001.
    // Erasing one line per write would shift the whole vector each time.
    if (s.history.size() >= kHistoryLimit)
        s.history.erase(s.history.begin(), s.history.begin() + kHistoryLimit / 4);
    s.history.push_back({level, std::move(text)});
    const LogLine& line = s.history.back();
    // Copy: a sink may remove itself.
    auto sinks = s.sinks;
    for (auto& [id, sink] : sinks)
        sink(line);
}

int AddSink(std::function<void(const LogLine&)> sink) {
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}
void RemoveSink(int id) {
    std::lock_guard<std::recursive_mutex> hold(State().lock);
    State().sinks.erase(id);
}
void SetEchoToStderr(bool echo) {
    State().echo = echo;
}
const std::vector<LogLine>& History() {
    return State().history;
}
void ClearHistory() {
    State().history.clear();
}

}  // namespace Debug
