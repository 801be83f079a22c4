#!/usr/bin/env bash
# The whole test suite: installs what is missing, checks the formatting, builds with warnings as
# errors and runs the tests twice: a gcc build, and a clang build under AddressSanitizer +
# UndefinedBehaviorSanitizer, so both compilers see every file.
# TL_TEST_BUILD names the build folders (default build-test and build-test-san); TL_JOBS caps
# the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=${TL_JOBS:-$(nproc)}
build=${TL_TEST_BUILD:-build-test}

echo "== formatting"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' listed < <(git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
    'bench/*.cpp' 'bench/*.h' 'server/*.cpp' 'server/*.h')
else
  mapfile -d '' listed < <(find src tests bench server \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
files=()
for f in "${listed[@]}"; do if [ -f "$f" ]; then files+=("$f"); fi; done
# Batches of files per clang-format; a file it would change is named in its diagnostics.
status=0
out=$(printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P "$jobs" clang-format --dry-run --Werror 2>&1) || status=$?
unformatted=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$out" | sort -u)
if [ -n "$unformatted" ]; then
  echo "Not formatted (run clang-format -i on them):"
  echo "$unformatted"
  exit 1
elif [ "$status" -ne 0 ]; then
  echo "$out"
  exit 1
fi

run_suite() {
  local dir=$1 type=$2 cxx=$3
  echo "== $type build in $dir ($cxx)"
  # A folder configured with another compiler starts over.
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$cxx" "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_CXX_COMPILER="$cxx" -DTL_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $type tests"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

run_suite "$build" RelWithDebInfo "$(command -v g++)"
# Leaks of the system's libraries that are not ours are listed in tools/lsan.supp.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
  run_suite "$build-san" Sanitize "$(command -v clang++)"
