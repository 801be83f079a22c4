// Log lines with "{0}" style placeholders, to standard error and to any attached sink
// (the in-game console, the headless dump).
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Debug {

enum class Level { Info, Warning, Error };

struct LogLine {
    Level level;
    std::string text;
};

// Replaces {0}, {1}, ... with the arguments in order; unknown or malformed
// placeholders stay as written.
std::string FormatIndexed(std::string_view format, const std::vector<std::string>& args);

template <typename T>
std::string ToLogString(const T& value) {
    if constexpr (std::is_convertible_v<T, std::string_view>) {
        return std::string(std::string_view(value));
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

void Write(Level level, std::string text);

template <typename... Args>
void Log(std::string_view format, const Args&... args) {
    Write(Level::Info, FormatIndexed(format, {ToLogString(args)...}));
}
template <typename... Args>
void LogWarning(std::string_view format, const Args&... args) {
    Write(Level::Warning, FormatIndexed(format, {ToLogString(args)...}));
}
template <typename... Args>
void LogError(std::string_view format, const Args&... args) {
    Write(Level::Error, FormatIndexed(format, {ToLogString(args)...}));
}

// Sinks see every line after it is written. Returns an id for RemoveSink.
int AddSink(std::function<void(const LogLine&)> sink);
void RemoveSink(int id);
// Silences standard error (tests that provoke errors on purpose).
void SetEchoToStderr(bool echo);
// Every line since start (bounded), oldest first.
const std::vector<LogLine>& History();
void ClearHistory();

}  // namespace Debug
