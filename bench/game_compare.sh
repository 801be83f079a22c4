#!/usr/bin/env bash
# The real game against the bare SDL floor of ../shared/bench-reference, in one run under one
# Xvfb: the floor's full frame (window and headless), the game headless dragging a shape over a
# settled board and clearing four lines (frame work times from the engine's frameStats), the
# game's unchanged screen in a window (CPU of a core, presents), its start in a window (first
# presented frame, board playable) and its peak memory. Prints one table with the goals.
#   bench/game_compare.sh [--reps N] [BUILD_DIR]
# BUILD_DIR holds src/tessaloom (a Release build); default build-game-rel. N runs of each
# (default 3), medians. TL_PIN=1 pins every program to two cores (taskset -c 0,1);
# TL_IDLE_SECONDS sets the unchanged-screen span (default 10).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
reps=3
build=""
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) reps="$2"; shift 2 ;;
    --reps=*) reps="${1#--reps=}"; shift ;;
    *) build="$1"; shift ;;
  esac
done
build="${build:-$root/build-game-rel}"
ref="${TL_BENCH_REFERENCE:-$root/../shared/bench-reference}"
[ -x "$build/src/tessaloom" ] || { echo "build $build/src/tessaloom first (a Release build)" >&2; exit 1; }
build="$(cd "$build" && pwd)"
game="$build/src/tessaloom"
floor="$build/bench/bench-sdl-floor"
probe="$build/bench/present_probe.so"
mkdir -p "$build/bench"
g++ -std=c++20 -O2 "$ref/sdl/bench.cpp" $(pkg-config --cflags --libs sdl2 SDL2_ttf) -o "$floor"
gcc -O2 -shared -fPIC "$root/bench/present_probe.c" -o "$probe" -ldl

measure="$(mktemp --suffix=.py)"
trap 'rm -f "$measure"' EXIT
cat >"$measure" <<'PY'
import glob, json, os, re, shutil, statistics, subprocess, sys, tempfile, time

game, floor, probe, scripts, reps, pin, idle_s = sys.argv[1:8]
reps, pin, idle_s = int(reps), pin == "1", float(idle_s)
pin_cmd = ["taskset", "-c", "0,1"] if pin else []
# The floor's cheapest configuration, as measured in the reference.
software = {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}

def floor_run(headless):
    env = dict(os.environ, **software)
    if headless:
        env["SDL_VIDEODRIVER"] = "offscreen"
    # Its first present is timed as the game's is: the probe's log, from just before the start.
    log = tempfile.mktemp(prefix="tl-floor-presents-")
    env.update(LD_PRELOAD=probe, TL_PRESENT_LOG=log)
    start = time.monotonic_ns()
    out = subprocess.run(pin_cmd + [floor, "active", "1000"], env=env, capture_output=True, text=True).stdout
    line = next(l for l in out.splitlines() if l.startswith("RESULT"))
    r = dict(p.split("=", 1) for p in line.split()[1:])
    try:
        with open(log) as f:
            r["outside_first_ms"] = (int(f.readline()) - start) / 1e6
        os.remove(log)
    except (OSError, ValueError):
        pass
    return r

def stat(pid):
    # Fields after the command name, which may hold spaces: state is [0], utime [11], stime [12].
    return open(f"/proc/{pid}/stat").read().rpartition(")")[2].split()

def cpu_ns(pid):
    # User and system time of the whole process (every thread), in clock ticks.
    f = stat(pid)
    return (int(f[11]) + int(f[12])) * 1e9 / os.sysconf("SC_CLK_TCK")

def wait_for(path, proc):
    # Never reaps the child: os.wait4 below takes its resource usage.
    while not os.path.exists(path):
        if stat(proc.pid)[0] == "Z":
            return False
        time.sleep(0.002)
    return True

