#!/usr/bin/env bash
# Long run of the analyser's main window: live sound from the virtual device
# on the live tab with a recording running, for the given seconds (default
# 1800), on the plain (unsanitized) build. The test itself fails on phase
# breaks of the sine (lost periods); this script prints its figures and
# compares them with their goals: seconds recorded behind the clock, resident
# memory grown besides the recording, the longest gap between ticks with data
# and the longest event pump. Exit status 0 when the test passed and every
# goal held. Run it on a quiet machine: the figures are of this machine.
#   tools/soak.sh [seconds] [--xvfb]
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KORVEX_BUILD_DIR:-$ROOT/build}"
JOBS="${KORVEX_JOBS:-2}"
SECONDS_WANTED=1800
XVFB=0
for arg in "$@"; do
  case "$arg" in
    --xvfb) XVFB=1 ;;
    ''|*[!0-9]*) echo "usage: $0 [seconds] [--xvfb]" >&2; exit 2 ;;
    *) SECONDS_WANTED="$arg" ;;
  esac
done

# name, the highest value that meets the goal, what it guards.
GOALS=(
  "recorded_behind_clock_s 1.0 the recording keeps up with the device (at most the ticks not yet taken behind)"
  "memory_growth_mib 16 resident memory besides the recording stays flat after the first minute"
  "tick_gap_max_ms 2000 the capture buffer holds two seconds: a longer gap loses sound"
  "event_pump_max_ms 1500 a tick this long stops capture"
)

# The test command leaves the tests out of this tree; the soak needs its test program.
QT_QPA_PLATFORM=offscreen cmake -S "$ROOT" -B "$BUILD" -G Ninja -DKORVEX_BUILD_TESTS=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target reliability_soak_tests

export KORVEX_SOAK_SECONDS="$SECONDS_WANTED"
run=("$BUILD/tests/reliability_soak_tests" --gtest_filter='Soak.*')
if ((XVFB)); then
  command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 1; }
  export QT_QPA_PLATFORM=xcb
  run=(xvfb-run -a "${run[@]}")
else
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi

out="$(mktemp)"
trap 'rm -f "$out"' EXIT
status=0
"${run[@]}" | tee "$out" || status=$?

echo
printf '%-26s %12s %10s  %s\n' figure value goal result
for goal in "${GOALS[@]}"; do
  read -r name limit why <<<"$goal"
  value=$(awk -v n="$name" '$1 == "soak-figure" && $2 == n { v = $3 } END { print v }' "$out")
  if [[ -z "$value" ]]; then
    printf '%-26s %12s %10s  %s\n' "$name" - "$limit" "missing"
    status=1
    continue
  fi
  # awk in the "C" locale reads the point the test prints.
  if LC_ALL=C awk -v v="$value" -v l="$limit" 'BEGIN { a = v < 0 ? -v : v; exit !(a <= l) }'; then
    printf '%-26s %12s %10s  %s\n' "$name" "$value" "$limit" "met"
  else
    printf '%-26s %12s %10s  %s\n' "$name" "$value" "$limit" "MISSED: $why"
    status=1
  fi
done
exit "$status"
