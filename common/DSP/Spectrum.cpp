/*
 * Turns a block of samples into amplitude, phase or real and imaginary spectra. ApplyWindowAndFFT
 * chooses a window and hands over to WindowedRealFFT, which leaves a packed transform in the same
 * vector; the reduction functions then compact that vector in place. AmplitudeSpectrum does both
 * stages, while the other two reductions expect a vector already transformed and need the original
 * sample count, which padding has hidden.
 */
#include "common/DSP/Spectrum.h"

#include <cmath>

#include "common/DSP/FFT.h"
#include "common/DSP/WaveFormat.h"

namespace DSP {

void WindowedRealFFT(fast_stl::fast_vector<double>& vector, const CWindowFunction& window)
{
    const std::size_t n = vector.size();
    if (n < 2) {
        vector.clear();
        return;
    }
    const std::size_t N = static_cast<std::size_t>(CeilPowerOfTwo(n));
    // Padding comes before the window, but the window spans only the n real samples; n = 6 is
    // padded to 8 and shaped over 6.
    vector.resize(N, 0.0);
    window.Apply(vector.data(), n);
    ForwardRealFFT(vector.data(), N);
}

void ApplyWindowAndFFT(const AnalysisOptions& options, fast_stl::fast_vector<double>& vector)
{
    switch (options.windowFunction) {
    case Rectangular:
        WindowedRealFFT(vector, CRectangularWindow());
        break;
    case Hamming:
        WindowedRealFFT(vector, CHammingWindow());
        break;
    case Blackman:
        WindowedRealFFT(vector, CBlackmanWindow());
        break;
    case FlatTop:
        WindowedRealFFT(vector, CFlatTopWindow());
        break;
    default:
        WindowedRealFFT(vector, CHanningWindow());
        break;
    }
}

namespace {

// Amplitudes of the transformed vector into its first N/2 + 1 values; each
// write lands at or below the pair it reads.
void ReduceToAmplitudes(std::size_t n, fast_stl::fast_vector<double>& a)
{
    const std::size_t N = a.size();
    if (N < 2) {
        a.clear();
        return;
    }
    const double scale = 2.0 / static_cast<double>(n);
    // The packed vector keeps the N/2 bin in a[1], which the loop overwrites at k = 1, so it is
    // saved first.
    const double nyquist = std::fabs(a[1]) / static_cast<double>(n);
    a[0] = std::fabs(a[0]) / static_cast<double>(n);
    // An inner bin shares its energy with its mirror image, hence the factor 2 that the two end
    // bins lack. With n = 8, a sine of amplitude 3 on a bin has magnitude 12, and 12 * 2 / 8 gives
    // 3.
    for (std::size_t k = 1; k < N / 2; ++k)
        a[k] = std::sqrt(a[2 * k] * a[2 * k] + a[2 * k + 1] * a[2 * k + 1]) * scale;
    a[N / 2] = nyquist;
    a.resize(N / 2 + 1);
}

} // namespace

void AmplitudeSpectrum(const AnalysisOptions& options, fast_stl::fast_vector<double>& vector)
{
    // Taken before the transform, because afterwards the size is the padded N.
    const std::size_t n = vector.size();
    ApplyWindowAndFFT(options, vector);
    ReduceToAmplitudes(n, vector);
}

void AmplitudePhaseSpectrum(std::size_t n, fast_stl::fast_vector<double>& spectrum,
                            fast_stl::fast_vector<double>& phase)
{
    const std::size_t N = spectrum.size();
    if (N < 2) {
        spectrum.clear();
        phase.clear();
        return;
    }
    // Phases are taken before ReduceToAmplitudes overwrites the pairs. The two vectors must be
    // distinct, and n must be nonzero when the spectrum is not empty.
    phase.clear();
    phase.resize(N / 2 + 1, 0.0);
    constexpr double kPi = 3.141592653589793;
    for (std::size_t k = 1; k < N / 2; ++k) {
        const double p = std::atan2(spectrum[2 * k + 1], spectrum[2 * k]);
        phase[k] = p == -kPi ? kPi : p; // (-pi, pi]: a negative zero sine part gives pi
    }
    ReduceToAmplitudes(n, spectrum);
}

void RealImagSpectrum(std::size_t n, fast_stl::fast_vector<double>& spectrum, fast_stl::fast_vector<double>& imaginary)
{
    const std::size_t N = spectrum.size();
    if (N < 2) {
        spectrum.clear();
        imaginary.clear();
        return;
    }
    const double scale = 2.0 / static_cast<double>(n);
    imaginary.clear();
    // Zero filling supplies the imaginary parts of the two end bins, which the loop does not
    // visit.
    imaginary.resize(N / 2 + 1, 0.0);
    const double nyquist = std::fabs(spectrum[1]) / static_cast<double>(n);
    spectrum[0] = std::fabs(spectrum[0]) / static_cast<double>(n);
    // Compacting in place works because k is below 2 * k, so no later pair is overwritten. The
    // signs are those the transform delivers.
    for (std::size_t k = 1; k < N / 2; ++k) {
        imaginary[k] = spectrum[2 * k + 1] * scale;
        spectrum[k] = spectrum[2 * k] * scale;
    }
    spectrum[N / 2] = nyquist;
    spectrum.resize(N / 2 + 1);
}

} // namespace DSP
