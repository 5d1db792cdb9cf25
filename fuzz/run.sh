#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each one for FUZZ_SECONDS (default 30)
# on a copy of its seed corpus, several at a time. Prints executions, coverage and corpus per target; a crash,
# a sanitizer report or an oracle that disagrees fails the run and prints the input that did it.
#   fuzz/run.sh                      every target
#   FUZZ_SECONDS=600 fuzz/run.sh ini_fuzz
# FUZZ_JOBS (default: the number of cores) bounds the compile jobs and the targets running at once.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"
jobs_max="${FUZZ_JOBS:-$(nproc)}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"
cxx="$(command -v clang++-14 || command -v clang++ || true)"
if [ -z "$cxx" ]; then
  echo "fuzz/run.sh: clang++ is missing; scripts/setup-debian.sh installs it" >&2
  exit 1
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs_max"

targets=("$@")
# Every target has its seed corpus, named after it.
if [ ${#targets[@]} -eq 0 ]; then
  for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi

# What a target needs beyond the defaults: room for a whole INI file, or for a scenario or a texts file as deep
# as the seeds that once took the runner's and the checker's stack.
options() {
  case "$1" in
    ini_fuzz) echo "-max_len=8192" ;;
    scenario_fuzz) echo "-max_len=65536" ;;
    texts_fuzz) echo "-max_len=327680" ;;
    *) echo "" ;;
  esac
}

work="$build/runs"
rm -rf "$work"
mkdir -p "$work"
# The targets that write files (databases, projects, scenarios) do so in memory when the machine has it.
scratch="$(mktemp -d /dev/shm/pressidor-fuzz-XXXXXX 2>/dev/null || echo "$work/tmp")"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT

run_one() {
  local t="$1" dir="$work/$1"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  set +e
  TMPDIR="$scratch" "$build/$t" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/" $(options "$t") "$dir/corpus" "fuzz/corpus/$t" >"$dir/log" 2>&1
  echo $? >"$dir/rc"
}

for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do sleep 1; done
  run_one "$t" &
done
wait

failed=0
printf '%-20s %12s %8s %8s %10s\n' target executions cov ft corpus
for t in "${targets[@]}"; do
  dir="$work/$t"
  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$dir/log" | tail -n 1 || true)"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)"
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")"
  corp="$(sed -n 's/.* corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<<"$done_line")"
  printf '%-20s %12s %8s %8s %10s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}"
  if [ "$(cat "$dir/rc")" != 0 ]; then
    failed=1
    echo "---- $t failed; the end of its log:" >&2
    tail -n 60 "$dir/log" >&2
    for a in "$dir"/artifacts/*; do
      [ -e "$a" ] || continue
      echo "---- the input, $a ($(wc -c <"$a") bytes), as hex and text:" >&2
      # Cut short, od dies of SIGPIPE: that must not end the script before the other targets are reported.
      { od -A x -t x1z -v "$a" || true; } | head -n 200 >&2
    done
  fi
done
exit "$failed"
