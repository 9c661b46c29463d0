#!/usr/bin/env bash
# Side by side with SoX on 10 minutes of stereo 44.1 kHz sound: FFT FIR
# low-pass at 1 kHz (degree 100 = 201 taps), pitch shift by 1.5 (702 cents)
# and time stretch to 1.25 times the length (tempo 0.8). Both read and write
# the same 16-bit files; the Morlap Read+Write line is the I/O share.
# Prints the best wall seconds of three runs and the peak resident memory.
#   bench/morlap_dsp/compare_sox.sh [build/bin/Morlap]
set -euo pipefail
BENCH_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

MORLAP="$(realpath "${1:-$BENCH_DIR/../build/bin/Morlap}")"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

SECONDS_OF_SOUND=600
# Music-like input: pink noise under a chord, so the pitch and tempo
# engines have tones and onsets to work on.
sox -n -r 44100 -b 16 -c 2 in.wav synth "$SECONDS_OF_SOUND" pinknoise synth sine mix 220 synth sine mix 330 \
    tremolo 2 60 vol 0.4

# shellcheck source=../measure.sh
source "$BENCH_DIR/measure.sh"

echo "input: $((SECONDS_OF_SOUND * 44100)) stereo frames, 16-bit, $(nproc) processors"
measure "Morlap Read+Write (I/O only)"                 "$MORLAP" "Read in.wav" "Write out.wav"
measure "Morlap FIRFilterFFT -1 1000 100"              "$MORLAP" "Read in.wav" "FIRFilterFFT -1 1000 100" "Write out.wav"
measure "Morlap -FFTW FIRFilterFFT -1 1000 100"        "$MORLAP" -FFTW "Read in.wav" "FIRFilterFFT -1 1000 100" "Write out.wav"
measure "sox sinc -1000 -n 201"                        sox in.wav out.wav sinc -1000 -n 201
measure "Morlap PitchShift 1.5 2048 4"                 "$MORLAP" "Read in.wav" "PitchShift 1.5 2048 4" "Write out.wav"
measure "Morlap -FFTW PitchShift 1.5 2048 4"           "$MORLAP" -FFTW "Read in.wav" "PitchShift 1.5 2048 4" "Write out.wav"
measure "sox pitch 702"                                sox in.wav out.wav pitch 702
measure "Morlap Dirac 1.25 1 0 0 (preview engine)"     "$MORLAP" "Read in.wav" "Dirac 1.25 1 0 0" "Write out.wav"
measure "Morlap Dirac 1.25 1 0 1 (finer, short)"       "$MORLAP" "Read in.wav" "Dirac 1.25 1 0 1" "Write out.wav"
measure "Morlap Dirac 1.25 1 0 2 (finer)"              "$MORLAP" "Read in.wav" "Dirac 1.25 1 0 2" "Write out.wav"
measure "sox tempo 0.8"                                sox in.wav out.wav tempo 0.8
