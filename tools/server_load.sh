#!/usr/bin/env bash
# The server's load benchmark (figures in bench/README.md, "Server"): a million seeded entries,
# 200 keep-alive clients for 10 s each run: /healthz alone (the HTTP layer's ceiling), fetches
# only, then one submission in ten, then the same with a graceful restart midway; on SQLite, then
# on a throw-away PostgreSQL cluster.
#   tools/server_load.sh [sqlite|postgresql|all]   (default all)
# Extra settings through the environment: CLIENTS, SECONDS_EACH, SEED, BUILD (the build folder,
# build-bench), DATA (a folder kept between runs, so the seeded SQLite board is reused), and
# NICE (e.g. -15, as root): every run and the PostgreSQL cluster get that priority, in a
# scheduling group of their own (the kernel shares the processor between sessions' groups first,
# so a plain nice does not lift a process above other sessions' builds).
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-all}
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 6 --target server_load tessaloom-server
work=$(mktemp -d /tmp/tessaloom-server-load-XXXXXX)
chmod 755 "$work"  # the PostgreSQL cluster inside belongs to the postgres user
data=${DATA:-$work}
pg=""
cleanup() {
  if [ -n "$pg" ]; then bash tools/pg-test-cluster.sh stop "$work/pg" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

prio() {  # prio COMMAND...: runs it at the priority NICE asks for
  if [ -z "${NICE:-}" ]; then
    "$@"
    return
  fi
  # shellcheck disable=SC2016
  setsid --wait bash -c 'echo "$0" > /proc/self/autogroup; exec nice -n "$0" "$@"' "$NICE" "$@"
}

run() {  # run DB-URL
  local args=(--server "$build/server/tessaloom-server" --db "$1" --seed "${SEED:-1000000}"
              --clients "${CLIENTS:-200}" --seconds "${SECONDS_EACH:-10}")
  for extra in "--submit-percent 0 --healthz" "--submit-percent 0" "--submit-percent 10" \
               "--submit-percent 10 --restart"; do
    echo "-- load average $(cut -d' ' -f1-3 /proc/loadavg)"
    # shellcheck disable=SC2086
    prio "$build/bench/server_load" "${args[@]}" $extra 2>/dev/null
  done
  echo "-- load average $(cut -d' ' -f1-3 /proc/loadavg)"
}

if [ "$which" = sqlite ] || [ "$which" = all ]; then
  echo "== SQLite"
  run "$data/sqlite/leaderboard.sqlite"
fi
if [ "$which" = postgresql ] || [ "$which" = all ]; then
  echo "== PostgreSQL"
  url=$(bash tools/pg-test-cluster.sh start "$work/pg" | tail -1)
  pg=1
  if [ -n "${NICE:-}" ]; then
    # The cluster runs in a session of its own: lift that group and its processes too.
    postmaster=$(head -1 "$work/pg/data/postmaster.pid")
    echo "$NICE" > "/proc/$postmaster/autogroup"
    renice -n "$NICE" -p "$postmaster" $(pgrep -P "$postmaster") >/dev/null
  fi
  run "$url"
fi
