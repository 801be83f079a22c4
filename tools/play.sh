#!/usr/bin/env bash
# Plays the game: installs what is missing, builds, starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target tessaloom
exec ./build/src/tessaloom "$@"
