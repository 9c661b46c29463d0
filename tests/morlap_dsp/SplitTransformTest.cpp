// The equaliser's transform split on threads against the one whole-channel
// transform it replaces: the same bins, the same filtered samples within
// rounding, at sizes with one and with several splitting passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "DspSupport.h"
#include "ExactFilter.h"
#include "Morlap/SplitChannelFilter.h"
#include "common/DSP/FFT.h"
#include "common/DSP/FrequencyFilter.h"

using namespace DspTest;

namespace {

double MaxAbs(const std::vector<double>& x)
{
    double m = 0;
    for (double v : x)
        m = std::max(m, std::abs(v));
    return m;
}

struct Size {
    std::uint64_t n;
    std::uint64_t leafPoints; // small ones force several passes
    unsigned levels;
};

const Size kSizes[] = {
    {64, WaveUtil::CSplitRealTransform::kLeafPoints, 1},      {1024, 8, 3},       {1 << 15, 64, 4},
    {1 << 17, WaveUtil::CSplitRealTransform::kLeafPoints, 1}, {1 << 17, 4096, 2},
};

TEST(SplitTransform, ForwardGivesTheBuiltInBinsAndInverseTheValues)
{
    for (const Size& size : kSizes) {
        SCOPED_TRACE(testing::Message() << size.n << " values, leaves of " << size.leafPoints);
        const WaveUtil::CSplitRealTransform transform(size.n, size.leafPoints);
        EXPECT_EQ(transform.Levels(), size.levels);
        const auto x = Noise(size.n, 7);
        std::vector<double> whole = x, split = x;
        DSP::RealDFT(static_cast<std::int64_t>(size.n), 1, whole.data());
        transform.Forward(split.data());
        const double tolerance = 1e-13 * MaxAbs(whole);
        EXPECT_NEAR(split[0], whole[0], tolerance);
        EXPECT_NEAR(split[1], whole[1], tolerance);
        double worst = 0;
        for (std::uint64_t k = 1; k < size.n / 2; ++k) {
            const std::uint64_t at = transform.Bin(k);
            worst = std::max({worst, std::abs(split[at] - whole[2 * k]), std::abs(split[at + 1] - whole[2 * k + 1])});
        }
        EXPECT_LE(worst, tolerance);

        transform.Inverse(split.data(), 2.0 / static_cast<double>(size.n));
        worst = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            worst = std::max(worst, std::abs(split[i] - x[i]));
        EXPECT_LE(worst, 1e-13);
    }
}

// Curves with corners between bins, on bins, at half the Nyquist bin (which
// pairs with itself) and at the Nyquist bin.
struct Curve {
    const char* name;
    double smoothing;
    bool logarithmic;
    std::vector<std::pair<double, double>> points;
    std::vector<bool> flat;
};

std::vector<Curve> Curves()
{
    return {
        {"ten octave bands", 0.5, true, {{31.5, 1}, {125, 1.5}, {250, 1}, {1000, 0.708}, {8000, 1.26}, {16000, 1}}, {}},
        {"steps at the middle and Nyquist bins", 0, false, {{0, 2}, {11025, 0.5}, {22050, 3}}, {true, true, true}},
        {"linear ramps, smoothed", 300, false, {{200, 0.1}, {5000, 4}, {12000, 0.25}}, {false, true, false}},
    };
}

DSP::CFrequencyFilter MakeFilter(const Curve& c)
{
    DSP::CFrequencyFilter filter(44100, c.smoothing, c.logarithmic);
    for (std::size_t i = 0; i < c.points.size(); ++i)
        filter.AddPoint(c.points[i].first, c.points[i].second, i < c.flat.size() && c.flat[i]);
    return filter;
}

TEST(SplitTransform, FilterMatchesTheWholeChannelTransform)
{
    for (const Size& size : kSizes) {
        if (size.n < 32768)
            continue;
        for (const Curve& curve : Curves()) {
            SCOPED_TRACE(testing::Message()
                         << size.n << " values, leaves of " << size.leafPoints << ", " << curve.name);
            const auto x = Noise(size.n, 3);
            fast_stl::fast_vector<double> whole(x.data(), x.data() + x.size());
            std::vector<double> split = x;
            auto reference = MakeFilter(curve);
            DSP::ApplyFrequencyFilterFFT(whole, reference, nullptr);
            auto filter = MakeFilter(curve);
            WaveUtil::CSplitRealTransform(size.n, size.leafPoints)
                .Filter(split.data(), filter, 2.0 / static_cast<double>(size.n));
            double worst = 0;
            for (std::size_t i = 0; i < x.size(); ++i)
                worst = std::max(worst, std::abs(split[i] - whole[i]));
            EXPECT_LE(worst, 1e-13);
            EXPECT_GT(MaxAbs(split), 0.1);
        }
    }
}

// The split transform is as exact as the whole-channel one: the twiddles of
// long runs of butterflies (a whole block of leaves; several passes) stay
// within an ulp or two, or the error grows several times the whole one's.
TEST(SplitTransform, FilterIsAsExactAsTheWholeChannelTransform)
{
    const Size sizes[] = {{1 << 16, WaveUtil::CSplitRealTransform::kLeafPoints, 1}, {1 << 17, 4096, 2}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.n << " values, leaves of " << size.leafPoints);
        const auto x = Noise(size.n, 13);
        const Curve curve = Curves()[0];
        auto exactFilter = MakeFilter(curve);
        const auto exact = ExactFilter::Filtered(x, exactFilter);
        fast_stl::fast_vector<double> whole(x.data(), x.data() + x.size());
        auto reference = MakeFilter(curve);
        DSP::ApplyFrequencyFilterFFT(whole, reference, nullptr);
        std::vector<double> split = x;
        auto filter = MakeFilter(curve);
        WaveUtil::CSplitRealTransform(size.n, size.leafPoints)
            .Filter(split.data(), filter, 2.0 / static_cast<double>(size.n));
        double wholeError = 0, splitError = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            wholeError = std::max(wholeError, std::abs(whole[i] - exact[i]));
            splitError = std::max(splitError, std::abs(split[i] - exact[i]));
        }
        const double bound = 16 * std::numeric_limits<double>::epsilon() * MaxAbs(exact);
        EXPECT_LE(wholeError, bound);
        EXPECT_LE(splitError, bound);
    }
}

