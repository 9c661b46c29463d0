// FIR filters: responses of the four designs at chosen frequencies, centring,
// direct and FFT convolution against each other and the convolution sum, the
// choice of kind and its failure names, and the moving average.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "DspSupport.h"
#include "common/DSP/FIRFilter.h"

using namespace DspTest;

namespace {

constexpr double kRate = 44100;

// y[k] = sum over j of taps[D + j] x[k + j], zeros outside the signal.
std::vector<double> ConvolutionSum(const std::vector<double>& x, const fast_stl::fast_vector<double>& taps)
{
    const auto d = static_cast<std::ptrdiff_t>(taps.size() / 2);
    const auto n = static_cast<std::ptrdiff_t>(x.size());
    std::vector<double> y(x.size(), 0.0);
    for (std::ptrdiff_t k = 0; k < n; ++k)
        for (std::ptrdiff_t j = -d; j <= d; ++j)
            if (k + j >= 0 && k + j < n)
                y[static_cast<std::size_t>(k)] +=
                    taps[static_cast<std::size_t>(d + j)] * x[static_cast<std::size_t>(k + j)];
    return y;
}

DSP::CLowPassFilter LowPass(double fc, std::uint64_t degree)
{
    DSP::CLowPassFilter f(degree);
    f.DesignLowPass(fc / kRate, DSP::KaiserWindow(degree));
    return f;
}

TEST(FirResponse, DesignsPassAndStopWhereTheirEdgesSay)
{
    // Pass band within 0.1 dB; the Kaiser window's 60 dB side lobes in the
    // stop band; half amplitude at a low-pass cutoff.
    struct Case {
        const char* what;
        double low, high;
        double f, gain, tolerance;
    };
    const double passTol = 1.0 - std::pow(10.0, -0.1 / 20.0);
    const Case cases[] = {
        {"low-pass pass", -1, 1000, 300, 1.0, passTol},        {"low-pass stop", -1, 1000, 3000, 0.0, 2e-3},
        {"low-pass edge", -1, 1000, 1000, 0.5, 0.01},          {"high-pass pass", 1000, -1, 3000, 1.0, passTol},
        {"high-pass stop", 1000, -1, 200, 0.0, 2e-3},          {"band-pass centre", 1000, 5000, 3000, 1.0, passTol},
        {"band-pass below", 1000, 5000, 150, 0.0, 2e-3},       {"band-pass above", 1000, 5000, 9000, 0.0, 2e-3},
        {"band-reject centre", 5000, 1000, 3000, 0.0, 2e-3},   {"band-reject below", 5000, 1000, 150, 1.0, passTol},
        {"band-reject above", 5000, 1000, 9000, 1.0, passTol},
    };
    for (const Case& c : cases)
        for (bool fft : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (fft ? " FFT" : " direct"));
            CWaveFileCalculator calc;
            calc.Stack().push_front(MakeItem({Sine(c.f, 44100, kRate, 1.0)}));
            if (fft)
                calc.FIRFilterFFT(c.low, c.high, 100);
            else
                calc.FIRFilter(c.low, c.high, 100);
            const auto y = Values(calc.Stack().front());
            ASSERT_EQ(y.size(), 44100u);
            EXPECT_NEAR(AmplitudeAt(y, c.f, 4410, 39690), c.gain, c.tolerance);
        }
}

TEST(FirResponse, AnImpulseComesOutAsTheTapsCentredOnIt)
{
    const std::uint64_t d = 20;
    const auto filter = LowPass(1000, d);
    for (bool fft : {false, true}) {
        std::vector<double> x(1001, 0.0);
        x[500] = 1.0;
        CWaveFileEx item = MakeItem({x});
        auto f = LowPass(1000, d);
        if (fft)
            item.ApplyFIRFilterFFT(f);
        else
            item.ApplyFIRFilter(f);
        const auto y = Values(item);
        // Centre value 2 fc / rate (window 1 there), no delay, no spread past D.
        EXPECT_NEAR(y[500], 2.0 * 1000 / kRate, 1e-15);
        for (std::uint64_t j = 0; j <= d; ++j) {
            EXPECT_NEAR(y[500 + j], filter.taps[d + j], 1e-15);
            EXPECT_NEAR(y[500 - j], filter.taps[d - j], 1e-15);
        }
        EXPECT_NEAR(y[500 + d + 1], 0.0, 1e-15);
        EXPECT_NEAR(y[500 - d - 1], 0.0, 1e-15);
    }
}

