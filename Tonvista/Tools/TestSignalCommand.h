// The test-signal tool's command list and names: the dialog's values in, a
// Morlap plan out, and the in-process generation used without a progress
// channel.
#pragma once

#include "Tools/MorlapPlan.h"
#include "common/WaveUtil/WaveFileEx.h"
#include "platform/core/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Dialog {

enum class TestSignalType : int {
    Sine = 0,
    LinearChirp = 1,
    ExponentialChirp = 2,
    Triangle = 3,
    Square = 4,
    Sawtooth = 5,
    ReverseSawtooth = 6,
    Impulse = 7,
    WhiteNoise = 8,
    PinkNoise = 9,
};

struct TestSignalSettings {
    TestSignalType type = TestSignalType::Sine;
    unsigned frequency = 440;     // Hz, 0..rate / 2
    double impulseWidth = 0.001;  // s, 1e-5..0.1
    int sweepRate = 0;            // Hz/s, -(rate / 2)..rate / 2
    double sweepFactor = 1.0;     // per s, 1e-4..1e4
    double impulsePosition = 0.5; // s, 0.001..1000
    double length = 1.0;          // s, 0.001..1000
    int channelsIndex = 0;        // 0 mono, 1 stereo
    int rateIndex = 7;            // 44100 Hz
    int bitsIndex = 1;            // 16-bit PCM

    // Limits every value to its range (the frequency and sweep rate by the rate).
    void Clamp();
};

inline constexpr int kTestSignalRates = 15;
// The sample rate of a rate index; 8000 for an index outside the table.
std::uint32_t TestSignalSampleRate(int rateIndex);
WAVEFORMATEX TestSignalFormat(const TestSignalSettings& s);
// Frames of a number of seconds: seconds × rate rounded up, 0 for no time.
std::uint32_t FramesOfSeconds(const WAVEFORMATEX& format, double seconds);

// The name of the new recording by the type and values (string table 107-116).
std::wstring MakeTestSignalName(const TestSignalSettings& s);
// The text beside the frequency: the end frequency of a chirp, "(s)" for
// the impulse, else "(Hz)".
std::wstring TestSignalFrequencyText(const TestSignalSettings& s);
// "%.1f (KB/s)" of the format and "%.1f (KB)" of the format and length.
std::wstring TestSignalDataRateText(const TestSignalSettings& s);
std::wstring TestSignalSizeText(const TestSignalSettings& s);

// The plan with a progress channel. Noise is normalised by Morlap ("-n2")
// and so is not raw.
MorlapPlan BuildTestSignalPlan(const TestSignalSettings& s);

// Only sines and chirps can be made in the process.
bool CanGenerateInProcess(TestSignalType type);
// The signal made in the process, in one or two equal channels;
// false for a type it cannot make (no other signal is put in its place)
// and for a format the generator refuses.
bool GenerateTestSignalInProcess(const TestSignalSettings& s, WaveUtil::CWaveFileEx& wave);

} // namespace Dialog
