// Musical notes for the frequency axes, data tips and sonograph labels:
// notes 0..11 from C with an octave; A4 is 440 Hz and octave numbers change
// between B and C.
#pragma once

#include <string>

namespace GenericUtility {

class CMusicalNote {
public:
    CMusicalNote() = default;
    CMusicalNote(int note, int octave) : note(note), octave(octave) {}

    double GetFrequency() const;
    // Moves up by n semitones (n >= 0; a negative n moves down the same way).
    CMusicalNote& Transpose(int semitones);
    // "A4", "C#-1".
    std::wstring GetName() const;

    bool operator==(const CMusicalNote&) const = default;

    int note = 0; // 0..11: C, C#, D, D#, E, F, F#, G, G#, A, A#, B
    int octave = 0;
};

// 2^((note - 9) / 12); a note outside 0..11 is taken modulo 12.
double GetSemitoneRatio(int note);

// mode 0: the first note at or above f; 1: the last note at or below f;
// any other: the nearest note. Frequencies of 0 or below (and NaN) give the
// lowest note that this function reports, C-100; very high ones at most C100.
CMusicalNote& FrequencyToNote(CMusicalNote& note, double frequency, int mode);

// The note names, "C" ... "B".
const wchar_t* GetNoteName(int note);

} // namespace GenericUtility
