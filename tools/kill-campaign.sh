#!/usr/bin/env bash
# A long kill campaign: KILLS SIGKILLs at random moments of scripted play, spread over WORKERS
# parallel players, each restart checked against the last move its run had shown.
#   bash tools/kill-campaign.sh [KILLS] [WORKERS]      (defaults: 1000 kills, one worker per core)
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-1000}
workers=${2:-$(nproc)}
bash tools/setup.sh
cmake -S . -B build-kill -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTL_BUILD_BENCH=OFF >/dev/null
cmake --build build-kill -j "$(nproc)" --target tessaloom test_e2e
per=$(((kills + workers - 1) / workers))
log=$(mktemp -d)
echo "kill campaign: $workers workers x $per kills"
pids=()
for w in $(seq 1 "$workers"); do
  TL_KILLS=$per TL_KILL_SEED=$((RANDOM * 32768 + RANDOM + w)) \
    ./build-kill/tests/test_e2e --gtest_filter='KillCampaign.*' >"$log/$w.log" 2>&1 &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
grep -h "^kill campaign (seed" "$log"/*.log || true
grep -h "shown score" "$log"/*.log || true
awk '/^kill campaign \(seed/ { k += $5; c += $7; l += $10; g += $13 }
     END { printf "total: %d kills, %d restarts checked, %d moves lost, %d games over\n", k, c, l, g }' "$log"/*.log
rm -rf "$log"
exit $status
