// The stored facts several puzzle features decide by (read through the typed store, so a
// boolean is true only when stored as 1).
#pragma once

#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"

namespace PuzzlePrefs {

// "IsShowHelpNew": the first-play tutorial is finished.
inline bool IsShowHelp() {
    return ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_SHOW_HELP_NEW);
}
// A new game is due after a faded (lost) board or a replay request.
inline bool IsNewGameDue() {
    return ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_SET_FADE) ||
           ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_REPLAY);
}

}  // namespace PuzzlePrefs
