#!/usr/bin/env bash
# Long run of the analyser's main window: live sound from the virtual device
# on the live tab with a recording running, for the given seconds (default
# 1800). Prints the figures: seconds recorded against the clock, phase breaks
# of the sine (lost periods), resident memory besides the recording, tick
# gaps and the longest event pump. Exit status 0 when all held.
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

# The test command leaves the tests out of this tree; the soak needs its test program.
QT_QPA_PLATFORM=offscreen cmake -S "$ROOT" -B "$BUILD" -G Ninja -DKORVEX_BUILD_TESTS=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target reliability_soak_tests

export KORVEX_SOAK_SECONDS="$SECONDS_WANTED"
run=("$BUILD/tests/reliability_soak_tests" --gtest_filter='Soak.*')
if ((XVFB)); then
  command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 1; }
  export QT_QPA_PLATFORM=xcb
  exec xvfb-run -a "${run[@]}"
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec "${run[@]}"
