#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for tests and benchmarks, reached on a unix socket only.
#   tools/pg-test-cluster.sh start DIR   creates DIR, starts the cluster, prints its URL
#   tools/pg-test-cluster.sh createdb DIR NAME   adds an empty database, prints its URL
#   tools/pg-test-cluster.sh stop DIR    stops it and removes DIR
# initdb refuses to run as root, so as root the cluster belongs to the postgres user.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|createdb|stop DIR [NAME]" >&2
  exit 64
fi

bin=""
for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do
  if [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then bin=$d; fi
done
if [ -z "$bin" ]; then
  echo "pg-test-cluster: no PostgreSQL server programs (initdb, pg_ctl) under /usr/lib/postgresql/*/bin;" \
    "install the postgresql package (tools/setup.sh)" >&2
  exit 2
fi

run=()
if [ "$(id -u)" -eq 0 ]; then
  if ! id postgres >/dev/null 2>&1; then
    echo "pg-test-cluster: running as root needs the postgres user (installed with the postgresql package)" >&2
    exit 2
  fi
  run=(runuser -u postgres --)
fi

port=5432
case "$cmd" in
  start)
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    if [ ${#run[@]} -gt 0 ]; then chown postgres: "$dir"; fi
    chmod 700 "$dir"
    # The postgres user may not be allowed into the caller's folder.
    cd "$dir"
    if ! "${run[@]}" "$bin/initdb" -D "$dir/data" -U tsrv --auth=trust -E UTF8 --locale=C.UTF-8 -N \
      >"$dir/initdb.log" 2>&1; then
      echo "pg-test-cluster: initdb failed:" >&2
      cat "$dir/initdb.log" >&2
      exit 1
    fi
    if ! "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-k $dir -c listen_addresses= -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
      start >"$dir/pg_ctl.log" 2>&1; then
      echo "pg-test-cluster: the server did not start:" >&2
      cat "$dir/pg_ctl.log" "$dir/server.log" >&2 || true
      exit 1
    fi
    echo "postgresql://tsrv@/postgres?host=$dir&port=$port"
    ;;
  createdb)
    name=${3:?usage: $0 createdb DIR NAME}
    dir=$(cd "$dir" && pwd)
    "$bin/createdb" -h "$dir" -p "$port" -U tsrv "$name" >&2
    echo "postgresql://tsrv@/$name?host=$dir&port=$port"
    ;;
  stop)
    if [ -d "$dir" ]; then dir=$(cd "$dir" && pwd); fi
    cd /
    if [ -d "$dir/data" ]; then
      "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|createdb|stop DIR [NAME]" >&2
    exit 64
    ;;
esac
