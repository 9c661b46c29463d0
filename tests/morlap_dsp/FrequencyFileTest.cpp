// Filter data files and the frequency-domain commands: which lines are
// points, gains of tones at exact bins against the curves the points mean,
// and the coloured-noise slope.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DspSupport.h"
#include "common/DSP/FrequencyFilter.h"
#include "tests/support/TempFolder.h"

using namespace DspTest;

namespace {

namespace fs = std::filesystem;
constexpr double kRate = 44100;
constexpr std::size_t kN = 65536; // one transform, no padding
constexpr double kBin = kRate / kN;

class FrequencyFile : public korvex_test::TempFolderTest {
protected:
    void SetUp() override
    {
        korvex_test::TempFolderTest::SetUp();
        dir = Folder();
    }

    std::string Write(const std::string& text)
    {
        const std::string path = (dir / ("f" + std::to_string(++count) + ".txt")).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    struct Pt {
        double f, r;
        bool flat;
        bool operator==(const Pt&) const = default;
    };
    std::vector<Pt> Points(const std::string& text)
    {
        DSP::CFrequencyFilter filter(44100, 0, false);
        EXPECT_TRUE(filter.LoadFile(Write(text)));
        std::vector<Pt> out;
        for (const auto& p : filter.GetPoints())
            out.push_back({p.frequency, p.gain, p.flat});
        return out;
    }

    // Gains of tones at exact bins after a command on a sum of those tones.
    template <class Command>
    std::vector<double> Gains(const std::vector<std::size_t>& bins, Command command)
    {
        std::vector<double> x(kN, 0.0);
        for (std::size_t b : bins) {
            const auto s = Sine(static_cast<double>(b) * kBin, kN, kRate, 0.1);
            for (std::size_t i = 0; i < kN; ++i)
                x[i] += s[i];
        }
        CWaveFileCalculator calc;
        calc.Stack().push_front(MakeItem({x}));
        command(calc);
        const auto y = Values(calc.Stack().front());
        std::vector<double> g;
        for (std::size_t b : bins)
            g.push_back(AmplitudeAt(y, static_cast<double>(b) * kBin, 0, kN) / 0.1);
        return g;
    }

    fs::path dir;
    int count = 0;
};

TEST_F(FrequencyFile, WhichLinesArePoints)
{
    const std::string longTail(300, ' ');
    struct Case {
        std::string text;
        std::vector<Pt> points;
    };
    const Case cases[] = {
        {"1000, 0.5, 1\n", {{1000, 0.5, true}}},
        {"1000,0.5,0", {{1000, 0.5, false}}},                                     // no blanks, no final newline
        {"1000 , 0.5, 1\n", {}},                                                  // blank before a comma
        {"# 1000, 0.5, 1\n", {}},                                                 // comment line
        {"1000, 0.5, 7 # note\n", {{1000, 0.5, true}}},                           // trailing comment, any flag
        {"header\n\n1000, 0.5\n20, 2, 0\n", {{20, 2, false}}},                    // other lines ignored
        {"100, 1, 0\r\n1000, 2, 0\r\n\r\n", {{100, 1, false}, {1000, 2, false}}}, // CR LF
        // A line longer than any read buffer yields its own point only: its
        // tail is no line of its own.
        {"100, 2, 0" + longTail + "5000, 9, 0\n300, 3, 1\n", {{100, 2, false}, {300, 3, true}}},
        {"#" + std::string(254, 'x') + "4000, 4, 0\n300, 3, 1\n", {{300, 3, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(Points(c.text), c.points);
    }
}

TEST_F(FrequencyFile, LoadFailsOnlyWithoutAFile)
{
    DSP::CFrequencyFilter filter(44100, 0, false);
    EXPECT_FALSE(filter.LoadFile(""));
    EXPECT_FALSE(filter.LoadFile((dir / "missing.txt").string()));
    EXPECT_TRUE(filter.LoadFile(Write("no points here\n")));
    filter.Prepare(1024);
    EXPECT_FALSE(filter.LoadFile(Write("100, 1, 0\n"))); // response already built

    const auto x = Noise(1000);
    CWaveFileCalculator calc;
    calc.Stack().push_front(MakeItem({x}));
    EXPECT_EQ(Failure([&] { calc.FrequencyFilterLinear((dir / "missing.txt").string(), 0); }), "FrequencyFilter");
    EXPECT_EQ(Values(calc.Stack().front()), x);
    CWaveFileCalculator empty;
    EXPECT_EQ(Failure([&] { empty.FrequencyFilterLogarithmic(Write("100, 1, 0\n"), 0); }), "FrequencyFilter");
}

// What is no regular file fails the command at once: a folder is not read
// as an empty file, a FIFO not waited on (here one with a point in it), a
// device not read for ever.
TEST_F(FrequencyFile, LoadRefusesWhatIsNoRegularFile)
{
    const fs::path folder = dir / "folder.txt";
    fs::create_directory(folder);
    const fs::path fifo = dir / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The writer's open waits for a reader; the test opens the FIFO itself
    // once the load is done, so it never waits for ever. Any reader releases
    // that open, the load's own look at the FIFO too, and then the write may
    // meet no reader: SIGPIPE is blocked in this thread, so that write fails
    // with EPIPE instead of killing the test program.
    std::thread writer([&] {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(fd, "100, 1, 0\n", 10);
            ::close(fd);
        }
    });
    const fs::path zero = dir / "zero.txt";
    fs::create_symlink("/dev/zero", zero);
    const auto x = Noise(1000);
    for (const fs::path& path : {folder, fifo, zero}) {
        SCOPED_TRACE(path.filename().string());
        DSP::CFrequencyFilter filter(44100, 0, false);
        EXPECT_FALSE(filter.LoadFile(path.string()));
        CWaveFileCalculator calc;
        calc.Stack().push_front(MakeItem({x}));
        EXPECT_EQ(Failure([&] { calc.FrequencyFilterLinear(path.string(), 0); }), "FrequencyFilter");
        EXPECT_EQ(Values(calc.Stack().front()), x);
        if (path == fifo) {
            const int unblock = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            writer.join();
            if (unblock >= 0)
                ::close(unblock);
        }
    }
}

TEST_F(FrequencyFile, GainsAtExactBins)
{
    const std::vector<std::size_t> bins = {30, 149, 470, 1000, 1486, 3000};
    // One point, flat or not: it is moved to 0 Hz and is also the last.
    for (const char* text : {"1000, 0.5, 1\n", "1000, 0.5, 0\n"}) {
        const std::string path = Write(text);
        for (double g : Gains(bins, [&](auto& c) { c.FrequencyFilterLinear(path, 0); }))
            EXPECT_NEAR(g, 0.5, 1e-9);
    }
    // A power law between the points on the logarithmic axis, constant
    // outside.
    const std::string path = Write("100, 1, 0\n1000, 2, 0\n");
    const auto g = Gains(bins, [&](auto& c) { c.FrequencyFilterLogarithmic(path, 0); });
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const double f = static_cast<double>(bins[i]) * kBin;
        const double expected = f <= 100 ? 1.0 : f >= 1000 ? 2.0 : std::pow(f / 100, std::log(2.0) / std::log(10.0));
        EXPECT_NEAR(g[i], expected, 1e-6) << f;
    }
    // No points: the transform alone.
    const std::string none = Write("# nothing\n");
    for (double gain : Gains(bins, [&](auto& c) { c.FrequencyFilterLinear(none, 10); }))
        EXPECT_NEAR(gain, 1.0, 1e-9);
}

TEST_F(FrequencyFile, OneSampleChannelsAreEmptied)
{
    const std::string path = Write("1000, 0.5, 1\n");
    for (int kind = 0; kind < 3; ++kind) {
        CWaveFileCalculator calc;
        calc.Stack().push_front(MakeItem({{0.5}}));
        if (kind == 0)
            calc.FrequencyFilterLinear(path, 0);
        else if (kind == 1)
            calc.FrequencyFilterLogarithmic(path, 0);
        else
            calc.ColoredNoiseFilter(-3, 100, 1000);
        EXPECT_TRUE(calc.Stack().front().channels[0].empty()) << kind;
    }
}

TEST_F(FrequencyFile, ColouredNoiseSlope)
{
    const std::vector<std::size_t> bins = {30, 149, 470, 1486, 14860, 20000};
    // S dB per octave is the power S / (20 log10 2) of the frequency between
    // min and max, held constant outside; not normalised.
    auto expected = [](double s, double lo, double hi, double f) {
        const double q = s / (20.0 * std::log10(2.0));
        return std::pow(std::clamp(f, lo, hi), q);
    };
    const auto g = Gains(bins, [](auto& c) { c.ColoredNoiseFilter(-3, 50, 10000); });
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const double f = static_cast<double>(bins[i]) * kBin;
        EXPECT_NEAR(g[i], expected(-3, 50, 10000, f), 1e-6 * expected(-3, 50, 10000, f)) << f;
    }
    // Two commands, two slopes: each applies its own.
    const auto g2 = Gains(bins, [](auto& c) {
        c.ColoredNoiseFilter(-3, 50, 10000);
        c.ColoredNoiseFilter(6, 50, 10000);
    });
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const double f = static_cast<double>(bins[i]) * kBin;
        EXPECT_NEAR(g2[i], expected(3, 50, 10000, f), 1e-6 * expected(3, 50, 10000, f)) << f;
    }
}

TEST_F(FrequencyFile, ColouredNoiseRefusesBoundsWithoutASlope)
{
    struct Case {
        double s, lo, hi;
        bool stacked;
        const char* failure;
    };
    const Case cases[] = {
        {0, 100, 1000, false, ""},
        {NAN, 100, 1000, false, ""}, // no slope: nothing, even empty
        {-3, 100, 1000, false, "ColoredNoiseFilter"},
        {-3, 0, 1000, true, "ColoredNoiseFilter"},
        {-3, -10, 1000, true, "ColoredNoiseFilter"},
        {-3, 100, 100, true, "ColoredNoiseFilter"},
        {-3, 1000, 100, true, "ColoredNoiseFilter"},
        {-3, NAN, 100, true, "ColoredNoiseFilter"},
        {-3, 100, INFINITY, true, "ColoredNoiseFilter"},
    };
    const auto x = Noise(512);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " " << c.lo << " " << c.hi);
        CWaveFileCalculator calc;
        if (c.stacked)
            calc.Stack().push_front(MakeItem({x}));
        EXPECT_EQ(Failure([&] { calc.ColoredNoiseFilter(c.s, c.lo, c.hi); }), c.failure);
        if (c.stacked) {
            EXPECT_EQ(Values(calc.Stack().front()), x);
        }
    }
}

} // namespace
