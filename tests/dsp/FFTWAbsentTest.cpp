// With the switch on but no FFTW library to load, the dispatchers give the
// built-in results exactly, silently.

#include <gtest/gtest.h>

#include "DispatchCheck.h"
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
    for (std::size_t n : {2u, 4u, 256u, 4096u})
        ExpectDispatchersMatchBuiltin(n, 77 + n);
    Vec p = RandomValues(64, 3);
    EXPECT_EQ(DSP::PowerSpectrumCosineTransform(p.data(), 64), 33u);
    EXPECT_FALSE(DSP::GetFFTWLibrary().IsLoaded());
    EXPECT_TRUE(DSP::GetFFTWLibrary().WisdomPath().empty());
}

} // namespace
