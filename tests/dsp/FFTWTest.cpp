// The FFTW back end against the built-in one and the defining sums: same
// layout, sign and scaling; slots and wisdom; the switch.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "FFTWFixture.h"
#include "NaiveDFT.h"
#include "common/DSP/FFT.h"
#include "common/DSP/FFTW.h"

using namespace dsptest;

namespace {

// Checks the transforms served by FFTW against the built-in ones and the defining sums, then the
// plan slots, wisdom files and the on/off switch. The environment copies the installed library
// into a temporary folder and points the process-wide binding there before the first test runs.
// FFTWBackend tests turn the switch on, call the dispatchers and compare with DSP::RealDFT, which
// stays on the built-in code; they skip when no copy could be made. The FFTWLibrary tests build
// their own library records or call the path function directly, leaving the shared binding alone.
class FFTWEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // An empty path means FFTW is not installed or could not be copied. The library name then
        // stays as it was, and the tests that need the copy skip themselves.
        copy_ = CopyFFTWInto(folder_.Path());
        if (!copy_.empty())
            DSP::SetFFTWLibraryFileName(copy_.c_str());
    }
    // Lives as long as the environment, so the copied library and its wisdom file stay on disk
    // through all the tests.
    TempFolder folder_;
    std::string copy_;
};

// Registered during static initialization, before the tests start. GoogleTest takes ownership and
// deletes the object, so this pointer must not be deleted.
FFTWEnvironment* const g_env = static_cast<FFTWEnvironment*>(::testing::AddGlobalTestEnvironment(new FFTWEnvironment));

class FFTWBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running.
        if (g_env->copy_.empty())
            GTEST_SKIP() << "FFTW is not installed";
        // Turned on before the library is first asked for, so that the load check below sees the
        // state the dispatchers will work in.
        DSP::FFTWEnabled = true;
        ASSERT_TRUE(DSP::GetFFTWLibrary().IsLoaded());
    }
    // The switch is shared by the whole process; left on, it would carry over into tests that
    // expect the built-in code.
    void TearDown() override { DSP::FFTWEnabled = false; }
};

// The autocorrelation times n/2 at lags 0..n/2, from its definition.
Vec ScaledAutocorrelation(const Vec& x)
{
    // The sum wraps round through (m + k) % n. For {1, 2, 3, 4} the lags 0, 1 and 2 sum to 30, 24
    // and 22, and times n/2 = 2 that gives {60, 48, 44}. Long double keeps the reference's own
    // rounding small.
    const std::size_t n = x.size();
    Vec r(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k) {
        long double s = 0;
        for (std::size_t m = 0; m < n; ++m)
            s += (long double)x[m] * x[(m + k) % n];
        r[k] = double(s * (n / 2));
    }
    return r;
}

TEST_F(FFTWBackend, ForwardGivesTheBuiltinLayoutAndSign)
{
    for (std::size_t n = 2; n <= 65536; n *= 2) {
        SCOPED_TRACE("n=" + std::to_string(n));
        const Vec x = RandomValues(n, 100 + n);
        Vec viaFFTW = x, builtin = x;
        DSP::ForwardRealFFT(viaFFTW.data(), n);
        DSP::RealDFT(std::int64_t(n), 1, builtin.data());
        EXPECT_LE(MaxAbsDiff(viaFFTW, builtin), Tolerance(n));
        // The defining sums cost n squared steps, so longer arrays are compared with the built-in
        // result alone.
        if (n <= 2048) {
            EXPECT_LE(MaxAbsDiff(viaFFTW, RealForward(x)), Tolerance(n));
        }
    }
}

TEST_F(FFTWBackend, InverseScalesAsTheBuiltinInverse)
{
    for (std::size_t n = 2; n <= 65536; n *= 2) {
        SCOPED_TRACE("n=" + std::to_string(n));
        const Vec x = RandomValues(n, 200 + n);
        Vec viaFFTW = x, builtin = x;
        DSP::InverseRealFFT(viaFFTW.data(), n);
        DSP::RealDFT(std::int64_t(n), -1, builtin.data());
        EXPECT_LE(MaxAbsDiff(viaFFTW, builtin), Tolerance(n));
        if (n <= 2048) {
            EXPECT_LE(MaxAbsDiff(viaFFTW, RealInverse(x)), Tolerance(n));
        }

        Vec round = x;
        DSP::ForwardRealFFT(round.data(), n);
        DSP::InverseRealFFT(round.data(), n);
        // Each pair of transforms multiplies by n/2, just as the built-in pair does, so callers
        // can use one factor with either back end.
        for (auto& v : round)
            v *= 2.0 / double(n);
        EXPECT_LE(MaxAbsDiff(round, x), 1e-12);
    }
}

