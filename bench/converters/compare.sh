#!/usr/bin/env bash
# Side-by-side figures for the converters:
#  - Quillet vs `mpg123 -w` on a 10-minute 128 kb/s stereo MP3 made with lame
#    (the PCM must be identical);
#  - Dastrel converting a ~100 MB ASCII dataset-58 file.
# Usage: bench/converters/compare.sh [build-dir]
set -euo pipefail
BUILD="$(cd "${1:-$(dirname "$0")/../../build}" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

best_of() { # runs "$@" three times, prints the best wall time in seconds
  local best=""
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N)
    best=$(awk -v a="$t0" -v b="$t1" -v c="$best" 'BEGIN{d=b-a; if(c==""||d<c) print d; else print c}')
  done
  echo "$best"
}

sox -n -r 44100 -c 2 -b 16 long.wav synth 600 sine 220-880 sine 330 gain -6 2>/dev/null
lame --quiet -b 128 long.wav long.mp3
tq=$(best_of "$BUILD/bin/Quillet" long.mp3 quillet.wav)
tm=$(best_of mpg123 -q -w mpg123.wav long.mp3)
same=no
if cmp -s <(sox quillet.wav -t raw -) <(sox mpg123.wav -t raw -); then same=yes; fi
awk -v q="$tq" -v m="$tm" -v s="$same" \
  'BEGIN{printf "Quillet %.3f s, mpg123 -w %.3f s, ratio %.3f, identical PCM: %s\n", q, m, q/m, s}'

python3 - <<'PY'
import math
delim = "    -1" + " " * 74 + "\n"
n = 6 * 1_280_000
with open("big.uff", "w") as f:
    f.write(delim + "    58\n" + "ID\n" * 5)
    f.write("%5d%10d%5d%10d %-10s%10s%4d %-10s%10s%4d\n" % (1, 1, 0, 0, "R", "1", 3, "R", "2", 3))
    f.write("%10d%10d%10d%13.5E%13.5E%13.5E\n" % (2, n, 1, 0.0, 1.0 / 48000, 0.0))
    for r in range(4):
        f.write("%10d%5d%5d%5d %-20s %-20s\n" % ((17, 12, 0, 0)[r], 0, 0, 0, "Label", "Unit"))
    row = "".join("%13.5E" % (0.5 * math.sin(i * 0.01)) for i in range(6)) + "\n"
    f.write(row * (n // 6))
    f.write(delim)
PY
size=$(stat -c %s big.uff)
td=$(best_of "$BUILD/bin/Dastrel" big.uff out)
awk -v t="$td" -v s="$size" 'BEGIN{printf "Dastrel %.1f MB in %.3f s: %.1f MB/s\n", s/1e6, t, s/1e6/t}'
