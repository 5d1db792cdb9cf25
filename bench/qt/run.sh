#!/bin/bash
# The page's figures beside their floors in the three settings they are given for, on an Xvfb of its own:
# all cores; pinned to two cores; pinned to the same two with a busy loop on each (every core it may use busy).
#
#   bench/qt/run.sh [BUILD_DIR] [OUT_DIR]      (defaults: build, bench-qt-results)
#
# CORES (default the last two) picks the two cores; PRESSIDOR_IDLE_SECONDS the idle row's length (60 here).
# Needs Xvfb and stress-ng (Debian: xvfb, stress-ng). Runs by hand, not in CI.
set -euo pipefail
build=${1:-build}
out=${2:-bench-qt-results}
bench="$build/bench/qt/qt_bench"
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 1; }
command -v Xvfb >/dev/null && command -v stress-ng >/dev/null || { echo "needs Xvfb and stress-ng" >&2; exit 1; }
n=$(nproc)
cores=${CORES:-$((n - 2)),$((n - 1))}
export PRESSIDOR_IDLE_SECONDS=${PRESSIDOR_IDLE_SECONDS:-60}
mkdir -p "$out"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
busy=
cleanup() {
  [ -n "$busy" ] && kill "$busy" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1

run() {  # NAME PREFIX...
  local name=$1
  shift
  echo "== $name" >&2
  QT_QPA_PLATFORM=offscreen "$@" "$bench" --benchmark_filter='BM_Tick|BM_PageChange|BM_StartUp' \
    --benchmark_min_time=2 --benchmark_out="$out/$name-offscreen.json" --benchmark_out_format=json
  DISPLAY=$display QT_QPA_PLATFORM=xcb "$@" "$bench" --benchmark_filter='BM_Tick|BM_FirstFrameOnX|BM_IdleOnX' \
    --benchmark_min_time=2 --benchmark_out="$out/$name-x.json" --benchmark_out_format=json
}

run all-cores env
run two-cores taskset -c "$cores"
stress-ng --quiet --cpu 2 --taskset "$cores" &
busy=$!
run two-busy-cores taskset -c "$cores"
