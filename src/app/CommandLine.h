// The command line of tessaloom.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tl::app {

struct AppOptions {
    bool headless = false;  // offscreen renderer, silent audio, fixed 60 Hz clock, unpaced
    bool realtime = false;  // headless frames paced to the wall clock
    std::optional<uint64_t> seed;
    std::string dataDir;  // preference store and other user data
    int width = 540, height = 960;
    std::string scene;     // empty: the default scene
    std::string script;    // a script file to run
    int frames = -1;       // stop after this many frames; -1: no limit
    std::string mode;      // --mode: the game mode's member name (TIMED...); empty: CLASSIC
    std::string server;    // --server: the leaderboard server's address
    std::string language;  // --lang: the interface language of this run (not stored)
    bool help = false;
};

// The largest side --size takes: what a display can have (an 8192 x 8192 frame is 256 MB).
constexpr int kMaxSide = 8192;

struct ParsedCommandLine {
    AppOptions options;
    std::string error;  // empty when the line was understood
};

// Accepts "--name value" and "--name=value". A value is never empty, and one that starts
// with "--" (or is "-h") is taken as the next option, so only "--name=value" can give it.
// Numbers are decimal digits and nothing else.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);
std::string Usage();

}  // namespace tl::app
