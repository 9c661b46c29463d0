// The built-in transforms of both builds against the defining sums.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NaiveDFT.h"
#include "common/DSP/FFT.h"

using namespace dsptest;

namespace {

// Runs the built-in transforms of each build this processor can run against slow defining sums,
// then against their own inverse relations at longer lengths. RunnableBuilds supplies the builds
// as test parameters, and a parameterized body reaches its build's functions through E(). The
// plain tests at the end mostly go through the DSP functions and the shared entry table, or
// compare the two builds directly. The transforms overwrite their argument, so an expected result
// is computed, or the input copied, before the call. Seeds are a base plus n, which makes a
// failure repeatable.
struct Build {
    const char* name;
    const DSP::FFTEntries* entries;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing parameter would be
// printed as the raw bytes of two pointers.
void PrintTo(const Build& build, std::ostream* os) { *os << build.name; }

std::vector<Build> RunnableBuilds()
{
    // The SSE2 build goes in unconditionally, so the list is never empty. The AVX2 build must pass
    // the check first, since its instructions would fault on a processor without them.
    std::vector<Build> builds{{"Sse2", &DSP::FFT::Sse2::Entries}};
    if (DSP::FFT::CanRunAvx2Build())
        builds.push_back({"Avx2", &DSP::FFT::Avx2::Entries});
    return builds;
}

class BuiltinFFT : public ::testing::TestWithParam<Build> {
protected:
    // Usable only inside a running parameterized test, where GetParam() has a value. The table is
    // referred to, not copied.
    const DSP::FFTEntries& E() const { return *GetParam().entries; }
};

// Becomes the suffix of the test name, as in .../Avx2, so names in the list must be unique and
// made of letters, digits or underscores.
std::string BuildName(const ::testing::TestParamInfo<Build>& info) { return info.param.name; }

// Every length the naive sums can check quickly; covers each special path
// (2, 4, 8 and 16/32 kernels, 64/128 one step, leaves, depth first).
constexpr std::int64_t kMaxNaive = 4096;

TEST_P(BuiltinFFT, ComplexDFTMatchesDefinitionBothDirections)
{
    // n counts doubles, not complex values: n = 2 is a single complex number and n = 4096 holds
    // 2048 of them.
    for (std::int64_t n = 2; n <= kMaxNaive; n *= 2) {
        // Direction 0 must act as forward, which is why the expected sum picks its sign with
        // direction >= 0.
        for (int direction : {1, 0, -1}) {
            SCOPED_TRACE("n=" + std::to_string(n) + " direction=" + std::to_string(direction));
            Vec a = RandomValues(n, 1000 + n);
            const Vec expected = ComplexDFT(a, direction >= 0 ? +1 : -1);
            E().ComplexDFT(n, direction, a.data());
            EXPECT_LE(MaxAbsDiff(a, expected), Tolerance(n));
        }
    }
}

TEST_P(BuiltinFFT, RealDFTMatchesDefinitionBothDirections)
{
    for (std::int64_t n = 2; n <= kMaxNaive; n *= 2) {
        SCOPED_TRACE("n=" + std::to_string(n));
        Vec a = RandomValues(n, 2000 + n);
        const Vec forward = RealForward(a);
        E().RealDFT(n, 1, a.data());
        EXPECT_LE(MaxAbsDiff(a, forward), Tolerance(n));

        // The inverse gets fresh random input rather than the forward result, so errors that
        // cancel in a round trip still show here.
        Vec b = RandomValues(n, 3000 + n);
        const Vec inverse = RealInverse(b);
        E().RealDFT(n, -1, b.data());
        EXPECT_LE(MaxAbsDiff(b, inverse), Tolerance(n));
    }
}

TEST_P(BuiltinFFT, CosineAndSineTransformsMatchDefinition)
{
    for (std::int64_t n = 2; n <= kMaxNaive; n *= 2) {
        for (int direction : {1, -1}) {
            SCOPED_TRACE("n=" + std::to_string(n) + " direction=" + std::to_string(direction));
            Vec c = RandomValues(n, 4000 + n);
            const Vec dct = DCT(c, direction);
            E().DCT(n, direction, c.data());
            EXPECT_LE(MaxAbsDiff(c, dct), Tolerance(n)) << "DCT";

            Vec s = RandomValues(n, 5000 + n);
            const Vec dst = DST(s, direction);
            E().DST(n, direction, s.data());
            EXPECT_LE(MaxAbsDiff(s, dst), Tolerance(n)) << "DST";
        }
    }
}

TEST_P(BuiltinFFT, SymmetricAndAntisymmetricTransformsMatchDefinition)
{
    for (std::int64_t n = 2; n <= kMaxNaive; n *= 2) {
        SCOPED_TRACE("n=" + std::to_string(n));
        // Here n counts intervals, so the array has n + 1 values with both ends included; n = 2
        // transforms three values.
        Vec c = RandomValues(n + 1, 6000 + n);
        const Vec expectedC = CosineRDFT(c);
        E().CosineRDFT(n, c.data());
        EXPECT_LE(MaxAbsDiff(c, expectedC), Tolerance(n)) << "CosineRDFT";

        Vec s = RandomValues(n, 7000 + n);
        s[0] = 123.0; // ignored on input
        const Vec expectedS = SineRDFT(s);
        E().SineRDFT(n, s.data());
        // The first output must be exactly zero, not merely small: the 123.0 put there has to be
        // overwritten.
        EXPECT_EQ(s[0], 0.0);
        EXPECT_LE(MaxAbsDiff(s, expectedS), Tolerance(n)) << "SineRDFT";
    }
}

// The inverse relations the callers rely on, up to 2^20 values.
TEST_P(BuiltinFFT, RoundTripsReturnTheInput)
{
    for (std::int64_t n = 2; n <= (std::int64_t(1) << 20); n *= 2) {
        SCOPED_TRACE("n=" + std::to_string(n));
        const Vec x = RandomValues(n, 8000 + n);

        Vec r = x;
        E().RealDFT(n, 1, r.data());
        E().RealDFT(n, -1, r.data());
        // Forward then inverse multiplies the input by n/2. For n = 2, {3, 1} becomes {4, 2} and
        // then {3, 1} again, so the factor 2/n is 1.
        for (auto& v : r)
            v *= 2.0 / double(n);
        EXPECT_LE(MaxAbsDiff(r, x), 1e-12);

        Vec c = x;
        E().ComplexDFT(n, 1, c.data());
        E().ComplexDFT(n, -1, c.data());
        // The n doubles are n/2 complex points, and the unscaled pair of transforms multiplies by
        // that count.
        for (auto& v : c)
            v /= double(n / 2);
        EXPECT_LE(MaxAbsDiff(c, x), 1e-12);
    }
}

// The inverse relations of the cosine and sine transforms, at lengths beyond
// the naive sums.
TEST_P(BuiltinFFT, CosineAndSineInverseRelationsHoldUpTo65536)
{
    for (std::int64_t n = 2; n <= 65536; n *= 2) {
        SCOPED_TRACE("n=" + std::to_string(n));
        const double back = 2.0 / double(n);
        for (auto transform : {E().DCT, E().DST}) {
            const Vec x = RandomValues(n, 11000 + n);
            Vec a = x;
            transform(n, -1, a.data());
            // The first coefficient must be halved between the backward and the forward pass. With
            // the DCT at n = 2, {3, 1} gives {4, sqrt 2}; halving gives {2, sqrt 2}, and the
            // forward pass returns 2 + 1 = 3 and 2 - 1 = 1.
            a[0] *= 0.5;
            transform(n, 1, a.data());
            for (auto& v : a)
                v *= back;
            EXPECT_LE(MaxAbsDiff(a, x), 1e-12);
        }

        const Vec x = RandomValues(n + 1, 12000 + n);
        Vec c = x;
        // Both end values are halved before each pass. For n = 2, {1, 2, 4} becomes {0.5, 2, 2},
        // transforms to {4.5, -1.5, 0.5}, is halved to {2.25, -1.5, 0.25} and transforms back to
        // {1, 2, 4}.
        c[0] *= 0.5;
        c[n] *= 0.5;
        E().CosineRDFT(n, c.data());
        c[0] *= 0.5;
        c[n] *= 0.5;
        E().CosineRDFT(n, c.data());
        for (auto& v : c)
            v *= back;
        EXPECT_LE(MaxAbsDiff(c, x), 1e-12) << "CosineRDFT";

        // Drops the last of the n + 1 values, as the sine transform takes n. Its first input is
        // ignored and comes back as zero, hence the change to expected.
        Vec s(x.begin(), x.end() - 1), expected = s;
        expected[0] = 0.0;
        E().SineRDFT(n, s.data());
        E().SineRDFT(n, s.data());
        for (auto& v : s)
            v *= back;
        EXPECT_LE(MaxAbsDiff(s, expected), 1e-12) << "SineRDFT";
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, BuiltinFFT, ::testing::ValuesIn(RunnableBuilds()), BuildName);

// Small cases whose values are known by hand; they pin the sign of the
// layout (I_k is the sine sum) and the degenerate lengths.
TEST(BuiltinFFTCases, HandValues)
{
    const double h = std::sqrt(0.5);
    // run is a plain function pointer, so the lambdas in the table cannot capture anything.
    struct Case {
        const char* what;
        void (*run)(double*);
        Vec in, out;
    };
    // Real output keeps R_0 in slot 0, R_(n/2) in slot 1, then R_k and I_k in slots 2k and 2k + 1.
    // For {0, 1, 0, -1}, I_1 = 1 + 1 = 2 lands in slot 3. Complex n = 4 is the sum and difference
    // of 1+2i and 3+5i, the same in both directions.
    const Case cases[] = {
        {"complex n=2 unchanged", [](double* a) { DSP::ComplexDFT(2, 1, a); }, {3, 4}, {3, 4}},
        {"complex n=4 forward", [](double* a) { DSP::ComplexDFT(4, 1, a); }, {1, 2, 3, 5}, {4, 7, -2, -3}},
        {"complex n=4 backward", [](double* a) { DSP::ComplexDFT(4, -1, a); }, {1, 2, 3, 5}, {4, 7, -2, -3}},
        {"real n=2 forward", [](double* a) { DSP::RealDFT(2, 1, a); }, {3, 1}, {4, 2}},
        {"real n=2 inverse", [](double* a) { DSP::RealDFT(2, -1, a); }, {3, 1}, {2, 1}},
        {"real impulse", [](double* a) { DSP::RealDFT(8, 1, a); }, {1, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 1, 0, 1, 0}},
        {"sine gives +n/2", [](double* a) { DSP::RealDFT(4, 1, a); }, {0, 1, 0, -1}, {0, 0, 0, 2}},
        {"cosine gives n/2", [](double* a) { DSP::RealDFT(4, 1, a); }, {1, 0, -1, 0}, {0, 0, 2, 0}},
        {"DCT n=2 backward", [](double* a) { DSP::DCT(2, -1, a); }, {3, 1}, {4, 2 * h}},
        {"CosineRDFT n=2", [](double* a) { DSP::CosineRDFT(2, a); }, {1, 2, 4}, {7, -3, 3}},
    };
    for (const auto& c : cases) {
        Vec a = c.in;
        c.run(a.data());
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], c.out[i], 1e-15) << c.what << " [" << i << "]";
    }
}

TEST(BuiltinFFTCases, SineGivesPositiveHalfLengthAtEveryLength)
{
    // Starts at 4 because slot 3, where I_1 is expected, does not exist in an array of two.
    for (std::int64_t n = 4; n <= 65536; n *= 2) {
        Vec a(n);
        for (std::int64_t j = 0; j < n; ++j)
            a[j] = double(SinTurn(j, n));
        DSP::RealDFT(n, 1, a.data());
        Vec expected(n, 0.0);
        expected[3] = double(n) / 2;
        EXPECT_LE(MaxAbsDiff(a, expected), 1e-9) << "n=" << n;
    }
}

TEST(BuiltinFFTCases, SineRDFTTwiceGivesHalfLengthTimesInput)
{
    for (std::int64_t n : {2, 4, 64, 1024}) {
        Vec x = RandomValues(n, 9000 + n);
        // The transform ignores the first input, so a nonzero value there could not come back.
        x[0] = 0;
        Vec a = x;
        DSP::SineRDFT(n, a.data());
        DSP::SineRDFT(n, a.data());
        for (auto& v : a)
            v /= double(n) / 2;
        EXPECT_LE(MaxAbsDiff(a, x), 1e-13) << "n=" << n;
    }
}

TEST(BuiltinFFTCases, BuildsAgreeToRounding)
{
    if (!DSP::FFT::CanRunAvx2Build())
        GTEST_SKIP() << "processor or system cannot run the AVX2 build";
    for (std::int64_t n = 2; n <= (std::int64_t(1) << 18); n *= 2) {
        Vec a = RandomValues(n, 10000 + n), b = a;
        DSP::FFT::Avx2::Entries.RealDFT(n, 1, a.data());
        DSP::FFT::Sse2::Entries.RealDFT(n, 1, b.data());
        // The builds may round differently, so the bound grows with sqrt(n): about 1.3e-13 at n =
        // 4 and 3.3e-11 at n = 2^18.
        EXPECT_LE(MaxAbsDiff(a, b), 1e-15 * std::sqrt(double(n)) * 64) << "n=" << n;
    }
}

TEST(BuiltinFFTCases, TableHoldsTheBuildTheMachineCanRun)
{
    // Function addresses are compared because the results of the two builds are too close to tell
    // which one is in the table.
    const auto& expected = DSP::FFT::CanRunAvx2Build() ? DSP::FFT::Avx2::Entries : DSP::FFT::Sse2::Entries;
    EXPECT_EQ(DSP::IsAvx2FFTSelected(), DSP::FFT::CanRunAvx2Build());
    EXPECT_EQ(DSP::FFTEntryTable.ComplexDFT, expected.ComplexDFT);
    EXPECT_EQ(DSP::FFTEntryTable.RealDFT, expected.RealDFT);
    EXPECT_EQ(DSP::FFTEntryTable.DCT, expected.DCT);
    EXPECT_EQ(DSP::FFTEntryTable.DST, expected.DST);
    EXPECT_EQ(DSP::FFTEntryTable.CosineRDFT, expected.CosineRDFT);
    EXPECT_EQ(DSP::FFTEntryTable.SineRDFT, expected.SineRDFT);
}

} // namespace
