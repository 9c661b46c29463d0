// Linear-phase FIR filters: Kaiser-windowed sinc designs of 2D + 1 symmetric
// taps, a moving average, streaming convolution, and centred FFT convolution
// of a whole channel (no delay, zeros taken outside the signal).
#pragma once

#include "common/fast_stl/fast_vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DSP {

// Modified Bessel function I0 by the polynomial approximations of
// Abramowitz and Stegun 9.8.1 and 9.8.2.
double BesselI0(double x);

// The Kaiser window of degree D: 2D + 1 values, 1 at the centre.
struct KaiserWindow {
    explicit KaiserWindow(std::uint64_t degree);
    // The window's value at x in [0, 1] (the distance from the centre / D).
    double operator()(double x) const;

    std::vector<double> values;
    double beta;
    double reciprocalI0; // 1 / I0(beta)
    std::uint64_t degree;
};

class CFIRFilter {
public:
    explicit CFIRFilter(std::uint64_t degree) : degree(degree) {}
    virtual ~CFIRFilter() = default;

    // Low-pass taps for the cutoff x = fc / rate, windowed.
    void DesignLowPass(double x, const KaiserWindow& window);
    // 2D + 1 taps, taps[D + i] = taps[D - i] = half[i] for i = 0 ... D.
    void SetSymmetricTaps(std::uint64_t d, const double* half);

    // Empties the history: the next sample starts from silence.
    void Reset();
    double ProcessSample(double x);
    // in and out may be the same buffer; without taps the input is copied.
    void ProcessBlock(std::size_t count, const double* in, double* out);
    // Feeds one 0.0; 0.0 when there are no taps.
    double Flush();

    std::uint64_t degree;
    fast_stl::fast_vector<double> ring;
    std::size_t position = 0;
    fast_stl::fast_vector<double> taps;
};

class CLowPassFilter : public CFIRFilter {
public:
    using CFIRFilter::CFIRFilter;
    ~CLowPassFilter() override = default;
};
class CHighPassFilter : public CFIRFilter {
public:
    using CFIRFilter::CFIRFilter;
    ~CHighPassFilter() override = default;
};
class CBandPassFilter : public CFIRFilter {
public:
    using CFIRFilter::CFIRFilter;
    ~CBandPassFilter() override = default;
};
class CBandRejectFilter : public CFIRFilter {
public:
    using CFIRFilter::CFIRFilter;
    ~CBandRejectFilter() override = default;
};
class CAverageFilter : public CFIRFilter {
public:
    using CFIRFilter::CFIRFilter;
    ~CAverageFilter() override = default;
};

// Band designs between lower and upper hertz; false (taps untouched) unless
// D != 0, rate > 1e-12, 0 <= lower <= upper and 2 upper <= rate.
bool DesignBandPass(CFIRFilter& filter, double rate, double upper, double lower, const KaiserWindow& window);
bool DesignBandReject(CFIRFilter& filter, double rate, double upper, double lower, const KaiserWindow& window);

// Centred convolution of the channel with symmetric taps by overlap-save FFT
// blocks, in place: y[k] = sum over j = -D ... D of taps[D + j] x[k + j].
// False (channel untouched) for fewer than two samples or taps.
bool ConvolveFFT(fast_stl::fast_vector<double>& channel, const fast_stl::fast_vector<double>& taps);

// ConvolveFFT cut into pieces that may run at the same time, on one channel
// or several of one length. Blocks never straddle pieces, so the samples are
// those of ConvolveFFT whatever the cut.
class CFFTConvolver {
public:
    // Sizes the blocks and transforms the kernel for channels of n samples;
    // false where ConvolveFFT would refuse.
    bool Prepare(std::size_t n, const fast_stl::fast_vector<double>& taps);
    // Outputs per block; piece bounds other than 0 and n are multiples of it.
    std::size_t BlockLength() const { return m_block; }

    // Samples begin ... end - 1 of channel x (n samples). Made before any
    // piece of the same channel runs: it keeps the inputs around its bounds
    // that the neighbouring pieces overwrite.
    struct Piece {
        double* x = nullptr;
        std::size_t begin = 0, end = 0;
        std::vector<double> before, after;
    };
    Piece MakePiece(double* x, std::size_t begin, std::size_t end) const;
    // Filters the piece in place; several pieces may run at once.
    void Run(Piece& piece) const;

private:
    std::size_t m_n = 0, m_size = 0, m_degree = 0, m_block = 0;
    fast_stl::fast_vector<double> m_kernel;
};

} // namespace DSP
