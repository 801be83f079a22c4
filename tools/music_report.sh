#!/usr/bin/env bash
# The music report: builds bench/music_report and prints, for every track, its title, length,
# render time, sample and true peak (dBFS), integrated loudness (LUFS) and a spectrum summary,
# then every effect's loudness and how far under the effects the music plays.
#
#   tools/music_report.sh [--build DIR] [--spectrograms DIR] [--runs N] [FILE.txt ...]
#
# --build DIR         the build folder (default: build; configured if missing)
# --spectrograms DIR  also writes DIR/<track>.wav and, with sox installed, DIR/<track>.png
#                     (0 to 6 kHz) to look at
# --runs N            renders each track N times and reports the least processor time
# FILE.txt            score drafts to measure instead of the shipped tracks
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
pictures=""
args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build="$2"; shift 2 ;;
        --spectrograms) pictures="$2"; shift 2 ;;
        --runs) args+=("$1" "$2"); shift 2 ;;
        *) args+=("$(realpath "$1")"); shift ;;
    esac
done
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j 6 --target music_report >/dev/null
if [ -n "$pictures" ]; then
    mkdir -p "$pictures"
    args=(--wav "$pictures" "${args[@]+"${args[@]}"}")
fi
TESSALOOM_RESOURCES="$PWD/resources" "$build/bench/music_report" "${args[@]+"${args[@]}"}"
if [ -n "$pictures" ] && command -v sox >/dev/null; then
    for wav in "$pictures"/*.wav; do
        name=$(basename "$wav" .wav)
        sox "$wav" -n remix 1,2 rate 12k spectrogram -x 1400 -y 300 -z 80 -t "$name" -o "$pictures/$name.png"
    done
    echo "spectrograms: $pictures/*.png"
fi