TEST(FirConvolution, DirectAndFFTAgreeWithTheConvolutionSum)
{
    // Degree 100: 201 taps, 4096-point blocks of 3896 outputs; a single
    // block holds up to 3895 samples.
    const std::uint64_t d = 100;
    for (std::size_t n : {1u, 2u, 50u, 300u, 3895u, 3896u, 7792u, 7793u, 50000u}) {
        SCOPED_TRACE(n);
        const auto x = Noise(n, static_cast<unsigned>(n));
        auto f1 = LowPass(2000, d);
        auto f2 = LowPass(2000, d);
        CWaveFileEx direct = MakeItem({x, x});
        CWaveFileEx fft = MakeItem({x, x});
        direct.ApplyFIRFilter(f1);
        fft.ApplyFIRFilterFFT(f2);
        const auto a = Values(direct), b = Values(fft, 1);
        ASSERT_EQ(a.size(), n);
        ASSERT_EQ(b.size(), n);
        double diff = 0;
        for (std::size_t i = 0; i < n; ++i)
            diff = std::max(diff, std::fabs(a[i] - b[i]));
        EXPECT_LT(diff, 1e-12);
        if (n <= 7793) {
            const auto ref = ConvolutionSum(x, f1.taps);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_NEAR(a[i], ref[i], 1e-13) << i;
        }
    }
}

TEST(FirConvolution, PiecesRunInAnyOrderGiveTheWholeChannelsSamples)
{
    // Degree 10: 256-point blocks of 236 outputs. Pieces run last first, so
    // every piece finds its neighbours' outputs where its edge inputs were.
    const std::size_t n = 21 * 236 + 5, b = 236;
    const auto x = Noise(n, 3);
    const auto f = LowPass(1500, 10);
    fast_stl::fast_vector<double> whole(x.data(), x.data() + n);
    ASSERT_TRUE(DSP::ConvolveFFT(whole, f.taps));
    const std::vector<std::vector<std::size_t>> cuts = {
        {0, b, n}, {0, 3 * b, 4 * b, 21 * b, n}, {0, 21 * b, n}, // the last piece shorter than the degree
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.size());
        fast_stl::fast_vector<double> y(x.data(), x.data() + n);
        DSP::CFFTConvolver convolver;
        ASSERT_TRUE(convolver.Prepare(n, f.taps));
        ASSERT_EQ(convolver.BlockLength(), b);
        std::vector<DSP::CFFTConvolver::Piece> pieces;
        for (std::size_t i = 0; i + 1 < cut.size(); ++i)
            pieces.push_back(convolver.MakePiece(y.data(), cut[i], cut[i + 1]));
        for (auto p = pieces.rbegin(); p != pieces.rend(); ++p)
            convolver.Run(*p);
        EXPECT_TRUE(std::equal(y.begin(), y.end(), whole.begin()));
    }
}

TEST(FirConvolution, AnItemsChannelsMatchEachConvolvedAlone)
{
    // The item's channels are cut into pieces on the worker pool. Distinct
    // signals show a channel or piece mixed up with another; the samples
    // must not differ at all from one channel convolved on this thread.
    const std::size_t n = 60000;
    std::vector<std::vector<double>> in;
    for (unsigned c = 0; c < 3; ++c)
        in.push_back(Noise(n, 7 + c));
    auto f = LowPass(1500, 10);
    CWaveFileEx item = MakeItem(in);
    item.ApplyFIRFilterFFT(f);
    for (std::size_t c = 0; c < in.size(); ++c) {
        SCOPED_TRACE(c);
        fast_stl::fast_vector<double> alone(in[c].data(), in[c].data() + n);
        ASSERT_TRUE(DSP::ConvolveFFT(alone, f.taps));
        EXPECT_EQ(Values(item, c), std::vector<double>(alone.begin(), alone.end()));
    }
}

TEST(FirConvolution, ConvolveFFTRefusesTooShortInput)
{
    fast_stl::fast_vector<double> one(1, 0.5);
    const auto f = LowPass(1000, 10);
    EXPECT_FALSE(DSP::ConvolveFFT(one, f.taps));
    fast_stl::fast_vector<double> x(100, 1.0), oneTap(1, 2.0);
    EXPECT_FALSE(DSP::ConvolveFFT(x, oneTap));
    EXPECT_EQ(x[0], 1.0);
}

