#!/usr/bin/env bash
# Side by side with SoX on 10 minutes of stereo 44.1 kHz sound: FFT FIR
# low-pass at 1 kHz (degree 100 = 201 taps), the equaliser (the analyser's
# logarithmic curve against three SoX peaking filters), pitch shift by 1.5
# (702 cents) and time stretch to 1.25 times the length (tempo 0.8). Both read
# and write the same 16-bit files; the Read+Write pair is the I/O share.
# Each pair runs in turn, five times (PAIRS overrides), and prints the median
# wall seconds and peak resident memory of each and the ratio Morlap/SoX.
#   bench/morlap_dsp/compare_sox.sh [build/bin/Morlap]
set -euo pipefail
BENCH_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

MORLAP="$(realpath "${1:-$BENCH_DIR/../build/bin/Morlap}")"
# shellcheck source=../measure.sh
source "$BENCH_DIR/measure.sh"
enter_work_folder

SECONDS_OF_SOUND=600
# Music-like input: pink noise under a chord, so the pitch and tempo
# engines have tones and onsets to work on.
make_input in.wav sox -n -r 44100 -b 16 -c 2 in.wav synth "$SECONDS_OF_SOUND" pinknoise synth sine mix 220 \
    synth sine mix 330 tremolo 2 60 vol 0.4
# The analyser's equaliser file: ten octave bands (+3.5 dB at 125 Hz, -3 dB
# at 1 kHz, +2 dB at 8 kHz, the rest flat), smoothing 0.5 as it passes by
# default; SoX gets the three bands as peaking filters an octave wide.
printf '%s\n' "31.5, 1, 0" "63, 1, 0" "125, 1.5, 0" "250, 1, 0" "500, 1, 0" "1000, 0.708, 0" "2000, 1, 0" \
    "4000, 1, 0" "8000, 1.26, 0" "16000, 1, 0" >eq.csv

echo "input: $((SECONDS_OF_SOUND * 44100)) stereo frames, 16-bit, $(nproc) processors"
compare "Morlap Read+Write (I/O only)" "sox (copy)" \
    -- "$MORLAP" "Read in.wav" "Write out.wav" \
    -- sox in.wav out.wav
compare "Morlap FIRFilterFFT -1 1000 100" "sox sinc -1000 -n 201" \
    -- "$MORLAP" "Read in.wav" "FIRFilterFFT -1 1000 100" "Write out.wav" \
    -- sox in.wav out.wav sinc -1000 -n 201
compare "Morlap -FFTW FIRFilterFFT -1 1000 100" "sox sinc -1000 -n 201" \
    -- "$MORLAP" -FFTW "Read in.wav" "FIRFilterFFT -1 1000 100" "Write out.wav" \
    -- sox in.wav out.wav sinc -1000 -n 201
compare "Morlap FrequencyFilterLogarithmic" "sox equalizer x3" \
    -- "$MORLAP" "Read in.wav" "FrequencyFilterLogarithmic eq.csv 0.5" "Write out.wav" \
    -- sox in.wav out.wav equalizer 125 1q 3.5 equalizer 1000 1q -3 equalizer 8000 1q 2
compare "Morlap -FFTW FrequencyFilterLogarithmic" "sox equalizer x3" \
    -- "$MORLAP" -FFTW "Read in.wav" "FrequencyFilterLogarithmic eq.csv 0.5" "Write out.wav" \
    -- sox in.wav out.wav equalizer 125 1q 3.5 equalizer 1000 1q -3 equalizer 8000 1q 2
# The equaliser holds the samples Read+Write holds, plus one channel padded to
# a power of two at a time: its peak memory against Read+Write's.
peak_kib() {
    /usr/bin/time -o time.txt -f "%M" "$@" >/dev/null 2>&1
    tail -1 time.txt
}
rw_kib=$(peak_kib "$MORLAP" "Read in.wav" "Write out.wav")
eq_kib=$(peak_kib "$MORLAP" "Read in.wav" "FrequencyFilterLogarithmic eq.csv 0.5" "Write out.wav")
printf '%-44s %8s x   (%s KiB / %s KiB)\n' "  equaliser memory / Read+Write" \
    "$(awk -v a="$eq_kib" -v b="$rw_kib" 'BEGIN { printf "%.2f", a / b }')" "$eq_kib" "$rw_kib"
compare "Morlap PitchShift 1.5 2048 4" "sox pitch 702" \
    -- "$MORLAP" "Read in.wav" "PitchShift 1.5 2048 4" "Write out.wav" \
    -- sox in.wav out.wav pitch 702
compare "Morlap -FFTW PitchShift 1.5 2048 4" "sox pitch 702" \
    -- "$MORLAP" -FFTW "Read in.wav" "PitchShift 1.5 2048 4" "Write out.wav" \
    -- sox in.wav out.wav pitch 702
compare "Morlap Dirac 1.25 1 0 0 (preview engine)" "sox tempo 0.8" \
    -- "$MORLAP" "Read in.wav" "Dirac 1.25 1 0 0" "Write out.wav" \
    -- sox in.wav out.wav tempo 0.8
compare "Morlap Dirac 1.25 1 0 1 (finer, short)" "sox tempo 0.8" \
    -- "$MORLAP" "Read in.wav" "Dirac 1.25 1 0 1" "Write out.wav" \
    -- sox in.wav out.wav tempo 0.8
compare "Morlap Dirac 1.25 1 0 2 (finer)" "sox tempo 0.8" \
    -- "$MORLAP" "Read in.wav" "Dirac 1.25 1 0 2" "Write out.wav" \
    -- sox in.wav out.wav tempo 0.8
