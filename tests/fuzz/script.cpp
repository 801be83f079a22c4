// Fuzz target: the headless script, loaded and checked from text as the app loads a file.
//
// The command table holds the runner's own commands, the ones the game's features register,
// and the app's with their argument kinds (the app's own load checks are its code, not the
// parser's), so a sample script is checked to its end. Besides not crashing, every line's words
// must read back the same when written again quoted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "flow/FlowHooks.h"
#include "platform/core/Log.h"
#include "platform/script/ScriptRunner.h"
#include "puzzle/PuzzleHooks.h"

using tl::script::CommandResult;
using tl::script::CommandSpec;
using tl::script::ScriptCall;
using tl::script::ScriptRunner;

namespace {

std::string Quoted(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void CheckRequoting(std::string_view text) {
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        std::vector<std::string> words, again;
        std::string error;
        if (!ScriptRunner::Tokenize(line, words, error)) continue;
        std::string written;
        for (const std::string& w : words)
            written += (written.empty() ? "" : " ") + Quoted(w);
        if (!ScriptRunner::Tokenize(written, again, error) || again != words) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Debug::SetEchoToStderr(false);
    RegisterPuzzleHooks();
    RegisterFlowHooks();
    auto none = [](const ScriptCall&) { return CommandResult::Done(); };
    for (auto [name, args] : {std::pair{"screenshot", "s*"},
                              {"dump", "s*"},
                              {"pref", "sss"},
                              {"pause", ""},
                              {"resume", ""},
                              {"quit", ""},
                              {"resize", "ii"}})
        ScriptRunner::RegisterCommand(name, CommandSpec{args, none, {}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ScriptRunner runner;
    if (runner.LoadText(text, "fuzz") == runner.failed()) std::abort();
    CheckRequoting(text);
    Debug::ClearHistory();
    return 0;
}
