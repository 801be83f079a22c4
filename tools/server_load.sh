#!/usr/bin/env bash
# The server's load benchmark (figures in bench/README.md, "Server"): a million seeded entries,
# 200 keep-alive clients for 10 s each run: fetches only, then one submission in ten, then the
# same with a graceful restart midway; on SQLite, then on a throw-away PostgreSQL cluster.
#   tools/server_load.sh [sqlite|postgresql|all]   (default all)
# Extra settings through the environment: CLIENTS, SECONDS_EACH, SEED.
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-all}
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target server_load tessaloom-server
work=$(mktemp -d /tmp/tessaloom-server-load-XXXXXX)
pg=""
cleanup() {
  if [ -n "$pg" ]; then bash tools/pg-test-cluster.sh stop "$work/pg" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

run() {  # run DB-URL
  local args=(--server "$build/server/tessaloom-server" --db "$1" --seed "${SEED:-1000000}"
              --clients "${CLIENTS:-200}" --seconds "${SECONDS_EACH:-10}")
  "$build/bench/server_load" "${args[@]}" --submit-percent 0 2>/dev/null
  "$build/bench/server_load" "${args[@]}" --submit-percent 10 2>/dev/null
  "$build/bench/server_load" "${args[@]}" --submit-percent 10 --restart 2>/dev/null
}

if [ "$which" = sqlite ] || [ "$which" = all ]; then
  echo "== SQLite"
  run "$work/sqlite/leaderboard.sqlite"
fi
if [ "$which" = postgresql ] || [ "$which" = all ]; then
  echo "== PostgreSQL"
  url=$(bash tools/pg-test-cluster.sh start "$work/pg" | tail -1)
  pg=1
  run "$url"
fi
