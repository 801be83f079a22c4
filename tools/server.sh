#!/usr/bin/env bash
# Runs tessaloom-server on its own: installs what is missing, builds, starts it in the
# foreground (Ctrl-C stops it after the requests in progress). Arguments go to the server,
# e.g. tools/server.sh --port 0 --data /tmp/lb   or   tools/server.sh --db postgresql://...
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target tessaloom-server
exec ./build/server/tessaloom-server "$@"
