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
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libpulse-dev libfftw3-dev libfftw3-double3 libmpg123-dev libboost-dev librubberband-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  pulseaudio pulseaudio-utils xvfb xauth fonts-ipafont-gothic sox lame mpg123 locales clang-format desktop-file-utils
  clang libclang-rt-14-dev xdotool xclip x11-apps x11-utils openbox netpbm
  qt6-translations-l10n)

# Each line tells the seconds since the start: the phases' times in CI logs.
log() { printf '== [%ss] %s\n' "$SECONDS" "$*"; }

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

# build DIR [TARGET] [CMAKE OPTIONS...]: TARGET "all" builds everything.
build() {
  local dir="$1" target="$2"; shift 2
  # Qt tests and tools need no display while building or testing.
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
  # shellcheck disable=SC2046
  cmake -S "$ROOT" -B "$dir" $(generator) "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS" --target "$target"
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

# Tonvista's folders, top level first: a file includes only its own level or lower ones, so no part depends on its users.
TONVISTA_LEVELS=(
  "main.cpp"
  "Startup"
  "MainWindow/Frame MainWindow/LiveSound MainWindow/Graphs MainWindow/Bars"
  "Tools"
  "ChildTools Options"
  "Settings Analysis res"
)

# Fails when a file under Tonvista/ includes one of a folder above its own,
# or lies in a folder the order does not name. Quoted includes count when
# they name a file of the checkout, from the root, from Tonvista/ or from the
# including file's folder.
check_include_order() {
  local files
  if ! files=$(git -C "$ROOT" ls-files 'Tonvista/*.cpp' 'Tonvista/*.h' 2>/dev/null) || [[ -z "$files" ]]; then
    return 0
  fi
  { git -C "$ROOT" grep --no-color -H -e '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -- 'Tonvista/*.cpp' 'Tonvista/*.h' || true; } |
    awk -v levels="$(printf '%s\n' "${TONVISTA_LEVELS[@]}")" -v files="$files" '
      function level(path,    rel, e, best, bestLen) {
        rel = substr(path, length("Tonvista/") + 1)
        best = -1; bestLen = 0
        for (e in rank)
          if ((rel == e || index(rel, e "/") == 1) && length(e) > bestLen) { best = rank[e]; bestLen = length(e) }
        return best
      }
      function resolve(from, name,    dir) {
        dir = from; sub(/\/[^\/]*$/, "", dir)
        if (name in known) return name
        if (("Tonvista/" name) in known) return "Tonvista/" name
        if ((dir "/" name) in known) return dir "/" name
        return ""
      }
      function placed(path) {
        if (level(path) >= 0) return 1
        if (!(path in told)) { print path ": its folder has no place in TONVISTA_LEVELS of tools/korvex.sh"; told[path] = 1 }
        bad = 1
        return 0
      }
      BEGIN {
        n = split(levels, lines, "\n")
        for (i = 1; i <= n; i++) { m = split(lines[i], names, " "); for (j = 1; j <= m; j++) rank[names[j]] = i }
        n = split(files, list, "\n")
        for (i = 1; i <= n; i++) known[list[i]] = 1
      }
      {
        file = substr($0, 1, index($0, ":") - 1)
        split($0, parts, "\"")
        target = resolve(file, parts[2])
        if (target == "" || !placed(file) || !placed(target)) next
        if (level(target) < level(file)) { print file ": includes " target ", which stands above it"; bad = 1 }
      }
      END { exit bad }'
}

# Only platform/ talks to Qt and to the system: everywhere else (tests,
# benchmarks and fuzz targets aside) no file includes a Qt header or one of
# the POSIX headers below. Every offending include line is listed.
check_layer_includes() {
  local files found
  if ! files=$(git -C "$ROOT" ls-files '*.cpp' '*.h' 2>/dev/null) || [[ -z "$files" ]]; then
    return 0
  fi
  files=$(grep -vE '^(platform|tests|bench|fuzz)/' <<<"$files" || true)
  local qt='<(Q[A-Za-z0-9_]*(/[^>]*)?|q[a-z0-9_]*\.h)>'
  local posix='[<"](unistd\.h|fcntl\.h|dlfcn\.h|signal\.h|csignal|sys/[^>"]*|pthread\.h)[>"]'
  found=$(cd "$ROOT" && xargs -r grep -sHnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*($qt|$posix)" <<<"$files" || true)
  if [[ -n "$found" ]]; then
    echo "Only platform/ may include Qt or system headers; these files do:" >&2
    echo "$found" >&2
    return 1
  fi
}

# tell_own_daemon DIR WHAT: which daemon of the user's own serves, and how to end it.
tell_own_daemon() {
  log "no sound server answered: $2 ($PULSE_SERVER)"
  log "its null output korvex_null plays nowhere; capture its monitor korvex_null.monitor"
  log "(it keeps running; end it with: PULSE_RUNTIME_PATH=$1 pulseaudio --kill)"
}

# The analyser needs a PulseAudio-compatible sound server (PipeWire's serves
# too). When none answers, a daemon of this user's own is started with a
# null output: what plays there can be captured from its monitor.
ensure_sound_server() {
  if ! command -v pactl >/dev/null; then
    log "pactl is missing: cannot tell whether a sound server runs"
    return
  fi
  if pactl info >/dev/null 2>&1; then
    return
  fi
  if ! command -v pulseaudio >/dev/null; then
    log "no sound server answers and pulseaudio is not installed: the analyser will have no device"
    return
  fi
  if [[ -z "${XDG_RUNTIME_DIR:-}" || ! -w "${XDG_RUNTIME_DIR}" ]]; then
    export XDG_RUNTIME_DIR="${TMPDIR:-/tmp}/korvex-runtime-$(id -u)"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 0700 "$XDG_RUNTIME_DIR"
  fi
  local dir="$XDG_RUNTIME_DIR/korvex-pulse"
  mkdir -p "$dir"
  chmod 0700 "$dir"
  export PULSE_RUNTIME_PATH="$dir"
  export PULSE_STATE_PATH="$dir/state"
  export PULSE_SERVER="unix:$dir/native"
  if pactl info >/dev/null 2>&1; then
    tell_own_daemon "$dir" "using the PulseAudio daemon of your own that an earlier run started"
    return
  fi
  # The user's own daemon configuration is not read (-n): only these modules.
  pulseaudio -n --daemonize=yes --exit-idle-time=-1 --system=false --use-pid-file=yes \
    --log-target="file:$dir/log" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
    -L "module-null-sink sink_name=korvex_null sink_properties=device.description=Korvex-null rate=48000 channels=2" \
    -L "module-always-sink" >/dev/null 2>&1 || true
  local i
  for i in $(seq 50); do
    if pactl info >/dev/null 2>&1; then
      pactl set-default-sink korvex_null >/dev/null 2>&1 || true
      pactl set-default-source korvex_null.monitor >/dev/null 2>&1 || true
      tell_own_daemon "$dir" "started a PulseAudio daemon of your own"
      return
    fi
    sleep 0.1
  done
  log "no sound server answered and PulseAudio could not be started (see $dir/log): the analyser will have no device"
}

cmd="${1:-}"
case "$cmd" in
  run)
    shift
    # Installed first, so that the xvfb-run advised below is there to run.
    install_missing
    # Said before anything is built: without a display there is nothing to show.
    if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "$CALLER_QPA" ]]; then
      log "no display (\$DISPLAY and \$WAYLAND_DISPLAY are empty): run it under a virtual one with"
      log "  xvfb-run -a bash $0 run"
      log "(or QT_QPA_PLATFORM=offscreen bash $0 run for a run that shows nothing)"
      exit 1
    fi
    # Only the programs: the plain tree is configured as the test command
    # configures it, so neither command makes the other rebuild.
    log "building the programs with $JOBS jobs (KORVEX_JOBS sets the number)"
    build "$BUILD" programs -DKORVEX_BUILD_TESTS=OFF
    # The build runs offscreen; the analyser gets the caller's platform.
    if [[ -n "$CALLER_QPA" ]]; then export QT_QPA_PLATFORM="$CALLER_QPA"; else unset QT_QPA_PLATFORM; fi
    ensure_sound_server
    exec "$BUILD/bin/Korvex" "$@"
    ;;
  test)
    install_missing
    log "checking the code style"
    check_format
    check_include_order
    check_layer_includes
    # The tests are built once, in the sanitizer tree, and every one runs
    # there: building them twice would cost CI half its time on two cores.
    # The plain tree holds the programs the run command starts and the
    # benchmarks.
    log "building the programs and benchmarks"
    build "$BUILD" all -DKORVEX_BUILD_TESTS=OFF
    log "smoke run of the benchmarks"
    smoke_benchmarks "$BUILD"
    log "building everything, tests included, with AddressSanitizer and UndefinedBehaviorSanitizer"
    build "$ASAN_BUILD" all -DKORVEX_CONSOLE_ONLY=OFF -DKORVEX_SANITIZE=ON -DKORVEX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    log "running every test under the sanitizers"
    # The sanitizers' options (leaks count, suppressions in tools/lsan.supp)
    # are the tests' own environment in that tree, so a plain ctest there
    # answers the same.
    run_tests "$ASAN_BUILD"
    # Every fuzz target briefly, from its seeds: a guard against regressions
    # of the readers; long runs are tools/fuzz.sh.
    log "building the fuzz targets and running each for ${KORVEX_FUZZ_SECONDS:-10} seconds"
    bash "$ROOT/tools/fuzz.sh" "${KORVEX_FUZZ_SECONDS:-10}"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