def game_run(script, window, during=None, text=None):
    work = tempfile.mkdtemp(prefix="tl-game-bench-")
    path = os.path.join(work, os.path.basename(script))
    with open(path, "w") as f:
        f.write(text if text is not None else open(script).read())
    env = dict(os.environ, LD_PRELOAD=probe, TL_PRESENT_LOG=os.path.join(work, "presents.txt"))
    cmd = pin_cmd + [game, "--seed", "7", "--data", os.path.join(work, "data"), "--script", path]
    if not window:
        cmd.insert(len(pin_cmd) + 1, "--headless")
    start = time.monotonic_ns()  # before fork and exec: the process start as seen from outside
    proc = subprocess.Popen(cmd, cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    extra = during(proc, work) if during else {}
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = status
    presents = []
    try:
        presents = [int(l) for l in open(os.path.join(work, "presents.txt"))]
    except OSError:
        pass
    r = {"work": work, "start": start, "presents": presents, "rss_mb": usage.ru_maxrss / 1024,
         "exit": os.waitstatus_to_exitcode(status)}
    r.update(extra)
    if r["exit"] != 0:
        print(f"warning: {os.path.basename(script)} exited {r['exit']} (files in {work})", file=sys.stderr)
    return r

def dump(r, name):
    try:
        return json.load(open(os.path.join(r["work"], name)))
    except (OSError, ValueError):
        return {}

def idle_sample(proc, work):
    if not wait_for(os.path.join(work, "idle-start.json"), proc):
        return {}
    t1, c1 = time.monotonic_ns(), cpu_ns(proc.pid)
    if not wait_for(os.path.join(work, "idle.json"), proc):
        return {}
    t2, c2 = time.monotonic_ns(), cpu_ns(proc.pid)
    return {"idle_t": (t1, t2), "idle_cpu_pct": 100.0 * (c2 - c1) / (t2 - t1)}

def playable(d):
    popups = d.get("popups") or {}
    return (d.get("scene") == "Game" and (d.get("layout") or {}).get("shows") == "game"
            and not any(popups.values()) and any(d.get("trayUsable") or []))

idle_text = re.sub(r"^wait 10$", f"wait {idle_s:g}", open(os.path.join(scripts, "idle.script")).read(), flags=re.M)
rows = {}
def add(key, value):
    if value is not None:
        rows.setdefault(key, []).append(value)

for _ in range(reps):
    for where, headless in (("window", False), ("headless", True)):
        f = floor_run(headless)
        add(f"floor_{where}_cpu", float(f["loop_cpu_ms_per_frame"]))
        add(f"floor_{where}_median", float(f["frame_median_ms"]))
        add(f"floor_{where}_first", float(f["first_present_ms"]))
        add(f"floor_{where}_first_outside", f.get("outside_first_ms"))
    for name in ("drag", "clear"):
        r = game_run(os.path.join(scripts, f"{name}.script"), window=False)
        s = dump(r, f"{name}.json").get("frameStats") or {}
        for k in ("frames", "median", "p99", "max", "mean"):
            add(f"{name}_{k}", s.get(k))
        add(f"rss_headless_{name}", r["rss_mb"])
    r = game_run(os.path.join(scripts, "idle.script"), window=True, during=idle_sample, text=idle_text)
    if "idle_t" in r:
        t1, t2 = r["idle_t"]
        add("idle_cpu", r["idle_cpu_pct"])
        add("idle_presents", sum(1 for p in r["presents"] if t1 <= p <= t2))
        add("idle_steps", (dump(r, "idle.json").get("frameStats") or {}).get("frames"))
    add("rss_window", r["rss_mb"])
    r = game_run(os.path.join(scripts, "startup.script"), window=True)
    add("rss_window", r["rss_mb"])
    if r["presents"]:
        add("first_present", (r["presents"][0] - r["start"]) / 1e6)
    dumps = [dump(r, os.path.relpath(p, r["work"])) for p in sorted(glob.glob(os.path.join(r["work"], "start", "*.json")))]
    add("first_frame_engine", next(((d.get("frameStats") or {}).get("firstFrameMs") for d in dumps
                                    if (d.get("frameStats") or {}).get("firstFrameMs") is not None), None))
    add("playable", next(((d.get("frameStats") or {}).get("processMs") for d in dumps if playable(d)), None))
    shutil.rmtree(r["work"], ignore_errors=True)

def med(key):
    v = rows.get(key)
    return statistics.median(v) if v else None

def fmt(v, unit=""):
    return "–" if v is None else (f"{v:.2f}{unit}" if isinstance(v, float) else f"{v}{unit}")

fw, fh = med("floor_window_cpu"), med("floor_headless_cpu")
def ratio(v, base):
    return "–" if v is None or not base else f"{v / base:.2f}"

frame_cap = 16 if pin else 8
print(f"{reps} runs of each, medians{'; every program pinned with taskset -c 0,1' if pin else ''}")
print("| figure | value | ratio to the floor's full-frame CPU | goal |")
print("|---|---|---|---|")
print(f"| floor full frame, window: CPU per frame (frame median) | {fmt(fw, ' ms')} ({fmt(med('floor_window_median'), ' ms')}) | 1.00 | |")
print(f"| floor full frame, headless: CPU per frame (frame median) | {fmt(fh, ' ms')} ({fmt(med('floor_headless_median'), ' ms')}) | 1.00 | |")
for name, goal in (("drag", 0.4), ("clear", 0.6)):
    print(f"| {name}, headless: frame work median | {fmt(med(name + '_median'), ' ms')} | {ratio(med(name + '_median'), fh)} | ≤ {goal} × |")
    print(f"| {name}, headless: frame work mean | {fmt(med(name + '_mean'), ' ms')} | {ratio(med(name + '_mean'), fh)} | |")
    print(f"| {name}, headless: frame work p99 | {fmt(med(name + '_p99'), ' ms')} | {ratio(med(name + '_p99'), fh)} | |")
    print(f"| {name}, headless: frame work max (worst of the runs) | {fmt(max(rows.get(name + '_max') or [0.0]), ' ms')} | "
          f"{ratio(max(rows.get(name + '_max') or [0.0]), fh)} | ≤ {frame_cap} ms |")
    print(f"| {name}: frames timed | {fmt(med(name + '_frames'))} | | |")
print(f"| unchanged screen, window: CPU over {idle_s:g} s | {fmt(med('idle_cpu'), ' % of a core')} | | < 1 % |")
print(f"| unchanged screen, window: frames presented (steps run) | {fmt(med('idle_presents'))} ({fmt(med('idle_steps'))}) | | 0 |")
print(f"| first frame presented in a window, from process start (outside) | {fmt(med('first_present'), ' ms')} | | ≤ 100 ms |")
print(f"| first drawn frame, engine's firstFrameMs | {fmt(med('first_frame_engine'), ' ms')} | | ≤ 100 ms |")
print(f"| floor's first present, window, from process start (outside) | {fmt(med('floor_window_first_outside'), ' ms')} | | |")
print(f"| floor's first present, window (its own clock, from its main) | {fmt(med('floor_window_first'), ' ms')} | | |")
print(f"| board playable in a window, from process start (50 ms dumps) | {fmt(med('playable'), ' ms')} | | |")
print(f"| peak RSS, window | {fmt(max(rows.get('rss_window') or [0.0]), ' MB')} | | ≤ 40 MB |")
print(f"| peak RSS, headless | {fmt(max((rows.get('rss_headless_drag') or []) + (rows.get('rss_headless_clear') or []) or [0.0]), ' MB')} | | ≤ 40 MB |")
PY

xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$measure" "$game" "$floor" "$probe" "$root/bench/scripts" \
  "$reps" "${TL_PIN:-0}" "${TL_IDLE_SECONDS:-10}"