// The caller's array is read or written in place of a copy only when it is
// aligned as the plan's arrays are; either way the numbers are the same.
TEST_F(FFTWBackend, ArraysOfAnyAlignmentGiveTheSameNumbers)
{
    for (std::size_t n : {2u, 16u, 1024u, 8192u}) {
        SCOPED_TRACE("n=" + std::to_string(n));
        const Vec x = RandomValues(n, 500 + n);
        Vec aligned = x;
        // Starting one double into the vector puts the data 8 bytes off the vector's own
        // alignment.
        Vec shifted(n + 1);
        std::copy(x.begin(), x.end(), shifted.begin() + 1);
        DSP::ForwardRealFFT(aligned.data(), n);
        DSP::ForwardRealFFT(shifted.data() + 1, n);
        // Exact equality is wanted, not a tolerance: copying through the plan's arrays may not
        // change a single bit.
        EXPECT_EQ(Vec(shifted.begin() + 1, shifted.end()), aligned);
        DSP::InverseRealFFT(aligned.data(), n);
        DSP::InverseRealFFT(shifted.data() + 1, n);
        EXPECT_EQ(Vec(shifted.begin() + 1, shifted.end()), aligned);
        EXPECT_EQ(shifted[0], 0.0); // nothing written before the array
    }
}

TEST_F(FFTWBackend, TwoValues)
{
    Vec a{3.0, 1.0};
    DSP::ForwardRealFFT(a.data(), 2);
    EXPECT_EQ(a, (Vec{4.0, 2.0}));
}

TEST_F(FFTWBackend, PowerSpectrumCosineTransformGivesScaledAutocorrelationOnBothBackEnds)
{
    for (bool fftw : {true, false}) {
        // Overrides the switch that SetUp turned on, so one body covers both back ends; the last
        // round leaves it off, as TearDown does.
        DSP::FFTWEnabled = fftw;
        for (std::size_t n : {4u, 8u, 64u, 1024u}) {
            SCOPED_TRACE(std::string(fftw ? "FFTW" : "built-in") + " n=" + std::to_string(n));
            const Vec x = RandomValues(n, 300 + n);
            Vec a = x;
            EXPECT_EQ(DSP::PowerSpectrumCosineTransform(a.data(), n), n / 2 + 1);
            // Just the first n/2 + 1 values are results, so the comparison stops there. Lag 0 is a
            // sum of n squares times n/2, so the bound grows with n squared, to about 1e-6 at n =
            // 1024.
            EXPECT_LE(MaxAbsDiff(a, ScaledAutocorrelation(x), n / 2 + 1), 1e-12 * double(n) * double(n));

            Vec impulse(n, 0.0);
            impulse[0] = 1.0;
            DSP::PowerSpectrumCosineTransform(impulse.data(), n);
            // A single 1 matches itself only at lag 0, which leaves 1 times n/2 there, for example
            // 4 at n = 8, and zero at the other lags.
            EXPECT_NEAR(impulse[0], double(n) / 2, 1e-12);
            for (std::size_t k = 1; k <= n / 2; ++k)
                EXPECT_NEAR(impulse[k], 0.0, 1e-12) << k;
        }
    }
}

TEST_F(FFTWBackend, EachLengthKeepsOneSlot)
{
    auto& library = DSP::GetFFTWLibrary();
    // Held by reference because the checks below compare addresses: a slot must stay in one place
    // and be found again.
    DSP::CFFTWPlan& slot = library.GetPlan(1024);
    EXPECT_TRUE(slot.IsReady());
    EXPECT_EQ(slot.Length(), 1024u);
    EXPECT_EQ(&library.GetPlan(1024), &slot);
    EXPECT_EQ(&library.GetPlan(1000), &slot); // rounded up to the power of two
    EXPECT_NE(&library.GetPlan(2048), &slot);
}

