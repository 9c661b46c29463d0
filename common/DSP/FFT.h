#pragma once
// The system's FFT services. The rest of the system calls only the three
// dispatchers (ForwardRealFFT, InverseRealFFT, PowerSpectrumCosineTransform);
// they run FFTW when it is switched on and present, the built-in transforms
// otherwise, with the same layout and scaling.
//
// Real spectrum layout of n values: a[0] = R_0, a[1] = R_(n/2),
// a[2k] = R_k, a[2k+1] = I_k (0 < k < n/2), R_k the cosine sum and I_k the
// sine sum (the negated imaginary part of the usual DFT). No transform scales:
// forward then inverse multiplies by n/2.

#include <cstddef>
#include <cstdint>

#include "common/DSP/FFT/Builds.h"

namespace DSP {

// The built-in transforms of the build chosen at start-up.
extern FFTEntries FFTEntryTable;

// Fills FFTEntryTable with the AVX2 build when the processor and the operating
// system can run it, else with the SSE2 build. Runs during static
// initialisation; calling it again changes nothing.
void SelectFFTEntries();

// True when FFTEntryTable holds the AVX2 build (after selection).
bool IsAvx2FFTSelected();

inline void ComplexDFT(std::int64_t n, std::int64_t direction, double* a) { FFTEntryTable.ComplexDFT(n, direction, a); }
inline void RealDFT(std::int64_t n, std::int64_t direction, double* a) { FFTEntryTable.RealDFT(n, direction, a); }
inline void DCT(std::int64_t n, std::int64_t direction, double* a) { FFTEntryTable.DCT(n, direction, a); }
inline void DST(std::int64_t n, std::int64_t direction, double* a) { FFTEntryTable.DST(n, direction, a); }
inline void CosineRDFT(std::int64_t n, double* a) { FFTEntryTable.CosineRDFT(n, a); }
inline void SineRDFT(std::int64_t n, double* a) { FFTEntryTable.SineRDFT(n, a); }

// Process-wide FFTW switch, set once at start-up (System key EnableFFTW, or
// Morlap's -FFTW option). While it is off the FFTW library is never loaded.
extern bool FFTWEnabled;

// n: a power of two, at least 2; data holds n values.
void ForwardRealFFT(double* data, std::size_t n);
void InverseRealFFT(double* data, std::size_t n);

// n: a power of two, at least 4. Replaces data[0..n/2] by (n/2) times the
// circular autocorrelation of the n values at lags 0..n/2 and returns n/2 + 1.
std::size_t PowerSpectrumCosineTransform(double* data, std::size_t n);

} // namespace DSP
