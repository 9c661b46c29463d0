// The time-stretch library beside the programs, driven the way the time
// stretch command drives it: exact output lengths, output lined up with the
// input, repeatable results; and a library that stops producing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/DSP/DiracInstance.h"
#include "common/DSP/DiracLibrary.h"

namespace {

constexpr double kRate = 44100.0;

// Silence with a 440 Hz tone burst from `onset` on.
std::vector<double> Burst(std::size_t n, std::size_t onset)
{
    std::vector<double> x(n, 0.0);
    for (std::size_t i = onset; i < n; ++i)
        x[i] = 0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i - onset) / kRate);
    return x;
}

// First sample whose magnitude exceeds the level.
std::size_t Onset(const std::vector<double>& x, double level)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > level)
            return i;
    return x.size();
}

class TimeStretch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library.LoadFrom(KORVEX_BIN_DIR)); }

    // One channel through an instance, in its own storage as the command does.
    std::vector<double> Stretch(const std::vector<double>& in, double time, double pitch, int lambda = 0,
                                int quality = 0, std::uint64_t* written = nullptr)
    {
        DSP::CDiracInstance instance(library, 200 + lambda, 300 + quality, static_cast<float>(kRate));
        EXPECT_TRUE(instance.IsValid());
        const auto outLen = static_cast<std::uint64_t>(static_cast<double>(in.size()) * time);
        std::vector<double> data(std::max<std::uint64_t>(in.size(), outLen));
        std::copy(in.begin(), in.end(), data.begin());
        const std::uint64_t n = instance.ProcessChannel(data.data(), in.size(), outLen, static_cast<float>(time),
                                                        static_cast<float>(pitch), nullptr);
        if (written)
            *written = n;
        data.resize(std::min<std::uint64_t>(n, data.size()));
        return data;
    }

    DSP::CDiracLibrary library;
};

TEST_F(TimeStretch, OutputHasTheAskedLengthAndFollowsTheInputOnset)
{
    const std::size_t n = 60000, onset = 20000;
    const auto in = Burst(n, onset);
    // Unstretched output must line up to a few samples; stretched output
    // within the smearing of the engine's frames (20 ms), far less than its
    // start delay.
    struct Case {
        double time, pitch;
        int lambda, quality;
        double tolerance;
    };
    for (const Case c : {Case{1.0, 1.0, 0, 0, 30}, Case{1.0, 1.0, 3, 3, 30}, Case{1.25, 1.0, 0, 0, 882},
                         Case{0.5, 1.0, 3, 1, 882}, Case{2.0, 1.5, 5, 2, 882}, Case{0.8, 1.0, 1, 3, 882}}) {
        SCOPED_TRACE(testing::Message() << "time " << c.time << " pitch " << c.pitch << " lambda " << c.lambda
                                        << " quality " << c.quality);
        std::uint64_t written = 0;
        const auto out = Stretch(in, c.time, c.pitch, c.lambda, c.quality, &written);
        EXPECT_EQ(written, static_cast<std::uint64_t>(n * c.time));
        EXPECT_NEAR(static_cast<double>(Onset(out, 0.05)), onset * c.time, c.tolerance);
        // And it carries the tone at full level to the end.
        double peak = 0;
        for (std::size_t i = out.size() * 3 / 4; i < out.size(); ++i)
            peak = std::max(peak, std::fabs(out[i]));
        EXPECT_GT(peak, 0.3);
    }
}

TEST_F(TimeStretch, ResultsRepeatAndAResetStartsAFreshStream)
{
    const auto in = Burst(30000, 5000);
    DSP::CDiracInstance instance(library, 202, 302, static_cast<float>(kRate));
    ASSERT_TRUE(instance.IsValid());
    std::vector<std::vector<double>> runs;
    for (int run = 0; run < 2; ++run) {
        std::vector<double> data(45000);
        std::copy(in.begin(), in.end(), data.begin());
        ASSERT_EQ(instance.ProcessChannel(data.data(), in.size(), 45000, 1.5f, 0.9f, nullptr), 45000u);
        runs.push_back(data);
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(Stretch(in, 1.5, 0.9, 2, 2), runs[0]);
}

TEST_F(TimeStretch, ShortAndEmptyInputs)
{
    for (std::size_t n : {0u, 1u, 100u}) {
        std::uint64_t written = 99;
        const auto out = Stretch(std::vector<double>(n, 0.1), 2.0, 1.0, 0, 0, &written);
        EXPECT_EQ(written, 2 * n);
    }
}

TEST(TimeStretchLibrary, CreationRefusesValuesOutOfRange)
{
    DSP::CDiracLibrary library;
    ASSERT_TRUE(library.LoadFrom(KORVEX_BIN_DIR));
    for (auto [lambda, quality] : {std::pair{199, 300}, {206, 300}, {200, 299}, {200, 304}}) {
        DSP::CDiracInstance instance(library, lambda, quality, 44100.0f);
        EXPECT_FALSE(instance.IsValid()) << lambda << " " << quality;
    }
}

TEST(TimeStretchLibrary, ALibraryThatStopsProducingEndsTheChannelShort)
{
    DSP::CDiracLibrary library;
    ASSERT_TRUE(library.LoadFrom(STALLING_LIBRARY_DIR));
    DSP::CDiracInstance instance(library, 200, 300, 44100.0f);
    ASSERT_TRUE(instance.IsValid());
    std::vector<double> data(5000, 0.0);
    EXPECT_EQ(instance.ProcessChannel(data.data(), 2500, 5000, 2.0f, 1.0f, nullptr), 1000u);
    EXPECT_EQ(data[999], 0.25);
}

} // namespace
