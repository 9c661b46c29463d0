// With the switch on but no FFTW library to load, the dispatchers give the
// built-in results exactly, silently.

#include <gtest/gtest.h>

#include "NaiveDFT.h"
#include "common/DSP/FFT.h"
#include "common/DSP/FFTW.h"

using namespace dsptest;

namespace {

class AbsentLibrary : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        DSP::SetFFTWLibraryFileName("libkorvex-no-such-fftw.so.3");
        DSP::FFTWEnabled = true;
    }
};

TEST_F(AbsentLibrary, DispatchersFallBackToTheBuiltinTransforms)
{
    for (std::size_t n : {2u, 4u, 256u, 4096u}) {
        const Vec x = RandomValues(n, 77 + n);
        Vec a = x, b = x;
        DSP::ForwardRealFFT(a.data(), n);
        DSP::RealDFT(std::int64_t(n), 1, b.data());
        EXPECT_EQ(a, b) << "forward n=" << n;

        a = x, b = x;
        DSP::InverseRealFFT(a.data(), n);
        DSP::RealDFT(std::int64_t(n), -1, b.data());
        EXPECT_EQ(a, b) << "inverse n=" << n;
    }
    Vec p = RandomValues(64, 3);
    EXPECT_EQ(DSP::PowerSpectrumCosineTransform(p.data(), 64), 33u);
    EXPECT_FALSE(DSP::GetFFTWLibrary().IsLoaded());
    EXPECT_TRUE(DSP::GetFFTWLibrary().WisdomPath().empty());
}

} // namespace
