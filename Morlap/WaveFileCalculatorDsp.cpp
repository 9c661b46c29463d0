// Morlap's signal-processing commands: correlation, FIR, IIR and
// frequency-domain filters, pitch shift and time stretch.
#include "Morlap/WaveFileCalculator.h"

#include "Morlap/SplitChannelFilter.h"

#include "common/DSP/FIRFilter.h"
#include "common/DSP/FrequencyFilter.h"
#include "common/DSP/IIRFilter.h"

#include <cmath>
#include <iterator>
#include <new>
#include <vector>

namespace WaveUtil {

void CWaveFileCalculator::AutoCorrelation() { Top("AutoCorrelation").AutoCorrelation(progress); }

// The top item is correlated in place with the one below it, after HarmonizeOperands has accepted
// the pair. On success this method removes nothing, so the second operand stays on the stack. On
// failure both go: a stack of A, B, C is left with C alone. With fewer than two items it throws
// and the stack stays as it was.
void CWaveFileCalculator::CrossCorrelation()
{
    if (m_stack.size() < 2)
        throw Exception("CrossCorrelation");
    auto second = std::next(m_stack.begin());
    bool ok = false;
    try {
        ok = HarmonizeOperands(m_stack.front(), *second, false, false) &&
             m_stack.front().CrossCorrelation(*second, progress);
    } catch (const std::bad_alloc&) {
        // Running out of memory counts as an ordinary failure, so the clean-up below still runs.
        ok = false;
    }
    if (!ok) {
        // The end of an erase range is exclusive, hence one past the second operand.
        m_stack.erase(m_stack.begin(), std::next(second));
        throw Exception("CrossCorrelation");
    }
}

// ---------------------------------------------------------------- FIR

namespace {

// The kinds designed from the window, applied directly or by FFT.
void ApplyFIR(CWaveFileEx& item, DSP::CFIRFilter& filter, bool useFFT, DSP::IProgress* progress)
{
    if (useFFT)
        item.ApplyFIRFilterFFT(filter, progress);
    else
        item.ApplyFIRFilter(filter);
}

bool LowPassChecks(std::uint64_t degree, double rate, double cutoff)
{
    // Each test is worded so that a NaN fails it. A cutoff of exactly half the rate passes: 2 *
    // 22050 <= 44100.
    return degree != 0 && rate > 1e-12 && cutoff >= 0.0 && 2.0 * cutoff <= rate;
}

} // namespace

// A cutoff beyond half the rate succeeds and leaves the signal as it is, even with degree 0,
// because that test comes before the degree is checked. At 44100 Hz this holds for a cutoff of
// 30000, as 60000 > 44100.
bool CWaveFileCalculator::LowPassFilter(double cutoff, std::uint64_t degree, bool useFFT)
{
    if (m_stack.empty())
        return false;
    CWaveFileEx& top = m_stack.front();
    const double rate = top.format.nSamplesPerSec;
    // Nothing of the signal lies above a cutoff beyond half the rate.
    if (rate < 2.0 * cutoff)
        return true;
    if (!LowPassChecks(degree, rate, cutoff))
        return false;
    DSP::CLowPassFilter filter(degree);
    // The design takes the cutoff as a fraction of the rate, 0 to 0.5 after the checks: 11025 Hz
    // at 44100 Hz gives 0.25.
    filter.DesignLowPass(cutoff / rate, DSP::KaiserWindow(degree));
    ApplyFIR(top, filter, useFFT, progress);
    return true;
}

bool CWaveFileCalculator::HighPassFilter(double cutoff, std::uint64_t degree, bool useFFT)
{
    if (m_stack.empty())
        return false;
    CWaveFileEx& top = m_stack.front();
    const double rate = top.format.nSamplesPerSec;
    if (rate < 2.0 * cutoff) {
        // The whole signal lies below such a cutoff, so the correct result is silence, the
        // counterpart of the unchanged signal in LowPassFilter.
        top.Scale(0.0);
        return true;
    }
    if (!LowPassChecks(degree, rate, cutoff))
        return false;
    DSP::CHighPassFilter filter(degree);
    // The low-pass gets the width of the wanted pass band. For 4410 Hz at 44100 Hz that is 0.5 -
    // 0.1 = 0.4; once moved to half the rate, the band reaches from 0.1 to 0.5.
    filter.DesignLowPass(0.5 - cutoff / rate, DSP::KaiserWindow(degree));
    // Moving the low-pass to half the rate: every tap at odd distance negated.
    for (std::uint64_t i = 1; i <= degree; i += 2) {
        // The centre tap is taps[degree]. Both sides change together, which keeps the taps
        // symmetric: degree 3 negates indices 2 and 4, then 0 and 6.
        filter.taps[degree - i] = -filter.taps[degree - i];
        filter.taps[degree + i] = -filter.taps[degree + i];
    }
    ApplyFIR(top, filter, useFFT, progress);
    return true;
}

// The upper edge comes first. Beyond half the rate it no longer limits anything, and a high-pass
// at the lower edge does the job. If that edge is out of range too, as with 30000 and 25000 at
// 44100 Hz, HighPassFilter silences the signal.
bool CWaveFileCalculator::BandPassFilter(double upper, double lower, std::uint64_t degree, bool useFFT)
{
    if (m_stack.empty())
        return false;
    CWaveFileEx& top = m_stack.front();
    const double rate = top.format.nSamplesPerSec;
    if (rate < 2.0 * upper)
        return HighPassFilter(lower, degree, useFFT);
    DSP::CBandPassFilter filter(degree);
    if (!DSP::DesignBandPass(filter, rate, upper, lower, DSP::KaiserWindow(degree)))
        return false;
    ApplyFIR(top, filter, useFFT, progress);
    return true;
}

// With the upper edge beyond half the rate, rejecting the band means removing everything above the
// lower edge, which is a low-pass.
bool CWaveFileCalculator::BandRejectFilter(double upper, double lower, std::uint64_t degree, bool useFFT)
{
    if (m_stack.empty())
        return false;
    CWaveFileEx& top = m_stack.front();
    const double rate = top.format.nSamplesPerSec;
    if (rate < 2.0 * upper)
        return LowPassFilter(lower, degree, useFFT);
    DSP::CBandRejectFilter filter(degree);
    if (!DSP::DesignBandReject(filter, rate, upper, lower, DSP::KaiserWindow(degree)))
        return false;
    ApplyFIR(top, filter, useFFT, progress);
    return true;
}

// The signs and order of the edges choose the filter. Low -1 with high 4000 is a low-pass at 4000,
// low 300 with high -1 a high-pass at 300, 300 with 3400 a band-pass, and 3400 with 300 a
// band-reject between the two.
void CWaveFileCalculator::DoFilter(double low, double high, std::int64_t degree, bool useFFT)
{
    if ((low < 0.0 && high < 0.0) || low == high)
        throw Exception("DoFilter");
    // Names the chosen kind in the exception. A band-pass that falls back to HighPassFilter still
    // fails as BandPassFilter.
    const char* name;
    bool ok;
    // A negative degree is no degree: it fails like degree 0 wherever a
    // design is needed.
    const std::uint64_t d = degree < 0 ? 0 : static_cast<std::uint64_t>(degree);
    if (low < 0.0) {
        name = "LowPassFilter";
        ok = LowPassFilter(high, d, useFFT);
    } else if (high < 0.0) {
        name = "HighPassFilter";
        ok = HighPassFilter(low, d, useFFT);
    } else if (low > high) {
        name = "BandRejectFilter";
        // Here low is the larger value, so it goes first as the upper edge.
        ok = BandRejectFilter(low, high, d, useFFT);
    } else {
        // low < high, or an edge that is not a number (refused by the design).
        name = "BandPassFilter";
        ok = BandPassFilter(high, low, d, useFFT);
    }
    if (!ok)
        throw Exception(name);
}

void CWaveFileCalculator::FIRFilter(double low, double high, std::int64_t degree)
{
    DoFilter(low, high, degree, false);
}

void CWaveFileCalculator::FIRFilterFFT(double low, double high, std::int64_t degree)
{
    DoFilter(low, high, degree, true);
}

void CWaveFileCalculator::AverageFilter(std::int64_t degree)
{
    if (m_stack.empty() || degree <= 0)
        throw Exception("AverageFilter");
    const auto d = static_cast<std::uint64_t>(degree);
    DSP::CAverageFilter filter(d);
    // The centre and one side, d + 1 equal values. Degree 2 gives three entries of 1/5 for five
    // taps; these add up to 1, so a constant level is kept.
    const std::vector<double> half(d + 1, 1.0 / static_cast<double>(2 * d + 1));
    filter.SetSymmetricTaps(d, half.data());
    m_stack.front().ApplyFIRFilter(filter);
}

// ---------------------------------------------------------------- IIR

void CWaveFileCalculator::Equalizer(double gain, double frequency, double width)
{
    CWaveFileEx& top = Top("Equalizer");
    const double rate = top.format.nSamplesPerSec;
    // A positive width selects the peak filter; zero, a negative value or NaN selects the shelf
    // below.
    if (width > 0.0) {
        // A frequency outside the open range up to half the rate, or NaN, leaves the signal
        // unchanged and raises no error.
        if (!(frequency > 0.0 && 2.0 * frequency < rate))
            return;
        const double fn = std::fabs(frequency) / rate;
        // A band reaching half the rate makes the allpass unstable: its output
        // would be infinite or NaN.
        if (!DSP::CPeakFilter::IsStable(fn, width))
            throw Exception("Equalizer");
        DSP::CPeakFilter filter;
        filter.SetParameters(gain, fn, width);
        top.ApplyIIRFilter(filter, progress);
        return;
    }
    // The sign only picks the kind of shelf: -1000 and 1000 share the corner 1000 Hz and differ in
    // the last argument of SetParameters.
    const double corner = std::fabs(frequency);
    if (!(corner > 0.0 && 2.0 * corner < rate))
        return;
    DSP::CShelvingFilter filter;
    filter.SetParameters(gain, corner / rate, frequency < 0.0);
    top.ApplyIIRFilter(filter, progress);
}

// ---------------------------------------------------------------- frequency domain

namespace {
// One channel after another: only one of them is padded at a time.
void ApplyFrequencyFilter(CWaveFileEx& item, DSP::CFrequencyFilter& filter, DSP::IProgress* progress)
{
    if (progress) {
        // The total covers all channels: two channels of 1000 samples make 2000.
        progress->SetTotal(item.channels.size() * item.GetLength());
        progress->SetPos(0);
    }
    for (auto& channel : item.channels)
        FilterChannel(channel, filter, progress);
}
} // namespace

void CWaveFileCalculator::FrequencyFilter(const std::string& file, double value, bool logarithmic)
{
    CWaveFileEx& top = Top("FrequencyFilter");
    DSP::CFrequencyFilter filter(top.format.nSamplesPerSec, value, logarithmic);
    // The file is loaded before any channel is touched, so a failed load leaves the samples as
    // they were.
    if (!filter.LoadFile(file))
        throw Exception("FrequencyFilter");
    ApplyFrequencyFilter(top, filter, progress);
}

void CWaveFileCalculator::FrequencyFilterLinear(const std::string& file, double smoothing)
{
    FrequencyFilter(file, smoothing, false);
}

void CWaveFileCalculator::FrequencyFilterLogarithmic(const std::string& file, double ratio)
{
    FrequencyFilter(file, ratio, true);
}

void CWaveFileCalculator::ColoredNoiseFilter(double dbPerOctave, double minHz, double maxHz)
{
    // A flat slope changes nothing and returns before the stack is looked at.
    if (dbPerOctave == 0.0 || std::isnan(dbPerOctave))
        return;
    CWaveFileEx& top = Top("ColoredNoiseFilter");
    // The slope is a power of the frequency: it needs 0 < min < max.
    if (!(minHz > 0.0) || !(maxHz > minHz) || !std::isfinite(maxHz))
        throw Exception("ColoredNoiseFilter");
    // S dB per octave as an exponent of the frequency: S ln 10 / (20 ln 2).
    const double q = dbPerOctave * 2.302585092994046 * 0.07213475204444816;
    DSP::CFrequencyFilter filter(top.format.nSamplesPerSec, 0.0, true);
    // exp(log(f) * q) is f to the power q, which is 1 at 1 Hz. A slope of -3 dB gives q of about
    // -0.498, and doubling the frequency then multiplies the value by about 0.708, which is -3 dB.
    // A power law is a straight line on logarithmic axes, so its two end points determine it.
    filter.AddPoint(minHz, std::exp(std::log(minHz) * q), false);
    filter.AddPoint(maxHz, std::exp(std::log(maxHz) * q), false);
    ApplyFrequencyFilter(top, filter, progress);
}

// ---------------------------------------------------------------- pitch and time

void CWaveFileCalculator::PitchShift(double pitch, std::int64_t frameSize, std::int64_t oversampling)
{
    // The negated comparison also refuses a NaN pitch.
    if (m_stack.empty() || !(pitch > 0.0))
        throw Exception("PitchShift");
    // Negative sizes read as 0: the smallest frame and oversampling.
    const std::uint64_t frame = frameSize < 0 ? 0 : static_cast<std::uint64_t>(frameSize);
    const std::uint64_t osamp = oversampling < 0 ? 0 : static_cast<std::uint64_t>(oversampling);
    if (!m_stack.front().PitchShift(pitch, frame, osamp, progress))
        throw Exception("PitchShift");
}

// A refused argument leaves the stack alone. Once processing has begun, a failure, lack of memory
// included, removes the top item before the exception, whereas PitchShift keeps its item.
void CWaveFileCalculator::Dirac(double time, double pitch, std::int64_t lambda, std::int64_t quality)
{
    if (m_stack.empty() || !(time > 0.0) || !(pitch > 0.0))
        throw Exception("Dirac");
    bool ok = false;
    try {
        ok = m_stack.front().Dirac(time, pitch, lambda, quality, progress);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        m_stack.pop_front();
        throw Exception("Dirac");
    }
}

} // namespace WaveUtil
