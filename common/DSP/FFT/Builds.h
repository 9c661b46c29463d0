#pragma once
// The two builds of the built-in transforms. Both are compiled from
// common/DSP/FFT/Kernel.cpp: once with AVX2 and fused multiply-add, once for
// plain SSE2. Each build is complete; a table never mixes them.

#include <cstdint>

namespace DSP {

// Six entry points in their slot order. Lengths are powers of two (>= 2);
// a negative direction selects the backward transform.
struct FFTEntries {
    void (*ComplexDFT)(std::int64_t n, std::int64_t direction, double* a);
    void (*RealDFT)(std::int64_t n, std::int64_t direction, double* a);
    void (*DCT)(std::int64_t n, std::int64_t direction, double* a);
    void (*DST)(std::int64_t n, std::int64_t direction, double* a);
    void (*CosineRDFT)(std::int64_t n, double* a); // n + 1 values
    void (*SineRDFT)(std::int64_t n, double* a);
};

namespace FFT {
namespace Avx2 {
extern const FFTEntries Entries;
}
namespace Sse2 {
extern const FFTEntries Entries;
}

// True when the processor has AVX2 and FMA and the operating system saves the
// extended (YMM) register state: only then may the AVX2 build run.
bool CanRunAvx2Build();
} // namespace FFT

} // namespace DSP
