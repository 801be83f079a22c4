/*
 * Leaves the answer to PuzzlePrefs; the component's own fields play no part.
 */
#include "extensions/HelpNewControl.h"

#include "puzzle/PuzzlePrefs.h"

bool HelpNewControl::IsShowHelpNew() const {
    return PuzzlePrefs::IsShowHelp();
}
