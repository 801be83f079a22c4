// Script commands and dump fields of the puzzle: place a tray or hold shape like a
// finger, tap a tray shape; score, board, tray and hold in the dump.
#pragma once

void RegisterPuzzleHooks();
