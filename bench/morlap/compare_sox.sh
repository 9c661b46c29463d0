#!/usr/bin/env bash
# Side by side with SoX on 10 minutes of stereo 44.1 kHz sound: format
# conversion (read + write), rate change to 48 kHz, and sine generation.
# Each pair of rows runs in turn, five times, and prints the median wall
# seconds and peak resident memory of each, and the ratio Morlap/SoX.
#   bench/morlap/compare_sox.sh [build/bin/Morlap]
set -euo pipefail
BENCH_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

MORLAP="$(realpath "${1:-$BENCH_DIR/../build/bin/Morlap}")"
# shellcheck source=../measure.sh
source "$BENCH_DIR/measure.sh"
enter_work_folder

SECONDS_OF_SOUND=600
FRAMES=$((SECONDS_OF_SOUND * 44100))

# The input: stereo 16-bit noise, made by SoX so that both read the same file.
make_input in.wav sox -n -r 44100 -b 16 -c 2 in.wav synth "$SECONDS_OF_SOUND" whitenoise vol 0.5

echo "input: $FRAMES stereo frames, 16-bit ($(stat -c %s in.wav) bytes); items in memory: doubles, 2 x 8 x $FRAMES bytes; $(nproc) processors"
compare "Morlap Read+Write 16-bit" "sox in.wav -b 16 out.wav" \
    -- "$MORLAP" "Read in.wav" "Write out.wav" \
    -- sox in.wav -b 16 out.wav
compare "Morlap ModifySamplesPerSec 48000" "sox rate -q 48000" \
    -- "$MORLAP" "Read in.wav" "ModifySamplesPerSec 48000" "Write out.wav" \
    -- sox in.wav out.wav rate -q 48000
compare "Morlap Generate (mono, 16-bit)" "sox synth sine (mono, 16-bit)" \
    -- "$MORLAP" "Generate 1000 $FRAMES 44100 16" "Write out.wav" \
    -- sox -n -r 44100 -b 16 -c 1 out.wav synth "$SECONDS_OF_SOUND" sine 1000

# A short file: one minute, where fixed costs (buffers, threads, the flush
# to disk) weigh most against SoX's streaming.
make_input in60.wav sox -n -r 44100 -b 16 -c 2 in60.wav synth 60 whitenoise vol 0.5
PAIRS="${PAIRS:-9}" compare "Morlap Read+Write 16-bit, 1 min" "sox in60.wav -b 16 out.wav" \
    -- "$MORLAP" "Read in60.wav" "Write out.wav" \
    -- sox in60.wav -b 16 out.wav