TEST(FirCommands, KindIsChosenByTheEdgesAndFailsUnderItsName)
{
    // "" = success. The cut-offs above half the rate (22050) hand over or
    // pass through before any check, so degree 0 still succeeds there.
    struct Case {
        double low, high;
        std::int64_t degree;
        const char* failure;
    };
    const Case cases[] = {
        {-1, -1, 100, "DoFilter"},
        {500, 500, 100, "DoFilter"},
        {-1, 1000, 0, "LowPassFilter"},
        {1000, -1, 0, "HighPassFilter"},
        {1000, 2000, 0, "BandPassFilter"},
        {2000, 1000, 0, "BandRejectFilter"},
        {-1, 30000, 0, ""},
        {30000, -1, 0, ""},
        {1000, 30000, 0, "BandPassFilter"},
        {30000, 1000, 0, "BandRejectFilter"},
        {-1, 1000, -5, "LowPassFilter"},
        {NAN, 1000, 10, "BandPassFilter"},
    };
    for (const Case& c : cases)
        for (bool fft : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.low << " " << c.high << " " << c.degree << (fft ? " FFT" : ""));
            CWaveFileCalculator calc;
            calc.Stack().push_front(MakeItem({{0.1, 0.2, 0.3}}));
            EXPECT_EQ(Failure([&] {
                          fft ? calc.FIRFilterFFT(c.low, c.high, c.degree) : calc.FIRFilter(c.low, c.high, c.degree);
                      }),
                      c.failure);
            if (*c.failure) {
                EXPECT_EQ(Values(calc.Stack().front()), (std::vector<double>{0.1, 0.2, 0.3}));
            }
        }
    CWaveFileCalculator empty;
    EXPECT_EQ(Failure([&] { empty.FIRFilter(-1, 1000, 10); }), "LowPassFilter");
    EXPECT_EQ(Failure([&] { empty.FIRFilter(1000, 2000, 10); }), "BandPassFilter");
    EXPECT_EQ(Failure([&] { empty.FIRFilter(-1, -1, 10); }), "DoFilter");
}

TEST(FirCommands, EdgesAboveHalfTheRate)
{
    const auto x = Noise(2000);
    auto run = [&](auto command) {
        CWaveFileCalculator calc;
        calc.Stack().push_front(MakeItem({x}));
        command(calc);
        return Values(calc.Stack().front());
    };
    // A low-pass above half the rate leaves the item; a high-pass silences it.
    EXPECT_EQ(run([](auto& c) { c.FIRFilter(-1, 30000, 10); }), x);
    EXPECT_EQ(run([](auto& c) { c.FIRFilter(30000, -1, 10); }), std::vector<double>(2000, 0.0));
    // A band whose upper edge is above half the rate is a high-pass at its
    // lower edge; a band-reject one a low-pass at its lower edge.
    EXPECT_EQ(run([](auto& c) { c.FIRFilter(1000, 30000, 10); }), run([](auto& c) { c.FIRFilter(1000, -1, 10); }));
    EXPECT_EQ(run([](auto& c) { c.FIRFilter(30000, 1000, 10); }), run([](auto& c) { c.FIRFilter(-1, 1000, 10); }));
}

TEST(FirCommands, AverageFilter)
{
    struct Case {
        std::vector<double> in;
        std::int64_t degree;
        std::vector<double> out;
    };
    // Zeros outside the signal: the ends average fewer real samples.
    const Case cases[] = {
        {{3, 3, 3, 3, 3}, 1, {2, 3, 3, 3, 2}},
        {{1, 2}, 5, {3.0 / 11, 3.0 / 11}},
        {{0, 0, 9, 0, 0, 0}, 2, {1.8, 1.8, 1.8, 1.8, 1.8, 0}},
    };
    for (const Case& c : cases) {
        CWaveFileCalculator calc;
        calc.Stack().push_front(MakeItem({c.in}));
        calc.AverageFilter(c.degree);
        const auto y = Values(calc.Stack().front());
        ASSERT_EQ(y.size(), c.out.size());
        for (std::size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(y[i], c.out[i], 1e-12) << i;
    }
    CWaveFileCalculator calc;
    EXPECT_EQ(Failure([&] { calc.AverageFilter(2); }), "AverageFilter");
    calc.Stack().push_front(MakeItem({{1, 2}}));
    EXPECT_EQ(Failure([&] { calc.AverageFilter(0); }), "AverageFilter");
    EXPECT_EQ(Failure([&] { calc.AverageFilter(-3); }), "AverageFilter");
}

TEST(FirCommands, ShortChannelsAreFilteredAsIfSurroundedByZeros)
{
    // One sample: the FFT path falls back to the direct one.
    CWaveFileCalculator calc;
    calc.Stack().push_front(MakeItem({{0.5}}));
    calc.FIRFilterFFT(-1, 1000, 10);
    EXPECT_NEAR(Values(calc.Stack().front())[0], 0.5 * 2.0 * 1000 / kRate, 1e-15);
}

} // namespace
