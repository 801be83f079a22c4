// The program: one Engine, one Display, audio, the preference store, the scenes, and
// the script runner, in one frame loop.
#pragma once

#include "app/CommandLine.h"

namespace tl::app {

// Runs until quit; returns the process exit code: 0 for a normal quit (signals included),
// 1 when the program could not start (another copy on the data, a bad data file), 2 for a bad
// command line or a script error, 3 when progress could not be kept (the store would not open
// or its last save failed).
int Run(const AppOptions& options);
int Main(int argc, char** argv);

// Frames a headless run without a script or --frames stops after, so it never hangs.
constexpr int kHeadlessFrameCap = 3600;

}  // namespace tl::app
