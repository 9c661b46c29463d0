/*
 * Converts between frequencies and note-and-octave pairs in equal temperament, with A4 at 440 Hz
 * as the fixed point. A frequency is the product of 440, the note's ratio to A and a power of two
 * for the octave. The way back takes a logarithm, whose whole part is the octave and whose
 * fraction is the note.
 */
#include "common/GenericUtility/MusicalNote.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace GenericUtility {

namespace {

constexpr double kLn2 = 0.69314718055994530942;
// Octave positions are kept within this many octaves of C0, so that no
// frequency (0, negative, infinite, NaN) reaches an undefined conversion.
constexpr double kOctaveLimit = 100.0;

const wchar_t* const kNames[12] = {L"C", L"C#", L"D", L"D#", L"E", L"F", L"F#", L"G", L"G#", L"A", L"A#", L"B"};

int Wrap12(int n) { return ((n % 12) + 12) % 12; }

const std::array<double, 12>& SemitoneTable()
{
    static const std::array<double, 12> table = [] {
        std::array<double, 12> t{};
        for (int n = 0; n < 9; ++n)
            t[n] = std::exp(kLn2 * (n - 9) / 12.0);
        t[9] = 1.0;
        t[10] = std::exp(kLn2 * 1.0 / 12.0);
        t[11] = std::exp(kLn2 * 2.0 / 12.0);
        return t;
    }();
    return table;
}

double RoundHalfAway(double x) { return x > 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5); }

} // namespace

const wchar_t* GetNoteName(int note) { return kNames[Wrap12(note)]; }

double GetSemitoneRatio(int note) { return SemitoneTable()[Wrap12(note)]; }

double CMusicalNote::GetFrequency() const
{
    // Exact powers of two for the octaves -5 .. 11.
    static const std::array<double, 17> octavePower = [] {
        std::array<double, 17> t{};
        // Index i stands for octave i - 5, and octave 4 must give 1, hence the exponent i - 9.
        for (int i = 0; i < 17; ++i)
            t[i] = std::ldexp(1.0, i - 9);
        return t;
    }();
    const double power =
        (octave >= -5 && octave <= 11) ? octavePower[octave + 5] : std::exp(kLn2 * (static_cast<double>(octave) - 4));
    return 440.0 * GetSemitoneRatio(note) * power;
}

CMusicalNote& CMusicalNote::Transpose(int semitones)
{
    // The sum is 64-bit so that a large step cannot overflow. C0 moved by -1 gives total -1, note
    // 11 and octaves (-1 - 11) / 12 = -1, which is B-1.
    const long long total = static_cast<long long>(Wrap12(note)) + semitones;
    const long long newNote = ((total % 12) + 12) % 12;
    const long long octaves = (total - newNote) / 12; // floor division
    note = static_cast<int>(newNote);
    octave = static_cast<int>(octave + octaves);
    return *this;
}

std::wstring CMusicalNote::GetName() const
{
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%ls%d", GetNoteName(note), octave);
    return buffer;
}

CMusicalNote& FrequencyToNote(CMusicalNote& out, double f, int mode)
{
    // Octaves above C0: A lies 9/12 = 0.75 above its C, in octave 4. For 440 Hz, x is 4.75, so the
    // octave is 4 and the note 0.75 * 12 = 9.
    double x = std::log(f * (1.0 / 440.0)) * (1.0 / kLn2) + 0.75 + 4.0;
    if (std::isnan(x) || x < -kOctaveLimit)
        x = -kOctaveLimit;
    else if (x > kOctaveLimit)
        x = kOctaveLimit;
    const double fl = std::floor(x);
    int octave = static_cast<int>(fl);
    double s = (x - fl) * 12.0;
    if (mode == 0)
        s = std::ceil(s);
    else if (mode == 1)
        s = std::floor(s);
    int n = static_cast<int>(RoundHalfAway(s));
    // Rounding up can reach 12, which is C of the next octave: in mode 0, s = 11.3 becomes 12.
    if (n >= 12) {
        n = 0;
        ++octave;
    }
    out.note = n;
    out.octave = octave;
    return out;
}

} // namespace GenericUtility
