/*
 * Builds the Morlap plan for processing recordings and parses the cell texts that feed it. The
 * plan builder clamps a copy of the settings, couples the cut-offs, then adds steps in a fixed
 * order: inputs summed, channels, speed and pitch, equaliser, filter, output. Each step works on
 * the result of those before it, so their order is part of the outcome.
 */
#include "Tools/WaveProcessingCommand.h"

#include "common/DSP/WaveFormat.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace Dialog {

namespace {

template <class T>
void ClampTo(T& value, T low, T high)
{
    value = std::min(std::max(value, low), high);
}

// Frame size and oversampling of the phase vocoder by the use and quality indices.
int PitchFrameSize(int use)
{
    switch (use) {
    case 0:
        return 512;
    case 1:
        return 1024;
    case 3:
        return 4096;
    case 4:
        return 8192;
    // Serves index 2 and also an index outside 0..4, since Clamp does not limit use and quality.
    default:
        return 2048;
    }
}

int PitchOversampling(int quality)
{
    switch (quality) {
    case 0:
        return 4;
    case 1:
        return 8;
    case 3:
        return 32;
    case 4:
        return 64;
    default:
        return 16;
    }
}

void AddSpeedAndPitch(const WaveProcessingSettings& s, bool timeStretch, MorlapPlan& plan)
{
    using platform::FormatC;
    const unsigned m = s.speedDenominator;
    const unsigned n = s.speedNumerator;
    const double d = s.speedOn ? static_cast<double>(m) / n : 1.0;
    const double pitch = static_cast<double>(s.pitchNumerator) / s.pitchDenominator;
    // One step does both changes here; with the speed off, d is 1 and just the pitch changes.
    if (timeStretch && s.pitchOn) {
        plan.Quoted(FormatC("Dirac %g %g %d %d", d, pitch, s.use, s.quality));
    } else {
        // Slowing down goes first and speeding up last, so that the pitch
        // shift works on the longer of the two signals.
        if (s.speedOn && n > m)
            plan.Quoted(FormatC("ScaleRate %u %u", m, n));
        // Changing the rate moves the pitch along with the speed, so the shift has to make up for
        // it. At double speed (n = 2, m = 1) with pitch 1, r is 0.5, an octave down that cancels
        // the octave gained.
        const double r = pitch * d;
        // Speed 3/2 with pitch 3/2 needs no shift, as the rate change already gives that pitch.
        // The tolerance catches such a product when rounding keeps it from being exactly 1.
        if (s.pitchOn && std::fabs(r - 1.0) > 1e-6)
            plan.Quoted(FormatC("PitchShift %g %d %d", r, PitchFrameSize(s.use), PitchOversampling(s.quality)));
        if (s.speedOn && n < m)
            plan.Quoted(FormatC("ScaleRate %u %u", m, n));
    }
    // Reversing belongs to the speed group and is ignored while that is off.
    if (s.speedOn && s.reverse)
        plan.Quoted("Reverse");
}

void AddFilter(const WaveProcessingSettings& s, MorlapPlan& plan)
{
    using platform::FormatC;
    const unsigned order = s.filterOrder;
    switch (s.filterType) {
    case MorlapFilterType::LowPass:
        // -1 stands for the side that has no cut-off.
        plan.Quoted(FormatC("FIRFilterFFT -1 %u %u", s.upperCutoff, order));
        break;
    case MorlapFilterType::HighPass:
        plan.Quoted(FormatC("FIRFilterFFT %u -1 %u", s.lowerCutoff, order));
        break;
    case MorlapFilterType::BandPass:
        plan.Quoted(FormatC("FIRFilterFFT %u %u %u", s.lowerCutoff, s.upperCutoff, order));
        break;
    case MorlapFilterType::BandReject:
        // Same command as band-pass with the cut-offs swapped: their order alone tells the two
        // apart, so lower < upper must hold before this point.
        plan.Quoted(FormatC("FIRFilterFFT %u %u %u", s.upperCutoff, s.lowerCutoff, order));
        break;
    case MorlapFilterType::Averaging:
        plan.Quoted(FormatC("AverageFilter %u", order));
        break;
    }
}

} // namespace

void WaveProcessingSettings::SetDefaults(bool timeStretch)
{
    const bool keepSwap = swapChannels;
    const bool keepLeft = leftOnly;
    *this = WaveProcessingSettings{};
    swapChannels = keepSwap;
    leftOnly = keepLeft;
    use = timeStretch ? 3 : 2;
    quality = timeStretch ? 1 : 2;
}

void WaveProcessingSettings::Clamp()
{
    int type = static_cast<int>(filterType);
    ClampTo(type, 0, 4);
    filterType = static_cast<MorlapFilterType>(type);
    ClampTo(filterOrder, 1u, 10000u);
    // The limits of the two cut-offs are one apart, so a lower one of 95999 still has room for an
    // upper one above it, and upperCutoff - 1 cannot wrap below 0.
    ClampTo(lowerCutoff, 0u, 95999u);
    ClampTo(upperCutoff, 1u, 96000u);
    // The minimum of 1 keeps the speed and pitch ratios from dividing by zero.
    for (unsigned* v : {&speedDenominator, &speedNumerator, &pitchDenominator, &pitchNumerator})
        ClampTo(*v, 1u, 100u);
    ClampTo(smoothing, 0u, 100u);
    for (int& band : bands)
        ClampTo(band, -100, 100);
}

