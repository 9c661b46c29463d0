#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a while.
#   tools/fuzz.sh [seconds per target] [target ...]
# Default: 300 seconds, every target. A target is named without "fuzz_"
# (wav, uff, ...). Each run starts from the seeds in fuzz/corpus/<target> and
# keeps the inputs it finds new in <build>/corpus/<target>; an input that
# crashed is kept in <build>/crashes/<target>/, the run's log in
# <build>/logs/<target>.log. Prints executions and crashes per target; the
# exit status is 1 when any target crashed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KORVEX_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
JOBS="${KORVEX_JOBS:-$(nproc)}"
SECONDS_EACH="${1:-300}"
shift || true

if ! [[ "$SECONDS_EACH" =~ ^[0-9]+$ ]] || ((SECONDS_EACH == 0)); then
  echo "usage: $0 [seconds per target] [target ...]" >&2
  exit 2
fi

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$ROOT/fuzz" -B "$BUILD" "${generator[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target fuzzers

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in "$ROOT"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

# Leaks count as findings; a run ends at its first crash.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
failed=0
printf '%-18s %14s %8s\n' target executions crashes
for t in "${targets[@]}"; do
  program="$BUILD/bin/fuzz_$t"
  seeds="$ROOT/fuzz/corpus/$t"
  if [[ ! -x "$program" || ! -d "$seeds" ]]; then
    echo "no fuzz target $t (fuzz_$t and fuzz/corpus/$t)" >&2
    failed=1
    continue
  fi
  corpus="$BUILD/corpus/$t"
  crashes="$BUILD/crashes/$t"
  log="$BUILD/logs/$t.log"
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  status=0
  # The programs' own output is dropped (-close_fd_mask); libFuzzer's report
  # goes to the log.
  "$program" -max_total_time="$SECONDS_EACH" -timeout=60 -rss_limit_mb=2048 -close_fd_mask=3 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=0
  if ((status != 0)); then
    found=1
    failed=1
  fi
  printf '%-18s %14s %8s\n' "$t" "${runs:-?}" "$found"
  if ((status != 0)); then
    grep -E "ERROR|SUMMARY|Test unit written" "$log" | sed 's/^/    /' >&2 || true
  fi
done
exit "$failed"
