#!/usr/bin/env bash
# Every speed figure the suite is held to, in one run, as a ratio ours/peer
# with its goal and whether it is met:
#   - Dastrel, one dataset 58 of 10 M values, against a page-cached read
#     (goal in MB/s) and its peak memory against the file plus the WAV file;
#   - the FFT through the FFTW binding against FFTW's r2c alone, 1024..65536
#     (bench/fft --paired: alternating batches, the fastest of each side);
#   - Morlap's equaliser against SoX `equalizer` x3, and its memory against
#     Morlap Read+Write of the same 10 minutes;
#   - Morlap's time stretch (preview engine) against SoX `tempo`, 10 min stereo;
#   - Morlap Read+Write of 1 minute against SoX;
#   - Quillet against mpg123 in processor time, 10 min at 128 kbit/s.
# The side-by-side scripts do the measuring (only the rows needed here), each
# in its own subfolder of one temporary folder where it makes its inputs once.
# Their full output goes to standard error as they run; the table comes last.
#   taskset -c 2-7 bench/peer_ratios.sh [build-dir]    (default: build/)
# Figures mean something only on a quiet machine: the load average is
# printed at the start and at the end.
set -euo pipefail
BENCH_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$(cd "${1:-$BENCH_DIR/../build}" && pwd)"
for f in bin/Morlap bin/Dastrel bin/Quillet bench/fft_bench; do
    [[ -x "$BUILD/$f" ]] || { echo "peer_ratios: $BUILD/$f is missing: build the plain tree first" >&2; exit 2; }
done
for tool in sox lame mpg123 python3 /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "peer_ratios: $tool is not installed" >&2; exit 2; }
done

OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
export LC_ALL=C # decimal points in what awk reads and prints
LOAD_START="$(cut -d' ' -f1-3 /proc/loadavg)"
STARTED=$(date +%s)

# step NAME COMMAND...: runs one measuring command, its output into
# $OUT/NAME.txt and onto standard error. A failing one leaves its rows
# without figures; the others still run.
step() {
    local name="$1"; shift
    echo "== $name" >&2
    "$@" 2>&1 | tee "$OUT/$name.txt" >&2 || echo "peer_ratios: $name failed (exit ${PIPESTATUS[0]})" >&2
}

step fft "$BUILD/bench/fft_bench" --paired
ROWS="Morlap Read+Write (I/O only)
Morlap FrequencyFilterLogarithmic
Morlap Dirac 1.25 1 0 0 (preview engine)" BENCH_WORK="$OUT/morlap_dsp" \
    step morlap_dsp "$BENCH_DIR/morlap_dsp/compare_sox.sh" "$BUILD/bin/Morlap"
ROWS="Morlap Read+Write 16-bit, 1 min" BENCH_WORK="$OUT/morlap" \
    step morlap "$BENCH_DIR/morlap/compare_sox.sh" "$BUILD/bin/Morlap"
BENCH_WORK="$OUT/converters" step converters "$BENCH_DIR/converters/compare.sh" "$BUILD"

# compared FILE LABEL FIELD: from the output of `compare` in FILE, the row
# whose first label is LABEL: its seconds (s), peak KiB (kib), or the ratio
# of the pair (ratio). Empty when the row is missing.
compared() {
    awk -v label="$2" -v field="$3" '
        index($0, label) == 1 && substr($0, length(label) + 1) ~ /^ +[0-9.]+ s / { row = NR; s = $(NF - 3); kib = $(NF - 1) }
        row && NR == row + 2 && $1 == "ratio" { r = $2; row = 0 }
        END { if (field == "s") print s; else if (field == "kib") print kib; else print r }' "$1"
}

row() { printf '%-52s %9s %15s  %-12s %s\n' "$@"; }
# judge VALUE OP LIMIT: "met", "missed" or "no figure".
judge() {
    [[ -n "$1" ]] || { echo "no figure"; return; }
    awk -v v="$1" -v op="$2" -v g="$3" 'BEGIN { ok = (op == "<=" ? v <= g : v >= g); print (ok ? "met" : "missed") }'
}
ratio_of() { [[ -n "$1" && -n "$2" ]] && awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b }'; }

