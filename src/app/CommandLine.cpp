/*
 * Turns the argument strings into an AppOptions, or into one error message for the user. The
 * argc/argv overload only copies the strings and hands them to the vector overload, which walks
 * them left to right and stops at the first mistake. On an error the options read so far stay
 * filled in, so a caller must look at the error before using them. Numbers and ranges are checked
 * here, and a mode name is looked up, while paths, scene names, languages and server addresses
 * pass through as text.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <string>

#include "puzzle/play/GameController.h"

namespace tl::app {
namespace {

// The whole string must be the number. from_chars skips no leading space and takes no plus sign,
// and it reports overflow as an error. For an unsigned T it refuses a minus sign too, which is
// what keeps a negative seed out.
template <typename T>
bool ParseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The end check rejects trailing text: "60fps" parses as 60 but stops at the f, so it fails.
    // An empty string fails through ec.
    return ec == std::errc() && p == s.data() + s.size();
}

// WIDTHxHEIGHT in decimal digits; the range is checked by the caller.
bool ParseSize(const std::string& s, int& w, int& h) {
    // Splits at the first x, so "540x960" gives 540 and 960, while "540x960x2" fails because
    // "960x2" is not a number. A minus sign does get through here.
    size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    return ParseNumber(s.substr(0, x), w) && ParseNumber(s.substr(x + 1), h);
}

// A value that is itself an option means the value was left out: "--script --frames 5"
// must not read "--frames" as the file. A value that starts with "--" is given as --name=value.
bool IsOption(const std::string& s) {
    // A single dash does not count, so "--frames -5" reaches the number check and gets its more
    // exact message.
    return s.rfind("--", 0) == 0 || s == "-h";
}

}  // namespace

// A repeated option overwrites the earlier one, so the last wins. The help option does not end the
// loop, and a mistake after it is still reported.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine r;
    AppOptions& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool inlineValue = false;
        // Only the first equals sign splits, so a value may hold more of them. The value is cut
        // out before the name is shortened, since both come from the same string.
        if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        // Leaves the option's value in the local value string, or sets the error and returns
        // false. Taking a separate argument moves i forward, so the loop does not read the value
        // again as an option.
        auto needValue = [&]() -> bool {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    r.error = name + " needs a value";
                    return false;
                }
                if (IsOption(args[i + 1])) {
                    r.error = name + " needs a value, not the option '" + args[i + 1] + "'";
                    return false;
                }
                value = args[++i];
            }
            // Catches both "--data=" and an empty string passed as its own argument.
            if (value.empty()) {
                r.error = name + " needs a value, not an empty one";
                return false;
            }
            return true;
        };
        // For options that are plain switches: "--headless=1" is an error rather than a silently
        // dropped value.
        auto flag = [&]() -> bool {
            if (inlineValue) r.error = name + " takes no value";
            return !inlineValue;
        };
        if (name == "--headless") {
            if (!flag()) return r;
            o.headless = true;
        } else if (name == "--realtime") {
            if (!flag()) return r;
            // Real-time pacing implies headless, so the switch works alone.
            o.headless = o.realtime = true;
        } else if (name == "--help" || name == "-h") {
            o.help = true;
        } else if (name == "--seed") {
            // Parsed into a plain integer first, so the optional is set only by a good value and a
            // seed of 0 stays distinct from no seed.
            uint64_t seed = 0;
            if (!needValue()) return r;
            if (!ParseNumber(value, seed)) {
                r.error = "--seed needs a non-negative integer, not '" + value + "'";
                return r;
            }
            o.seed = seed;
        } else if (name == "--data") {
            if (!needValue()) return r;
            o.dataDir = value;
        } else if (name == "--size") {
            if (!needValue()) return r;
            if (!ParseSize(value, o.width, o.height)) {
                r.error = "--size needs WIDTHxHEIGHT (as 540x960), not '" + value + "'";
                return r;
            }
            // ParseSize lets zero and negative sides through, so they stop here. A side of 8192
            // passes and 8193 does not.
            if (o.width < 1 || o.height < 1 || o.width > kMaxSide || o.height > kMaxSide) {
                r.error = "--size: each side goes from 1 to " + std::to_string(kMaxSide) + " pixels, not '" +
                          value + "'";
                return r;
            }
        } else if (name == "--scene") {
            if (!needValue()) return r;
            o.scene = value;
        } else if (name == "--mode") {
            if (!needValue()) return r;
            // The lookup only validates; the option keeps the name as text.
            if (!GameModeFromName(value)) {
                r.error = "--mode needs CLASSIC, TIMED, BLAST, ADVANCE or CHALLENGE, not '" + value + "'";
                return r;
            }
            o.mode = value;
        } else if (name == "--script") {
            if (!needValue()) return r;
            o.script = value;
        } else if (name == "--lang") {
            if (!needValue()) return r;
            o.language = value;
        } else if (name == "--server") {
            if (!needValue()) return r;
            o.server = value;
        } else if (name == "--frames") {
            if (!needValue()) return r;
            // Rejecting negatives also keeps -1, the mark for no limit, from being typed. Zero is
            // accepted.
            if (!ParseNumber(value, o.frames) || o.frames < 0) {
                r.error = "--frames needs a non-negative integer, not '" + value + "'";
                return r;
            }
        } else {
            // Quotes the argument as typed, with any inline value, since name may have been cut at
            // the equals sign.
            r.error = "unknown option '" + args[i] + "'";
            return r;
        }
    }
    return r;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return ParseCommandLine(args);
}

// The option list and the 540x960 default are written out by hand, so a change to the parser or to
// AppOptions needs the same change here.
std::string Usage() {
    return "usage: tessaloom [options]\n"
           "  --headless        offscreen renderer, silent audio, fixed 60 Hz clock, frames unpaced\n"
           "  --realtime        headless, with frames paced to the wall clock\n"
           "  --seed N          seed of the random generator\n"
           "  --data DIR        folder of the preference store and other user data\n"
           "  --size WxH        window or offscreen size in pixels (default 540x960)\n"
           "  --mode NAME       game mode: CLASSIC (default), TIMED, BLAST, ADVANCE, CHALLENGE\n"
           "  --scene NAME      the scene to start (default: Game; also gallery, demo)\n"
           "  --script FILE     run a script of input and checks (see docs/testing.md)\n"
           "  --frames N        quit normally after N frames\n"
           "  --server URL      the leaderboard server (else TESSALOOM_SERVER, else resources/config)\n"
           "  --lang CODE       interface language of this run (en, fr, ar, ja, vn...), not stored\n";
}

}  // namespace tl::app