// A script run on two machines must give the same file: any number of
// threads gives the same bytes. The sizes have several pieces in every pass,
// piece bounds inside a block (several splitting passes) and blocks smaller
// than a piece (small leaves).
TEST(SplitTransform, FilterGivesTheSameBytesWithAnyNumberOfWorkers)
{
    const Size sizes[] = {{1 << 18, 4096, 3}, {1 << 17, 64, 5}};
    for (const Size& size : sizes) {
        const auto x = Noise(size.n, 9);
        std::vector<double> one;
        for (unsigned workers : {1u, 2u, 3u, 8u}) {
            SCOPED_TRACE(testing::Message()
                         << size.n << " values, leaves of " << size.leafPoints << ", " << workers << " workers");
            const WaveUtil::CSplitRealTransform transform(size.n, size.leafPoints, workers);
            ASSERT_EQ(transform.Levels(), size.levels);
            auto filter = MakeFilter(Curves()[0]);
            std::vector<double> y = x;
            transform.Filter(y.data(), filter, 2.0 / static_cast<double>(size.n));
            if (one.empty()) {
                one = y;
                continue;
            }
            const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
            EXPECT_EQ(std::mismatch(y.begin(), y.end(), one.begin(), same).first - y.begin(), y.end() - y.begin())
                << "the first difference";
        }
    }
}

TEST(SplitTransform, FilterChannelPadsLikeTheWholeChannelTransform)
{
    // Lengths just above a power of two (most padding), just below, and one
    // short enough for the whole-channel path.
    for (std::size_t n : {65537u, 131071u, 1000u}) {
        SCOPED_TRACE(n);
        const auto x = Noise(n, 11);
        fast_stl::fast_vector<double> whole(x.data(), x.data() + n), split(x.data(), x.data() + n);
        auto reference = MakeFilter(Curves()[0]);
        auto filter = MakeFilter(Curves()[0]);
        DSP::ApplyFrequencyFilterFFT(whole, reference, nullptr);
        WaveUtil::FilterChannel(split, filter, nullptr);
        ASSERT_EQ(split.size(), n);
        double worst = 0;
        for (std::size_t i = 0; i < n; ++i)
            worst = std::max(worst, std::abs(split[i] - whole[i]));
        EXPECT_LE(worst, 1e-13);
    }
}

// -FFTW asks for FFTW's numbers: a long channel then takes the whole-channel
// transform (FFTW's when the library loads), bit for bit.
TEST(SplitTransform, FftwSwitchedOnKeepsTheWholeChannelTransform)
{
    const std::size_t n = 65537;
    const auto x = Noise(n, 5);
    fast_stl::fast_vector<double> whole(x.data(), x.data() + n), channel(x.data(), x.data() + n);
    auto reference = MakeFilter(Curves()[0]);
    auto filter = MakeFilter(Curves()[0]);
    DSP::FFTWEnabled = true;
    DSP::ApplyFrequencyFilterFFT(whole, reference, nullptr);
    WaveUtil::FilterChannel(channel, filter, nullptr);
    DSP::FFTWEnabled = false;
    ASSERT_EQ(channel.size(), n);
    EXPECT_TRUE(std::equal(channel.begin(), channel.end(), whole.begin()));
}

} // namespace
