// The dispatchers must give exactly the built-in transforms' results whenever
// FFTW does not serve.
#pragma once

#include "NaiveDFT.h"
#include "common/DSP/FFT.h"

#include <gtest/gtest.h>

namespace dsptest {

inline void ExpectDispatchersMatchBuiltin(std::size_t n, unsigned seed)
{
    const Vec x = RandomValues(n, seed);
    Vec a = x, b = x;
    DSP::ForwardRealFFT(a.data(), n);
    DSP::RealDFT(std::int64_t(n), 1, b.data());
    EXPECT_EQ(a, b) << "forward n=" << n;

    a = x, b = x;
    DSP::InverseRealFFT(a.data(), n);
    DSP::RealDFT(std::int64_t(n), -1, b.data());
    EXPECT_EQ(a, b) << "inverse n=" << n;
}

} // namespace dsptest
