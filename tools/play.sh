#!/usr/bin/env bash
# Plays the game: installs what is missing, builds, starts it. Extra arguments go to the game.
# Unless a ranking server is given (--server URL, or TESSALOOM_SERVER), a local one runs on a free
# loopback port for as long as the game, its SQLite file in the player's data folder; if it does
# not start, the game starts anyway (its ranking then reports that it cannot reach the server).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

own_server=1
data=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[i]}" in
        --server | --server=*) own_server=0 ;;
        --data) data="${args[i + 1]:-}" ;;
        --data=*) data="${args[i]#--data=}" ;;
    esac
done
[[ -n "${TESSALOOM_SERVER:-}" ]] && own_server=0

targets=(tessaloom)
((own_server)) && targets+=(tessaloom-server)
cmake --build build -j "$(nproc)" --target "${targets[@]}"

if ((!own_server)); then
    exec ./build/src/tessaloom "$@"
fi

# The game's own data folder (as the game finds it), the server's in a folder of its own there.
if [[ -z "$data" ]]; then
    data="${XDG_DATA_HOME:-$HOME/.local/share}/tessaloom"
fi
server_dir="$data/server"
mkdir -p "$server_dir"
server_out="$server_dir/listening.txt"
: >"$server_out"
server_pid=""
# The game's own keys (resources/config/services.json; the access key overridable by
# TESSALOOM_ACCESS_KEY, as the game reads it), so the server takes its announcements and events.
access_key="" apikey=""
read -r access_key apikey < <(python3 -c 'import json, sys
c = json.load(open(sys.argv[1]))
print(c.get("accessKey", ""), c.get("gameUris", {}).get("com.tessaloom.game", "").partition("apikey=")[2])' \
    resources/config/services.json 2>/dev/null) || true
access_key="${TESSALOOM_ACCESS_KEY:-$access_key}"
keys=()
[[ -n "$access_key" ]] && keys+=(--access-key "$access_key")
[[ -n "$apikey" ]] && keys+=(--apikey "com.tessaloom.game=$apikey")
if [[ -x build/server/tessaloom-server ]]; then
    build/server/tessaloom-server --host 127.0.0.1 --port 0 --data "$server_dir" "${keys[@]}" \
        >"$server_out" 2>>"$server_dir/server.log" &
    server_pid=$!
fi
stop_server() {
    if [[ -n "$server_pid" ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
}
trap stop_server EXIT

url=""
for _ in $(seq 1 100); do
    [[ -z "$server_pid" ]] && break
    line="$(head -n 1 "$server_out" 2>/dev/null || true)"
    if [[ "$line" == "listening on http://127.0.0.1:"* ]]; then
        url="${line#listening on }"
        break
    fi
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
done

status=0
if [[ -n "$url" ]]; then
    ./build/src/tessaloom --server "$url" "$@" || status=$?
else
    echo "play.sh: the ranking server did not start (see $server_dir/server.log); playing without it" >&2
    ./build/src/tessaloom "$@" || status=$?
fi
exit "$status"
