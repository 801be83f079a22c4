#!/usr/bin/env bash
# Runs the engine's benchmark frame beside the bare SDL floor of
# ../shared/bench-reference, in the same run, and prints medians and the ratio.
#   bench/render_compare.sh [BUILD_DIR] [REPS]
# BUILD_DIR holds bench/bench_render_scene (a Release build); default build-render-rel.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-render-rel}"
reps="${2:-5}"
ref="${TL_BENCH_REFERENCE:-$root/../shared/bench-reference}"
engine="$build/bench/bench_render_scene"
floor="$build/bench/bench-sdl-floor"
[ -x "$engine" ] || { echo "build $engine first" >&2; exit 1; }
[ "${TL_IN_XVFB:-}" = 1 ] || g++ -std=c++20 -O2 "$ref/sdl/bench.cpp" $(pkg-config --cflags --libs sdl2 SDL2_ttf) -o "$floor"

runs() {
  # The floor's cheapest configuration, as measured in the reference.
  local sw="SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0"
  for _ in $(seq "$reps"); do
    env $sw "$floor" active 1000 | sed 's/^/window /'
    "$engine" active 1000 | sed 's/^/window /'
    env $sw "$floor" idle 600 | sed 's/^/window /'
    "$engine" idle 600 | sed 's/^/window /'
    "$engine" idle_redraw 600 | sed 's/^/window /'
    env $sw "$floor" idle60 300 | sed 's/^/window /'
    env $sw "$floor" idle_dirty 300 | sed 's/^/window /'
    "$engine" idle60 300 | sed 's/^/window /'
    env $sw SDL_VIDEODRIVER=offscreen "$floor" active 1000 | sed 's/^/headless /'
    "$engine" active 1000 --headless | sed 's/^/headless /'
    "$engine" idle60 300 --headless | sed 's/^/headless /'
  done
}
if [ "${TL_IN_XVFB:-}" = 1 ]; then
  runs
  exit 0
fi
out="$(mktemp)"
TL_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$reps" >"$out"

python3 - "$out" <<'PY'
import sys, statistics, collections
rows = collections.defaultdict(list)
for line in open(sys.argv[1]):
    where, _, rest = line.partition(" RESULT ")
    kv = dict(p.split("=", 1) for p in rest.split())
    rows[(where, kv["impl"], kv["mode"])].append(kv)
def med(key, k):
    return statistics.median(float(r[k]) for r in rows[key])
print("| where | impl | mode | frame median ms | p95 ms | CPU ms/frame | CPU % of a core | presents | renderer |")
print("|---|---|---|---|---|---|---|---|---|")
for key in rows:
    r = rows[key][0]
    cpu, mean = med(key, "loop_cpu_ms_per_frame"), med(key, "frame_mean_ms")
    print(f"| {key[0]} | {key[1]} | {key[2]} | {med(key,'frame_median_ms'):.2f} | {med(key,'frame_p95_ms'):.2f} | "
          f"{cpu:.3f} | {100*cpu/mean if mean else 0:.1f} | {r.get('presents','')} | {r['renderer']} |")
for where in ("window", "headless"):
    e, f = (where, "engine", "active"), (where, "sdl", "active")
    if rows[e] and rows[f]:
        print(f"{where} active: frame ratio {med(e,'frame_median_ms')/med(f,'frame_median_ms'):.2f}, "
              f"CPU ratio {med(e,'loop_cpu_ms_per_frame')/med(f,'loop_cpu_ms_per_frame'):.2f}")
e, f = ("window", "engine", "idle_redraw"), ("window", "sdl", "idle")
if rows[e] and rows[f]:
    print(f"window unchanged-frame redraw: CPU ratio {med(e,'loop_cpu_ms_per_frame')/med(f,'loop_cpu_ms_per_frame'):.2f}")
PY
rm -f "$out"
