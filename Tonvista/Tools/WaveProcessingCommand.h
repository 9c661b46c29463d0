// The WAV processing tool's command list: the ticked recordings added
// together, then channel, speed and pitch, equaliser and filter on the sum.
// Pure state in, a Morlap plan out; the dialog only gathers the state.
#pragma once

#include "Tools/MorlapPlan.h"
#include "platform/core/WinTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Dialog {

enum class MorlapFilterType : int { LowPass = 0, HighPass = 1, BandPass = 2, BandReject = 3, Averaging = 4 };

// Which cut-off the user left last: the other one gives way to it.
enum class CutoffEdit : int { None = 0, Lower = 1, Upper = 2 };

inline constexpr int kEqualizerBands = 10;

struct WaveProcessingSettings {
    bool filterOn = false;
    bool channelOn = false;
    bool speedOn = false;
    bool pitchOn = false;
    bool equalizerOn = false;
    MorlapFilterType filterType = MorlapFilterType::LowPass;
    unsigned filterOrder = 100;
    unsigned lowerCutoff = 20;
    unsigned upperCutoff = 20000;
    bool swapChannels = false;
    bool leftOnly = false;
    unsigned speedDenominator = 1; // m: the speed is n / m
    unsigned speedNumerator = 1;   // n
    bool reverse = false;
    unsigned pitchDenominator = 1; // q: the pitch is p / q
    unsigned pitchNumerator = 1;   // p
    int use = 2;                   // index of the use combo
    int quality = 2;               // index of the quality combo
    bool flatPerBand = false;
    unsigned smoothing = 50; // percent
    std::array<int, kEqualizerBands> bands{};

    // The defaults; use and quality depend on the time-stretch library. The
    // two channel options are not defaults: they keep their state.
    void SetDefaults(bool timeStretch);
    // Limits every value to its range.
    void Clamp();
    // Band-pass and band-reject need lower < upper: the cut-off not edited
    // last gives way (at rest the lower one does).
    void CoupleCutoffs(CutoffEdit lastEdited);
};

// The rules of the detail dialog: how recordings of different formats are
// added, and the normalisation of the result (combo indices 0..2).
struct MorlapDetailRules {
    int channels = 0;
    int samples = 0;
    int rate = 0;
    int bits = 0;
    int normalize = 0;
    bool keepFloat = false; // float results are written raw

    // "-s", "-e", "-i", "-a", "-n" in that order, then "-FFTW" when enabled.
    std::vector<std::string> BuildOptions(bool enableFftw) const;
};

// One ticked recording as its cells give it.
struct WaveProcessingInput {
    std::uint64_t dataIndex = 0;
    double scale = 1.0;
    std::uint64_t frontFrames = 0;
    std::uint64_t backFrames = 0;
};

// Cell texts: a scale as the C library's atof reads it (no number gives 0);
// seconds turned into frames rounded up (never below 0); a sample count by
// its leading digits.
double ReadScaleCell(const std::wstring& text);
std::uint64_t FramesOfSecondsCell(const std::wstring& text, const WAVEFORMATEX& format);
std::uint64_t ReadFramesCell(const std::wstring& text);
// "%g" as the cells show numbers.
std::wstring ShowCellNumber(double value);

// The equaliser curve of the band values, none when all are 0.
std::optional<std::vector<EqualizerPoint>> BuildEqualizerPoints(const std::array<int, kEqualizerBands>& bands,
                                                                bool flat);

// The plan of the dialog's OK; an empty plan when nothing is ticked.
MorlapPlan BuildWaveProcessingPlan(const WaveProcessingSettings& settings,
                                   const std::vector<WaveProcessingInput>& inputs,
                                   const std::vector<std::string>& options, bool timeStretch, bool rawOutput);

} // namespace Dialog