// Slots are found without the lock by the length's bit width: the edges of
// that rounding, on a record of its own that never loads (no slot allocates).
TEST(FFTWLibrary, LengthsRoundUpToThePowerOfTwoOfTheirSlot)
{
    DSP::CFFTWLibrary unloaded;
    // n is the length asked for, and slotOf is a power of two whose slot it must share. Length 0
    // shares the slot of 1, and 2^30 + 1 rounds up to 2^31, the last slot.
    struct Case {
        std::uint64_t n, slotOf;
    };
    const Case cases[] = {
        {0, 1},
        {1, 1},
        {2, 2},
        {3, 4},
        {4, 4},
        {5, 8},
        {1023, 1024},
        {1025, 2048},
        {(std::uint64_t(1) << 30) + 1, std::uint64_t(1) << 31},
        {std::uint64_t(1) << 40, std::uint64_t(1) << 31}, // beyond the last slot: the last one
        {~std::uint64_t(0), std::uint64_t(1) << 31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(&unloaded.GetPlan(c.n), &unloaded.GetPlan(c.slotOf)) << c.n;
    // Without these two checks, a lookup that returned one slot for every length would pass the
    // loop above.
    EXPECT_NE(&unloaded.GetPlan(1024), &unloaded.GetPlan(2048));
    EXPECT_NE(&unloaded.GetPlan(1), &unloaded.GetPlan(2));
}

TEST_F(FFTWBackend, ConcurrentCallersGetTheirOwnResults)
{
    // Several threads share one slot's buffers through the lock; each must
    // get exactly its own transform back.
    constexpr int kThreads = 6;
    std::vector<Vec> inputs, expected;
    for (int t = 0; t < kThreads; ++t) {
        // Gives lengths 256, 512, 1024 and then the same again, so threads 0 and 3, 1 and 4, and 2
        // and 5 compete for the same slot.
        const std::size_t n = std::size_t(256) << (t % 3);
        inputs.push_back(RandomValues(n, 400 + t));
        expected.push_back(inputs.back());
        // Filled in by the built-in transform before a thread starts; from then on inputs and
        // expected are only read.
        DSP::RealDFT(std::int64_t(n), 1, expected.back().data());
    }
    // Each thread writes its own element and nothing else, so the vector needs no lock.
    std::vector<double> worst(kThreads, 0.0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                Vec a = inputs[t];
                DSP::ForwardRealFFT(a.data(), a.size());
                worst[t] = std::max(worst[t], MaxAbsDiff(a, expected[t]));
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // Checked after the joins, so each thread's last write is visible here.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_LE(worst[t], 1e-11) << "thread " << t;
}

// Library records of their own, not the process-wide one.
TEST(FFTWLibrary, MissingLibraryOrEntryPointsLeaveNoModule)
{
    DSP::CFFTWLibrary missing;
    EXPECT_FALSE(missing.Load("/nonexistent/libfftw3.so.3"));
    EXPECT_FALSE(missing.IsLoaded());

    DSP::CFFTWLibrary notFFTW;
    EXPECT_FALSE(notFFTW.Load("libm.so.6")); // loads, but has no fftw_ entry points
    EXPECT_FALSE(notFFTW.IsLoaded());

    // A slot of an unloaded library is never ready and leaves data alone.
    Vec a{1, 2, 3, 4, 5, 6, 7, 8};
    const Vec before = a;
    // GetPlan still returns a slot when nothing is loaded, so callers must go by IsReady or the
    // returned false, which tells them the array still holds their input.
    DSP::CFFTWPlan& slot = missing.GetPlan(8);
    EXPECT_FALSE(slot.IsReady());
    EXPECT_FALSE(slot.Forward(a.data()));
    EXPECT_FALSE(slot.Inverse(a.data()));
    EXPECT_FALSE(slot.CosineTransform(a.data()));
    EXPECT_EQ(a, before);
}

TEST(FFTWLibrary, WisdomIsWrittenBesideTheLibraryAndReadBack)
{
    // Declared before the library records, so it is destroyed after them and the folder is removed
    // last.
    TempFolder folder;
    const std::string copy = CopyFFTWInto(folder.Path());
    if (copy.empty())
        GTEST_SKIP() << "FFTW is not installed";
    {
        DSP::CFFTWLibrary library;
        ASSERT_TRUE(library.Load(copy.c_str()));
        EXPECT_EQ(library.WisdomPath(), copy + ".wis");
        Vec a = RandomValues(64, 1);
        ASSERT_TRUE(library.GetPlan(64).Forward(a.data()));
        // The record is unloaded and destroyed before the file is read, so the wisdom must be on
        // disk by then.
        library.Unload();
    }
    std::ifstream wisdom(copy + ".wis");
    std::string text((std::istreambuf_iterator<char>(wisdom)), std::istreambuf_iterator<char>());
    // Searching backwards from position 0 tests for a prefix. A missing file leaves the text empty
    // and fails here too.
    EXPECT_EQ(text.rfind("(fftw-3", 0), 0u) << text.substr(0, 40);
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) // no temporary file left
        EXPECT_TRUE(entry.path() == copy || entry.path() == copy + ".wis") << entry.path();

    DSP::CFFTWLibrary again; // reads it back without complaint
    ASSERT_TRUE(again.Load(copy.c_str()));
    Vec b{3.0, 1.0};
    ASSERT_TRUE(again.GetPlan(2).Forward(b.data()));
    EXPECT_EQ(b, (Vec{4.0, 2.0}));
}

TEST(FFTWLibrary, WisdomGoesToTheCacheFolderWhenTheLibraryFolderIsNotWritable)
{
    TempFolder writable;
    const char* oldXdg = std::getenv("XDG_CACHE_HOME");
    // Copied at once, because the setenv calls below may invalidate what getenv returned. oldXdg
    // itself is later tested for null and not read.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";

    struct Case {
        const char* what;
        std::string library, xdg, home, expected;
    };
    // No file of this name is created, so the first case depends on the folder being writable, not
    // on the library being there.
    const std::string lib = writable.Path() + "/libfftw3.so.3";
    // Beside the library comes first, then an absolute XDG_CACHE_HOME, then .cache under HOME, the
    // last two with a korvex folder. A library name without a folder gives no path even when a
    // cache folder is set.
    const Case cases[] = {
        {"writable folder", lib, "/xdg", "/home/u", lib + ".wis"},
        {"no such folder", "/nonexistent/dir/libfftw3.so.3", "/xdg", "/home/u", "/xdg/korvex/libfftw3.so.3.wis"},
        {"relative XDG ignored", "/nonexistent/dir/libfftw3.so.3", "rel", "/home/u",
         "/home/u/.cache/korvex/libfftw3.so.3.wis"},
        {"no cache folder", "/nonexistent/dir/libfftw3.so.3", "", "", ""},
        {"relative library name", "libfftw3.so.3", "/xdg", "/home/u", ""},
    };
    for (const auto& c : cases) {
        ::setenv("XDG_CACHE_HOME", c.xdg.c_str(), 1);
        ::setenv("HOME", c.home.c_str(), 1);
        EXPECT_EQ(DSP::WisdomFilePath(c.library), c.expected) << c.what;
    }
    // An unset variable is not the same as an empty one, so it is removed again rather than set to
    // an empty string.
    if (oldXdg)
        ::setenv("XDG_CACHE_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(FFTWSwitch, OffNeverLoadsTheLibrary)
{
    if (g_env->copy_.empty())
        GTEST_SKIP() << "FFTW is not installed";
    // RTLD_NOLOAD loads nothing and returns a handle only if the library is already in the
    // process. If it is, the test can no longer show that the dispatchers left it out.
    if (::dlopen(g_env->copy_.c_str(), RTLD_NOW | RTLD_NOLOAD))
        GTEST_SKIP() << "already loaded by an earlier test";
    DSP::FFTWEnabled = false;
    Vec a = RandomValues(256, 5), expected = a;
    DSP::ForwardRealFFT(a.data(), a.size());
    DSP::InverseRealFFT(a.data(), a.size());
    DSP::PowerSpectrumCosineTransform(a.data(), a.size());
    // The same question after all three dispatchers have run; a null answer shows that none of
    // them loaded the copy.
    void* loaded = ::dlopen(g_env->copy_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(loaded, nullptr);
    if (loaded)
        ::dlclose(loaded);
    EXPECT_FALSE(std::filesystem::exists(g_env->copy_ + ".wis"));
}

} // namespace