// The edited value stays and the other moves just far enough: lower set to 5000 with upper at 4000
// makes upper 5001; upper set to 300 with lower at 500 makes lower 299. Call Clamp first, as an
// upper value of 0 would wrap in the unsigned subtraction.
void WaveProcessingSettings::CoupleCutoffs(CutoffEdit lastEdited)
{
    if (!filterOn || (filterType != MorlapFilterType::BandPass && filterType != MorlapFilterType::BandReject))
        return;
    if (lastEdited == CutoffEdit::Lower)
        upperCutoff = std::max(upperCutoff, std::min(lowerCutoff + 1, 96000u));
    else if (lastEdited == CutoffEdit::Upper)
        lowerCutoff = std::min(lowerCutoff, upperCutoff - 1);
}

std::vector<std::string> MorlapDetailRules::BuildOptions(bool enableFftw) const
{
    using platform::FormatC;
    std::vector<std::string> options{FormatC("-s%d", channels), FormatC("-e%d", samples), FormatC("-i%d", rate),
                                     FormatC("-a%d", bits), FormatC("-n%d", normalize)};
    if (enableFftw)
        options.emplace_back("-FFTW");
    return options;
}

double ReadScaleCell(const std::wstring& text) { return platform::ParseDoubleC(GenericUtility::WideToUtf8(text)); }

std::uint64_t FramesOfSecondsCell(const std::wstring& text, const WAVEFORMATEX& format)
{
    const double seconds = ReadScaleCell(text);
    if (!(seconds > 0) || format.nBlockAlign == 0)
        return 0;
    const std::uint64_t bytes = DSP::SecondsToBytes(format, seconds);
    return (bytes + format.nBlockAlign - 1) / format.nBlockAlign;
}

std::uint64_t ReadFramesCell(const std::wstring& text)
{
    std::uint64_t frames = 0;
    // Reading stops at the first character that is not a digit, so "12a3" gives 12, while "-5" and
    // a leading space give 0.
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - L'0');
        // Tested before multiplying, since unsigned overflow would wrap to a small count; a number
        // too large gives the maximum instead.
        if (frames > (UINT64_MAX - digit) / 10)
            return UINT64_MAX;
        frames = frames * 10 + digit;
    }
    return frames;
}

std::wstring ShowCellNumber(double value) { return GenericUtility::Utf8ToWide(platform::FormatC("%g", value)); }

std::optional<std::vector<EqualizerPoint>> BuildEqualizerPoints(const std::array<int, kEqualizerBands>& bands,
                                                                bool flat)
{
    static constexpr std::array<double, kEqualizerBands> kCentres{31.5,   63.0,   125.0,  250.0,  500.0,
                                                                  1000.0, 2000.0, 4000.0, 8000.0, 16000.0};
    // From the second on, each edge lies near the geometric middle of two neighbouring centres:
    // the root of 500 * 1000 is about 707.1.
    static constexpr std::array<double, kEqualizerBands> kLowerEdges{16.0,  44.5,   89.1,   176.8,  353.6,
                                                                     707.1, 1414.2, 2828.4, 5656.8, 11313.6};
    if (std::all_of(bands.begin(), bands.end(), [](int v) { return v == 0; }))
        return std::nullopt;
    std::vector<EqualizerPoint> points;
    for (int j = 0; j < kEqualizerBands; ++j) {
        // -100 lifts the band tenfold (+20 dB), +100 lowers it to a tenth.
        points.push_back({flat ? kLowerEdges[j] : kCentres[j], std::pow(10.0, -bands[j] / 100.0), flat});
    }
    return points;
}

MorlapPlan BuildWaveProcessingPlan(const WaveProcessingSettings& settings,
                                   const std::vector<WaveProcessingInput>& inputs,
                                   const std::vector<std::string>& options, bool timeStretch, bool rawOutput)
{
    using platform::FormatC;
    MorlapPlan plan;
    // Returns before the options and the output step are added, so the plan is really empty.
    if (inputs.empty())
        return plan;
    WaveProcessingSettings s = settings;
    s.Clamp();
    // Must follow Clamp, which limits each cut-off by itself and can leave them in the wrong
    // order.
    s.CoupleCutoffs(CutoffEdit::Upper);
    plan.options = options;
    bool first = true;
    // Scale and Truncate come before Add, so they change just the recording read last and not the
    // sum so far. Three recordings give two Add steps; the first has nothing to be added to.
    for (const WaveProcessingInput& input : inputs) {
        plan.Input(input.dataIndex);
        // "%f" would write a small scale as 0, silence, while the cell shows
        // it: write enough digits to read back the value itself.
        if (input.scale != 1.0)
            plan.Quoted("Scale " + platform::FormatDoubleC(input.scale));
        if (input.frontFrames != 0 || input.backFrames != 0)
            plan.Quoted(FormatC("Truncate %llu %llu", static_cast<unsigned long long>(input.frontFrames),
                                static_cast<unsigned long long>(input.backFrames)));
        if (!first)
            plan.Quoted("Add");
        first = false;
    }
    if (s.channelOn) {
        // The swap comes first, so with both options on, channel 0 is the former right channel.
        if (s.swapChannels)
            plan.Quoted("SwapCh");
        if (s.leftOnly)
            plan.Quoted("GetCh 0");
    }
    AddSpeedAndPitch(s, timeStretch, plan);
    if (s.equalizerOn) {
        // The curve is kept in the plan itself, and the step marks where it applies. With all
        // bands at 0 there is no curve and no step. Smoothing goes from percent to a fraction, 50
        // becoming 0.5.
        plan.equalizer = BuildEqualizerPoints(s.bands, s.flatPerBand);
        if (plan.equalizer)
            plan.steps.push_back({MorlapStep::Kind::Equalizer, {}, 0, 1, false, s.smoothing * 0.01});
    }
    if (s.filterOn)
        AddFilter(s, plan);
    plan.Output(1, rawOutput);
    return plan;
}

} // namespace Dialog
