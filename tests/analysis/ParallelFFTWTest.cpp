// With FFTW, plans are made under the binding's lock but transforms run
// outside it: two threads transforming at once must both be inside FFTW.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <thread>
#include <vector>

#include "common/DSP/FFTW.h"

namespace {

TEST(ParallelFFTW, TwoThreadsExecuteAtTheSameTime)
{
    DSP::CFFTWLibrary library;
    ASSERT_TRUE(library.Load(KORVEX_OVERLAP_FFTW));
    ASSERT_NE(library.fftw_execute_dft_r2c, nullptr);
    DSP::CFFTWPlan& plan = library.GetPlan(64);
    ASSERT_TRUE(plan.IsReady());
    std::vector<std::thread> threads;
    bool done[2] = {false, false};
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            std::vector<double> data(64, 1.0);
            done[t] = plan.Forward(data.data());
        });
    for (auto& th : threads)
        th.join();
    EXPECT_TRUE(done[0] && done[1]);
    void* module = ::dlopen(KORVEX_OVERLAP_FFTW, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto peak = reinterpret_cast<int (*)()>(::dlsym(module, "overlap_fftw_peak"));
    ASSERT_NE(peak, nullptr);
    EXPECT_EQ(peak(), 2);
    ::dlclose(module);
}

} // namespace