# The FFT: the binding's time over r2c's at each length; the worst one counts.
fft_rows=$(awk '/relative to FFTW.s r2c/ { on = 1; next } on && $1 ~ /^[0-9]+$/ && $1 >= 1024 && $1 <= 65536 { print $1, $2 }' \
    "$OUT/fft.txt")
fft_worst=$(awk 'NR == 1 || $2 > w { w = $2 } END { if (NR) print w }' <<<"$fft_rows")
fft_all=$(awk '{ printf "%s%s", (NR > 1 ? " " : ""), $2 }' <<<"$fft_rows")

dsp="$OUT/morlap_dsp.txt"
eq_ratio=$(compared "$dsp" "Morlap FrequencyFilterLogarithmic" ratio)
eq_kib=$(compared "$dsp" "Morlap FrequencyFilterLogarithmic" kib)
rw10_kib=$(compared "$dsp" "Morlap Read+Write (I/O only)" kib)
tempo_ratio=$(compared "$dsp" "Morlap Dirac 1.25 1 0 0 (preview engine)" ratio)
rw1_ratio=$(compared "$OUT/morlap.txt" "Morlap Read+Write 16-bit, 1 min" ratio)

conv="$OUT/converters.txt"
quillet_ratio=$(sed -n 's/.*ratio Quillet\/mpg123: processor \([0-9.]*\)x.*/\1/p' "$conv")
quillet_same=$(sed -n 's/.*identical PCM: \([a-z]*\).*/\1/p' "$conv")
dastrel_line=$(grep '^Dastrel ' "$conv" || true)
dastrel_mbs=$(sed -n 's/.* s, \([0-9.]*\) MB\/s.*/\1/p' <<<"$dastrel_line")
dastrel_peak=$(sed -n 's/.*peak \([0-9.]*\) MiB.*/\1/p' <<<"$dastrel_line")
dastrel_budget=$(sed -n 's/.*(file + WAV \([0-9.]*\) MiB).*/\1/p' <<<"$dastrel_line")
dastrel_ratio=$(sed -n 's/.*ratio Dastrel\/page-cached read: wall \([0-9.]*\)x.*/\1/p' "$conv")

echo
echo "Ratios ours/peer (below 1: ours is faster or smaller); $(nproc) processors, $(($(date +%s) - STARTED)) s"
row "job" "ours/peer" "figure" "goal" "result"
row "Dastrel 10 M values (132 MB) / page-cached read" "${dastrel_ratio:-?}" "${dastrel_mbs:-?} MB/s" ">= 400 MB/s" \
    "$(judge "$dastrel_mbs" ">=" 400)"
row "  peak memory / (file + WAV)" "$(ratio_of "$dastrel_peak" "$dastrel_budget")" "${dastrel_peak:-?} MiB" "<= 1.00" \
    "$(judge "$(ratio_of "$dastrel_peak" "$dastrel_budget")" "<=" 1.0)"
row "FFT via FFTW binding / FFTW r2c, 1024..65536 (worst)" "${fft_worst:-?}" "" "<= 1.30" \
    "$(judge "$fft_worst" "<=" 1.3)"
row "  each size, 1024 to 65536" "" "" "" "${fft_all:-?}"
row "Morlap equaliser 10 min / SoX equalizer x3" "${eq_ratio:-?}" "" "<= 1.00" "$(judge "$eq_ratio" "<=" 1.0)"
row "  peak memory / Morlap Read+Write 10 min" "$(ratio_of "$eq_kib" "$rw10_kib")" "${eq_kib:-?} KiB" "<= 1.00" \
    "$(judge "$(ratio_of "$eq_kib" "$rw10_kib")" "<=" 1.0)"
row "Morlap time stretch 10 min stereo / SoX tempo" "${tempo_ratio:-?}" "" "<= 2.50" "$(judge "$tempo_ratio" "<=" 2.5)"
row "Morlap Read+Write 1 min / SoX" "${rw1_ratio:-?}" "" "<= 1.20" "$(judge "$rw1_ratio" "<=" 1.2)"
row "Quillet 10 min 128 kbit/s / mpg123, processor time" "${quillet_ratio:-?}" "PCM same: ${quillet_same:-?}" \
    "<= 1.05" "$(judge "$quillet_ratio" "<=" 1.05)"
echo "load average at start: $LOAD_START; at end: $(cut -d' ' -f1-3 /proc/loadavg)"
