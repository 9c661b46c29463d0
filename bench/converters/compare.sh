#!/usr/bin/env bash
# Side-by-side figures for the converters, each a ratio against its peer:
#  - Quillet vs `mpg123 -w` on a 10-minute 128 kb/s stereo MP3 made with lame
#    (the PCM must be identical): processor time (user + system) and wall time;
#  - Dastrel converting one dataset 58 of 10 M values (about 132 MB of text)
#    vs a page-cached read of the same file (`cat`), with its peak memory
#    against the file size plus the WAV file it writes.
# The two sides of a row run in turn, PAIRS times (default 5), so that both
# meet the same load; a ratio is the median of the pairs' ratios. Below 1 the
# converter is faster. Pin it to spare processors, e.g.
#   taskset -c 2-7 bench/converters/compare.sh [build-dir]
set -euo pipefail
BUILD="$(cd "${1:-$(dirname "$0")/../../build}" && pwd)"
PAIRS="${PAIRS:-5}"
# shellcheck source=bench/measure.sh
source "$(dirname "${BASH_SOURCE[0]}")/../measure.sh"
enter_work_folder

# run OUT COMMAND...: one run; appends "wall user+system peak-KiB" to OUT.
# The wall clock is read in nanoseconds: a cached read takes hundredths.
run() {
    local out="$1"; shift
    local t0 t1
    t0=$(date +%s%N)
    # Dastrel's exit code counts the files it wrote: not a failure.
    /usr/bin/time -o time.txt -f "%U %S %M" "$@" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    # A non-zero exit adds a line of its own before the figures.
    tail -1 time.txt | awk -v ns=$((t1 - t0)) '{ printf "%.4f %.3f %s\n", ns / 1e9, $1 + $2, $3 }' >>"$out"
}

# pairs A B -- COMMAND_A... -- COMMAND_B...: PAIRS runs of each, in turn.
pairs() {
    local a="$1" b="$2"; shift 3
    local ca=() cb=()
    while [[ "$1" != "--" ]]; do ca+=("$1"); shift; done
    shift
    cb=("$@")
    : >"$a"; : >"$b"
    for ((i = 0; i < PAIRS; ++i)); do
        run "$a" "${ca[@]}"
        run "$b" "${cb[@]}"
    done
}

# median FILE COLUMN
median() { sort -g -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'; }
# ratio A B COLUMN: median of the per-pair ratios A/B.
ratio() {
    paste -d' ' "$1" "$2" | awk -v c="$3" '{ n = split($0, f, " "); h = n / 2; print (f[h + c] > 0 ? f[c] / f[h + c] : 0) }' |
        sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] }'
}
load() { cut -d' ' -f1 /proc/loadavg; }

if [[ ! -s long.mp3 ]]; then
    sox -n -r 44100 -c 2 -b 16 long.wav synth 600 sine 220-880 sine 330 gain -6 2>/dev/null
    lame --quiet -b 128 long.wav long.mp3
fi
pairs q.txt m.txt -- "$BUILD/bin/Quillet" long.mp3 quillet.wav -- mpg123 -q -w mpg123.wav long.mp3
same=no
if cmp -s <(sox quillet.wav -t raw -) <(sox mpg123.wav -t raw -); then same=yes; fi
printf 'Quillet 10 min 128 kb/s: %s s wall, %s s processor; mpg123 -w: %s s wall, %s s processor\n' \
    "$(median q.txt 1)" "$(median q.txt 2)" "$(median m.txt 1)" "$(median m.txt 2)"
printf '  ratio Quillet/mpg123: processor %sx, wall %sx; identical PCM: %s (load %s)\n' \
    "$(ratio q.txt m.txt 2)" "$(ratio q.txt m.txt 1)" "$same" "$(load)"
rm -f long.wav quillet.wav mpg123.wav

[[ -s big.uff ]] || python3 - <<'PY'
import math
delim = "    -1" + " " * 74 + "\n"
n = 10_000_002  # whole lines of 6
with open("big.uff", "w") as f:
    f.write(delim + "    58\n" + "ID\n" * 5)
    f.write("%5d%10d%5d%10d %-10s%10s%4d %-10s%10s%4d\n" % (1, 1, 0, 0, "R", "1", 3, "R", "2", 3))
    f.write("%10d%10d%10d%13.5E%13.5E%13.5E\n" % (2, n, 1, 0.0, 1.0 / 48000, 0.0))
    for r in range(4):
        f.write("%10d%5d%5d%5d %-20s %-20s\n" % ((17, 12, 0, 0)[r], 0, 0, 0, "Label", "Unit"))
    rows = "".join("".join("%13.5E" % (0.5 * math.sin((j * 6 + i) * 0.01)) for i in range(6)) + "\n"
                   for j in range(1000))
    lines = n // 6
    f.write(rows * (lines // 1000))
    f.write(rows[: (lines % 1000) * 79])
    f.write(delim)
PY
size=$(stat -c %s big.uff)
cat big.uff >/dev/null
pairs d.txt c.txt -- "$BUILD/bin/Dastrel" big.uff out -- cat big.uff
wav=$(stat -c %s out_0.wav)
td=$(median d.txt 1)
printf 'Dastrel %.1f MB: %s s, %.0f MB/s, peak %.0f MiB (file + WAV %.0f MiB); cat: %s s\n' \
    "$(awk -v s="$size" 'BEGIN { print s / 1e6 }')" "$td" "$(awk -v s="$size" -v t="$td" 'BEGIN { print (t > 0 ? s / 1e6 / t : 0) }')" \
    "$(sort -g -k3 d.txt | tail -1 | awk '{ print $3 / 1024 }')" "$(awk -v s="$size" -v w="$wav" 'BEGIN { print (s + w) / 1048576 }')" \
    "$(median c.txt 1)"
printf '  ratio Dastrel/page-cached read: wall %sx (load %s)\n' "$(ratio d.txt c.txt 1)" "$(load)"
