// A loaded FFTW whose planner fails: every dispatcher still transforms, by
// the built-in FFT, rather than handing back the caller's data untouched.

#include <gtest/gtest.h>

#include "DispatchCheck.h"
#include "NaiveDFT.h"
#include "common/DSP/FFT.h"
#include "common/DSP/FFTW.h"

using namespace dsptest;

namespace {

class FailingPlanner : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        DSP::SetFFTWLibraryFileName(KORVEX_FAKE_FFTW);
        DSP::FFTWEnabled = true;
    }
};

TEST_F(FailingPlanner, DispatchersFallBackToTheBuiltinTransforms)
{
    ASSERT_TRUE(DSP::GetFFTWLibrary().IsLoaded());
    for (std::size_t n : {2u, 64u, 4096u}) {
        const Vec x = RandomValues(n, 31 + n);
        Vec a = x;
        ASSERT_TRUE(DSP::GetFFTWLibrary().GetPlan(n).IsReady());
        EXPECT_FALSE(DSP::GetFFTWLibrary().GetPlan(n).Forward(a.data()));
        EXPECT_EQ(a, x); // a failed operation leaves the array alone

        ExpectDispatchersMatchBuiltin(n, 31 + n);
    }

    const Vec x = RandomValues(64, 5);
    Vec p = x;
    ASSERT_EQ(DSP::PowerSpectrumCosineTransform(p.data(), 64), 33u);
    DSP::FFTWEnabled = false;
    Vec q = x;
    DSP::PowerSpectrumCosineTransform(q.data(), 64);
    EXPECT_EQ(Vec(p.begin(), p.begin() + 33), Vec(q.begin(), q.begin() + 33));
}

} // namespace
