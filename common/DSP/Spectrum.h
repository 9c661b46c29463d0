#pragma once
// Spectra of one block of samples: window, zero padding to the next power of
// two N, forward real FFT, and reduction to N/2 + 1 bins. Scaling uses the
// count n of real samples (not N): 1/n at DC and N/2, 2/n elsewhere, so a
// sine of amplitude A on a bin reads A with the rectangular window.

#include <cstddef>

#include "common/DSP/AnalysisOptions.h"
#include "common/DSP/WindowFunction.h"
#include "common/fast_stl/fast_vector.h"

namespace DSP {

// Window kinds of AnalysisOptions::windowFunction.
enum WindowKind { Rectangular = 0, Hanning = 1, Hamming = 2, Blackman = 3, FlatTop = 4 };

// n = size. n < 2: the vector is emptied. Otherwise it is padded with zeros to
// N, the window applied to the first n values and the N values transformed.
void WindowedRealFFT(fast_stl::fast_vector<double>& vector, const CWindowFunction& window);

// WindowedRealFFT with the options' window; any kind outside 0..4 is Hanning.
void ApplyWindowAndFFT(const AnalysisOptions& options, fast_stl::fast_vector<double>& vector);

// Replaces the samples by the N/2 + 1 amplitudes (empty for fewer than two).
void AmplitudeSpectrum(const AnalysisOptions& options, fast_stl::fast_vector<double>& vector);

// spectrum: a vector transformed by ApplyWindowAndFFT from n samples. It
// receives the amplitudes; phase receives atan2(I_k, R_k) in (-pi, pi], 0 at
// DC and N/2.
void AmplitudePhaseSpectrum(std::size_t n, fast_stl::fast_vector<double>& spectrum,
                            fast_stl::fast_vector<double>& phase);

// As above; spectrum receives the real parts and imaginary the imaginary
// parts (2/n, signed); DC and N/2 as magnitudes (1/n) with imaginary 0.
void RealImagSpectrum(std::size_t n, fast_stl::fast_vector<double>& spectrum, fast_stl::fast_vector<double>& imaginary);

} // namespace DSP
