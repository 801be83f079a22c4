// Fuzz target: the progress snapshot XML as the store gives it back, read in every mode.
// Besides not crashing: what was read, written again on the shipped template, reads back
// the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "puzzle/progress/GameProgressManager.h"

namespace {

// Holds the template text for the whole run: filled once at start, then reused for every input.
std::string& Template() {
    static std::string text;
    return text;
}

// Compares the values copied into the state below. The mode is left out because the caller checks
// it against the mode it asked for.
bool SameNumbers(const PreviousSessionData& a, const PreviousSessionData& b) {
    return a.score == b.score && a.totalRescueDone == b.totalRescueDone &&
           a.totalFreeRescueDone == b.totalFreeRescueDone && a.placedBombInfo == b.placedBombInfo &&
           a.remainingTime == b.remainingTime && a.movesCount == b.movesCount;
}

}  // namespace

// Without the template nothing could be written back, so a failed load ends the run instead of
// letting it pass without testing.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Debug::SetEchoToStderr(false);
    std::optional<std::string> text = tl::Resources::LoadText(GameProgressManager::kBoardTemplate);
    if (!text) std::abort();
    Template() = *text;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    // The mode is an argument of Read, so the same bytes are tried under each of the five.
    for (GameMode mode :
         {GameMode::CLASSIC, GameMode::TIMED, GameMode::BLAST, GameMode::ADVANCE, GameMode::CHALLENGE}) {
        std::optional<PreviousSessionData> read = GameProgressManager::Read(xml, mode);
        // Refusing malformed text is a valid outcome; the checks below apply only to what was
        // accepted.
        if (!read) continue;
        // A fresh state for each mode keeps values from an earlier pass out of this one.
        GameProgressState state;
        state.mode = mode;
        state.score = read->score;
        state.totalRescueDone = read->totalRescueDone;
        state.totalFreeRescueDone = read->totalFreeRescueDone;
        state.bombs = read->placedBombInfo;
        state.remainingTime = read->remainingTime;
        state.movesCount = read->movesCount;
        std::optional<std::string> written = GameProgressManager::Write(Template(), state);
        // Whatever Read accepted must also be writable.
        if (!written) std::abort();
        std::optional<PreviousSessionData> back = GameProgressManager::Read(*written, mode);
        if (!back || back->currentMode != mode || !SameNumbers(*read, *back)) std::abort();
    }
    // Drops the messages logged for this input so that they do not pile up over a long run.
    Debug::ClearHistory();
    return 0;
}
