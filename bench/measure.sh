# Shared by the side-by-side scripts: sourced, not run.
# Two variables let bench/peer_ratios.sh run a script for some of its rows on
# inputs made once: BENCH_WORK, a folder the caller keeps, in which inputs
# already there are reused (see enter_work_folder and make_input); ROWS,
# exact first labels of `compare`, one per line, the only rows then run.

# enter_work_folder: changes into $BENCH_WORK when given, else into a new
# temporary folder removed at exit.
enter_work_folder() {
    if [[ -n "${BENCH_WORK:-}" ]]; then
        mkdir -p "$BENCH_WORK"
        cd "$BENCH_WORK" || exit 2
    else
        WORK="$(mktemp -d)"
        trap 'rm -rf "$WORK"' EXIT
        cd "$WORK" || exit 2
    fi
}

# make_input FILE COMMAND...: runs the command that makes FILE unless FILE is
# already there and not empty.
make_input() {
    local file="$1"; shift
    [[ -s "$file" ]] || "$@"
}

# row_wanted LABEL: true when ROWS is unset or lists LABEL.
row_wanted() {
    [[ -z "${ROWS:-}" ]] && return 0
    grep -qxF -- "$1" <<<"$ROWS"
}

# timed COMMAND...: runs the command once and prints its wall seconds (to
# 0.1 ms: /usr/bin/time's %e counts hundredths, too coarse for jobs of a few
# hundredths) and its peak resident memory in KiB.
timed() {
    local t0 t1
    t0=$(date +%s%N)
    /usr/bin/time -o time.txt -f "%M" "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    awk -v d="$((t1 - t0))" -v m="$(tail -1 time.txt)" 'BEGIN { printf "%.4f %s\n", d / 1e9, m }'
}

# measure LABEL COMMAND...: runs the command three times and prints the best
# wall time in seconds with that run's peak resident memory in KiB.
measure() {
    local label="$1"; shift
    local best="" out
    for _ in 1 2 3; do
        out=$(timed "$@")
        if [[ -z "$best" ]] || awk -v a="${out%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
            best="$out"
        fi
    done
    printf '%-44s %8s s %10s KiB\n' "$label" $best
}

# compare LABEL_A LABEL_B -- COMMAND_A... -- COMMAND_B...: runs A and B in
# turn, five pairs (PAIRS overrides), so that both meet the same load, and
# prints the median wall seconds and peak resident KiB of each, then the
# ratio A/B of the medians. The load average at the end tells how busy the
# machine was.
compare() {
    local labelA="$1" labelB="$2"; shift 2
    row_wanted "$labelA" || return 0
    [[ "$1" == "--" ]] || { echo "compare: -- expected" >&2; return 2; }
    shift
    local a=() b=()
    while [[ $# -gt 0 && "$1" != "--" ]]; do a+=("$1"); shift; done
    [[ $# -gt 0 ]] || { echo "compare: second -- expected" >&2; return 2; }
    shift
    b=("$@")
    local pairs="${PAIRS:-5}" timesA=() timesB=() memA=() memB=()
    for ((i = 0; i < pairs; ++i)); do
        read -r t m < <(timed "${a[@]}"); timesA+=("$t"); memA+=("$m")
        read -r t m < <(timed "${b[@]}"); timesB+=("$t"); memB+=("$m")
    done
    local medA medB
    medA=$(printf '%s\n' "${timesA[@]}" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
    medB=$(printf '%s\n' "${timesB[@]}" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
    printf '%-44s %8s s %10s KiB\n' "$labelA" "$medA" "$(printf '%s\n' "${memA[@]}" | sort -g | tail -1)"
    printf '%-44s %8s s %10s KiB\n' "$labelB" "$medB" "$(printf '%s\n' "${memB[@]}" | sort -g | tail -1)"
    printf '%-44s %8s x   (load %s)\n' "  ratio" "$(awk -v a="$medA" -v b="$medB" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')" \
        "$(cut -d' ' -f1 /proc/loadavg)"
}
