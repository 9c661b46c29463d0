/*
 * Checks the conversions between a frequency and a note with its octave, in both directions, and
 * the transposing and naming of notes. Notes count semitones from 0 for C to 11 for B, and note 9
 * of octave 4 is the 440 reference that the expected values rest on. The tests share no state, so
 * they can run in any order.
 */
#include "common/GenericUtility/MusicalNote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using GenericUtility::CMusicalNote;
using GenericUtility::FrequencyToNote;

namespace {

CMusicalNote ToNote(double f, int mode)
{
    CMusicalNote n;
    FrequencyToNote(n, f, mode);
    return n;
}

} // namespace

// Mode 0 rounds up to a semitone, 1 rounds down and 2 takes the nearest. 523.2 lies just under C5,
// so mode 1 falls back to B4, given as 11, 4.
TEST(MusicalNote, FrequencyToNoteByMode)
{
    struct Case {
        double f;
        int mode;
        int note, octave;
    } cases[] = {
        {440.0, 0, 9, 4},  {440.0, 1, 9, 4}, {440.0, 2, 9, 4},   {261.63, 1, 0, 4},  {261.63, 2, 0, 4},
        {261.63, 0, 1, 4}, // just above C4: rounding up gives C#4
        {523.2, 0, 0, 5},  // just below C5: rounds up to 12, wraps
        {523.2, 1, 11, 4}, {27.5, 2, 9, 0},  {16.3516, 2, 0, 0}, {8.1758, 2, 0, -1}, {466.16, 2, 10, 4},
    };
    for (const auto& c : cases) {
        const CMusicalNote n = ToNote(c.f, c.mode);
        EXPECT_EQ(n.note, c.note) << c.f << " mode " << c.mode;
        EXPECT_EQ(n.octave, c.octave) << c.f << " mode " << c.mode;
    }
}

TEST(MusicalNote, NonPositiveAndNonFiniteFrequenciesStayDefined)
{
    // 0, negative, NaN and infinity must give a defined note, not an undefined conversion.
    for (double f : {0.0, -1.0, -440.0, std::numeric_limits<double>::quiet_NaN(),
                     -std::numeric_limits<double>::infinity(), 1e-300}) {
        for (int mode : {0, 1, 2}) {
            const CMusicalNote n = ToNote(f, mode);
            EXPECT_GE(n.note, 0);
            EXPECT_LE(n.note, 11);
            // 1e-300 is positive but about 1005 octaves under A4, so it has to meet the same bound
            // as zero, negatives and NaN.
            EXPECT_LE(n.octave, -90) << f;
        }
    }
    const CMusicalNote high = ToNote(std::numeric_limits<double>::infinity(), 2);
    EXPECT_GE(high.octave, 90);
    EXPECT_LE(high.octave, 101);
}

TEST(MusicalNote, GetFrequencyInsideAndOutsideTheOctaveTable)
{
    EXPECT_DOUBLE_EQ(CMusicalNote(9, 4).GetFrequency(), 440.0);
    EXPECT_DOUBLE_EQ(CMusicalNote(9, 5).GetFrequency(), 880.0);
    // Each octave away from 4 doubles or halves 440: -5 is nine steps down, 2^9 = 512, and 11 is
    // seven up, 2^7 = 128.
    EXPECT_DOUBLE_EQ(CMusicalNote(9, -5).GetFrequency(), 440.0 / 512);
    EXPECT_DOUBLE_EQ(CMusicalNote(9, 11).GetFrequency(), 440.0 * 128);
    EXPECT_NEAR(CMusicalNote(9, -6).GetFrequency(), 440.0 / 1024, 1e-12);
    EXPECT_NEAR(CMusicalNote(0, 4).GetFrequency(), 261.6255653005986, 1e-9);
    EXPECT_NEAR(CMusicalNote(11, 3).GetFrequency(), 246.94165062806206, 1e-9);
    // Every note's frequency maps back to itself.
    for (int octave = -3; octave <= 9; ++octave)
        for (int note = 0; note < 12; ++note) {
            // Mode 2 matters here: a computed frequency a hair off its semitone could slip to the
            // neighbour under mode 0 or 1.
            const CMusicalNote back = ToNote(CMusicalNote(note, octave).GetFrequency(), 2);
            EXPECT_EQ(back, CMusicalNote(note, octave));
        }
}

TEST(MusicalNote, TransposeCrossesOctaves)
{
    struct Case {
        CMusicalNote from;
        int by;
        CMusicalNote to;
    } cases[] = {
        {{11, 4}, 1, {0, 5}}, {{0, 4}, 12, {0, 5}},  {{9, 4}, 15, {0, 6}},
        {{9, 4}, 0, {9, 4}},  {{0, 4}, 11, {11, 4}}, {{5, -1}, 30, {11, 1}},
    };
    // Semitones carry in twelves: 5 + 30 = 35 is two octaves with 11 left, so octave -1 becomes 1.
    for (const auto& c : cases) {
        CMusicalNote n = c.from;
        n.Transpose(c.by);
        EXPECT_EQ(n, c.to) << c.from.note << "/" << c.from.octave << " + " << c.by;
    }
}

TEST(MusicalNote, Names)
{
    EXPECT_EQ(CMusicalNote(9, 4).GetName(), L"A4");
    EXPECT_EQ(CMusicalNote(1, -1).GetName(), L"C#-1");
    EXPECT_EQ(CMusicalNote(11, 10).GetName(), L"B10");
    EXPECT_DOUBLE_EQ(GenericUtility::GetSemitoneRatio(9), 1.0);
    EXPECT_NEAR(GenericUtility::GetSemitoneRatio(0), std::pow(2.0, -9.0 / 12), 1e-15);
}
