#!/usr/bin/env bash
# Set-up, build and test entry point.
#   tools/korvex.sh run    install what is missing, build, start the analyser
#   tools/korvex.sh test   install what is missing, build, run every test
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KORVEX_BUILD_DIR:-$ROOT/build}"
ASAN_BUILD="${KORVEX_ASAN_BUILD_DIR:-$ROOT/build-asan}"
JOBS="${KORVEX_JOBS:-$(nproc)}"
CALLER_QPA="${QT_QPA_PLATFORM:-}"

PACKAGES=(cmake g++ ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libpulse-dev libfftw3-dev libfftw3-double3 libmpg123-dev libboost-dev librubberband-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  pulseaudio pulseaudio-utils xvfb xauth fonts-ipafont-gothic sox lame mpg123 locales clang-format desktop-file-utils)

log() { printf '== %s\n' "$*"; }

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return
  fi
  log "installing: ${missing[*]}"
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

generator() {
  if command -v ninja >/dev/null; then echo "-G Ninja"; fi
}

build() {
  local dir="$1"; shift
  # Qt tests and tools need no display while building or testing.
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
  # shellcheck disable=SC2046
  cmake -S "$ROOT" -B "$dir" $(generator) "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

run_tests() {
  local dir="$1"
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" --timeout 600
}

# Each Google Benchmark program once, briefly: it must start and finish.
# Figures come from full runs by hand, never from CI.
smoke_benchmarks() {
  local dir="$1/bench" b
  [[ -d "$dir" ]] || return 0
  for b in "$dir"/bench_* "$dir"/*_bench; do
    [[ -x "$b" && -f "$b" ]] || continue
    timeout 600 "$b" --benchmark_min_time=0.001 >/dev/null
  done
}

# The tree keeps one style: every C++ file must already be as .clang-format
# lays it out. Outside a git checkout there is nothing to compare with.
check_format() {
  local files
  if ! files=$(git -C "$ROOT" ls-files '*.cpp' '*.h' 2>/dev/null) || [[ -z "$files" ]]; then
    return 0
  fi
  (cd "$ROOT" && xargs -r clang-format --style=file --dry-run --Werror <<<"$files")
}

cmd="${1:-}"
case "$cmd" in
  run)
    install_missing
    log "building"
    build "$BUILD"
    shift
    # The build runs offscreen; the analyser gets the caller's platform.
    if [[ -n "$CALLER_QPA" ]]; then export QT_QPA_PLATFORM="$CALLER_QPA"; else unset QT_QPA_PLATFORM; fi
    if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
      log "no display: run it under a virtual one with  xvfb-run -a $BUILD/bin/Korvex"
      log "(or QT_QPA_PLATFORM=offscreen $0 run for a run that shows nothing)"
      exit 1
    fi
    exec "$BUILD/bin/Korvex" "$@"
    ;;
  test)
    install_missing
    log "checking the code style"
    check_format
    log "building"
    build "$BUILD"
    log "smoke run of the benchmarks"
    smoke_benchmarks "$BUILD"
    log "running the tests"
    run_tests "$BUILD"
    log "building the console parts with AddressSanitizer and UndefinedBehaviorSanitizer"
    build "$ASAN_BUILD" -DKORVEX_CONSOLE_ONLY=ON -DKORVEX_SANITIZE=ON -DKORVEX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    log "running the tests under the sanitizers"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests "$ASAN_BUILD"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
