/*
 * Fills one channel of doubles from one of three phase formulas, picked by ratio and chirp, in a
 * local vector that is moved into the caller's list only once every check has passed.
 */
#include "common/DSP/TestSignal.h"

#include "common/DSP/WaveFormat.h"

#include <cmath>
#include <numbers>

namespace DSP {

bool GenerateSweep(double f0, double ratio, double chirp, std::uint64_t samples, std::uint32_t samplesPerSec,
                   unsigned bitsPerSample, WAVEFORMATEX& format, std::vector<fast_stl::fast_vector<double>>& channels)
{
    const WAVEFORMATEX f = MakeWaveFormat(1, samplesPerSec, bitsPerSample);
    if (samples == 0 || samplesPerSec == 0 || !IsSupportedWaveFormat(f))
        return false;
    const bool constant = (f0 == 0 || ratio == 0) && chirp == 0;
    // The negated comparison also refuses a NaN ratio. The logarithm below needs a ratio above 0,
    // and a ratio of 1 has its own branch because its logarithm of 0 would be a divisor.
    if (!constant && ratio != 1 && !(ratio > 0))
        return false;

    fast_stl::fast_vector<double> channel(static_cast<std::size_t>(samples));
    const double rate = samplesPerSec;
    const double pi = std::numbers::pi;
    // Phases come from the sample index, never accumulated, so long signals
    // keep their frequency exactly.
    if (constant) {
        for (std::uint64_t i = 0; i < samples; ++i)
            channel[i] = 1.0;
    } else if (ratio == 1) {
        const double a = pi * chirp / (rate * rate);
        const double b = 2 * pi * f0 / rate;
        for (std::uint64_t i = 0; i < samples; ++i) {
            const double x = static_cast<double>(i);
            channel[i] = std::sin((x * a + b) * x);
        }
    } else {
        const double lnr = std::log(ratio);
        const double k = lnr / rate;
        // Dividing by ln(ratio) makes the derivative of the phase 2 pi f0 ratio^t: with f0 = 440,
        // ratio 2 and no chirp, the tone passes 880 Hz at x = rate, one second in.
        const double amplitude = 2 * pi * f0 / lnr;
        const double a = pi * chirp / (rate * rate);
        for (std::uint64_t i = 0; i < samples; ++i) {
            const double x = static_cast<double>(i);
            channel[i] = std::sin(std::exp(x * k) * amplitude + x * x * a);
        }
    }
    format = f;
    channels.clear();
    channels.push_back(std::move(channel));
    return true;
}

} // namespace DSP
