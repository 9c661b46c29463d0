# Shared by the side-by-side scripts: sourced, not run.
# measure LABEL COMMAND...: runs the command three times and prints the best
# wall time in seconds with that run's peak resident memory in KiB.
measure() {
    local label="$1"; shift
    local best="" out
    for _ in 1 2 3; do
        /usr/bin/time -o time.txt -f "%e %M" "$@" >/dev/null 2>&1
        out=$(tail -1 time.txt)
        if [[ -z "$best" ]] || awk -v a="${out%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
            best="$out"
        fi
    done
    printf '%-44s %8s s %10s KiB\n' "$label" $best
}
