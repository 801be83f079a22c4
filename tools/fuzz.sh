#!/usr/bin/env bash
# A fuzz campaign longer than the tests' bounded runs: builds the fuzz targets (tests/fuzz)
# with clang under AddressSanitizer + UndefinedBehaviorSanitizer, runs each for SECONDS
# (default 300) from its kept corpus, and keeps what it finds in a scratch folder; the kept
# corpus is only read. At the end it names every crash and says how to merge the new inputs
# into the kept corpus.
#
#   bash tools/fuzz.sh [SECONDS]
#
# TL_FUZZ_BUILD names the build folder (default build-fuzz), TL_FUZZ_WORK the scratch folder
# (default $TL_FUZZ_BUILD/campaign), TL_FUZZ_TARGETS the targets to run (default all, e.g.
# "date_text progress_xml"), TL_JOBS how many run at once (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash tools/fuzz.sh [SECONDS]" >&2
  exit 2
fi
bash tools/setup.sh
build=${TL_FUZZ_BUILD:-build-fuzz}
work=${TL_FUZZ_WORK:-$build/campaign}
jobs=${TL_JOBS:-$(nproc)}
if [ -n "${TL_FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$TL_FUZZ_TARGETS"
else
  targets=()
  for f in tests/fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

echo "== building ${targets[*]} in $build"
cxx=$(command -v clang++)
if [ -f "$build/CMakeCache.txt" ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$cxx" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_COMPILER="$cxx" -DTL_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

mkdir -p "$work/artifacts"
run() {
  local t=$1 args
  # The options the target's test uses (dictionary, limits), written by tests/fuzz/CMakeLists.txt.
  mapfile -t args <"$build/tests/fuzz/fuzz_$t.args"
  mkdir -p "$work/$t"
  if "$build/tests/fuzz/fuzz_$t" "${args[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/$t-" "$work/$t" "tests/fuzz/corpus/$t" >"$work/$t.log" 2>&1; then
    echo ok >"$work/$t.status"
  else
    echo failed >"$work/$t.status"
  fi
}

echo "== fuzzing each target for $seconds s, $jobs at once (logs in $work)"
for t in "${targets[@]}"; do
  rm -f "$work/$t.status"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run "$t" &
done
wait
failed=()
for t in "${targets[@]}"; do
  if [ "$(cat "$work/$t.status" 2>/dev/null)" != ok ]; then failed+=("$t"); fi
done

echo "== results"
for t in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log")
  found=$(find "$work/$t" -type f | wc -l)
  printf '%-14s %10s runs, %5s inputs in %s\n' "$t" "${runs:-?}" "$found" "$work/$t"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Found problems in: ${failed[*]}. The input and the report are in:"
  for t in "${failed[@]}"; do
    ls "$work/artifacts/$t-"* 2>/dev/null || true
    echo "  $work/$t.log"
  done
  echo "Run one input again with: $build/tests/fuzz/fuzz_TARGET FILE"
fi
echo
echo "To keep the new inputs that add coverage, merge them into the kept corpus (only the"
echo "inputs that reach something the corpus does not are copied), then look at them and commit:"
for t in "${targets[@]}"; do
  echo "  $build/tests/fuzz/fuzz_$t -merge=1 tests/fuzz/corpus/$t $work/$t"
done
[ ${#failed[@]} -eq 0 ]
