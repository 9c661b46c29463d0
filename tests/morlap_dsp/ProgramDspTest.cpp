// The signal-processing commands through the built program: every command
// reachable from the command line with its failure reported by exit code,
// the time stretch with the library beside the program, and without it.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "DspSupport.h"
#include "platform/core/Processor.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/FileText.h"
#include "tests/support/TempFolder.h"

using namespace DspTest;

namespace {

namespace fs = std::filesystem;

class Program : public korvex_test::TempFolderTest {
protected:
    void SetUp() override
    {
        korvex_test::TempFolderTest::SetUp();
        dir = Folder();
    }

    // Runs a program with the arguments in a working folder; its exit code.
    static int Run(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd)
    {
        return korvex_test::RunProgram(program, args, cwd.string()).code;
    }
    int Morlap(const std::vector<std::string>& args) { return Run(kProgram, args, dir); }

    CWaveFileEx Load(const std::string& name)
    {
        CWaveFileEx w;
        EXPECT_TRUE(w.Read((dir / name).string()));
        return w;
    }

    inline static const std::string kProgram = KORVEX_BIN_DIR "/Morlap";
    fs::path dir;
};

TEST_F(Program, EveryCommandRunsAndFailsByItsArgumentIndex)
{
    std::ofstream(dir / "eq.txt") << "# equaliser\n100, 1, 0\n1000, 0.5, 0\n";
    struct Case {
        std::string command;
        int exitCode; // 0, or 2 = the command after the generator failed
    };
    const Case cases[] = {
        {"FIRFilter -1 1000 50", 0},
        {"FIRFilterFFT 300 3000 50", 0},
        {"FIRFilter -1 -1 50", 2},
        {"FIRFilterFFT -1 1000 0", 2},
        {"AverageFilter 3", 0},
        {"AverageFilter 0", 2},
        {"Equalizer 2 1000 1", 0},
        {"Equalizer 2 20000 1.2", 2},
        {"FrequencyFilterLinear eq.txt 10", 0},
        {"FrequencyFilterLogarithmic eq.txt 0.1", 0},
        {"FrequencyFilterLinear missing.txt 0", 2},
        {"ColoredNoiseFilter -3 20 20000", 0},
        {"ColoredNoiseFilter -3 0 20000", 2},
        {"PitchShift 1.5 1024 4", 0},
        {"PitchShift 0 1024 4", 2},
        {"AutoCorrelation", 0},
        {"CrossCorrelation", 2},
        {"Dirac 1.25 1 0 0", 0},
        {"Dirac 0.8 1.2 5 3", 0},
        {"Dirac 1 1 6 0", 2},
        {"Dirac 1 1 0 4", 2},
        {"Dirac 1 1 -1 0", 2},
        {"Dirac 1 1 0 -1", 2},
        {"Dirac 1 1 4294967296 0", 2},
        {"Dirac 1 1 0 4294967296", 2},
        {"Dirac 0 1 0 0", 2},
        {"FIRFilter -1 1000", 2}, // wrong token count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Morlap({"Generate 440 4410 44100 16", c.command, "Write out.wav"}), c.exitCode);
    }
}

TEST_F(Program, TimeStretchLengthsAndRates)
{
    struct Case {
        unsigned rate;
        const char* time;
        std::size_t expected; // samples per channel
        std::size_t tolerance;
    };
    // 44100 Hz is stretched as it is; 22050 Hz goes through 48000 Hz and
    // back, which rounds the length by a sample or two.
    for (const Case c : {Case{44100, "2", 2 * 44100, 0}, Case{44100, "0.5", 22050, 0}, Case{22050, "1.5", 33075, 3}}) {
        SCOPED_TRACE(c.rate);
        const std::string gen = "Generate 440 " + std::to_string(c.rate) + " " + std::to_string(c.rate) + " 16";
        ASSERT_EQ(Morlap({gen, "Scale 0.5", "Duplicate", "CombineCh", std::string("Dirac ") + c.time + " 1 0 1",
                          "Write out.wav"}),
                  0);
        const CWaveFileEx w = Load("out.wav");
        EXPECT_EQ(w.format.nSamplesPerSec, c.rate);
        ASSERT_EQ(w.channels.size(), 2u);
        EXPECT_NEAR(static_cast<double>(w.channels[0].size()), static_cast<double>(c.expected),
                    static_cast<double>(c.tolerance));
        EXPECT_EQ(w.channels[0].size(), w.channels[1].size());
        // A tone stays a tone at its pitch and level (pitch 1); measured over
        // a tenth of a second, as the engine's phase may drift slowly.
        const auto x = Values(w);
        const std::size_t mid = x.size() / 2, span = c.rate / 20;
        EXPECT_NEAR(AmplitudeAt(x, 440, mid - span, mid + span, c.rate), 0.5, 0.05);
    }
}

// The channels of an item are stretched side by side, each by an instance of
// its own: every channel comes out exactly as it does alone.
TEST_F(Program, TimeStretchGivesEachChannelWhatItGetsAlone)
{
    const std::string tone = "Generate 440 30000 44100 16", chirp = "Generate 1000 30000 44100 16";
    for (const char* quality : {"0", "2"}) {
        SCOPED_TRACE(quality);
        const std::string dirac = std::string("Dirac 1.25 1 0 ") + quality;
        ASSERT_EQ(Morlap({tone, "Scale 0.5", dirac, "Write a.wav"}), 0);
        ASSERT_EQ(Morlap({chirp, "Scale 0.3", dirac, "Write b.wav"}), 0);
        ASSERT_EQ(Morlap({tone, "Scale 0.5", chirp, "Scale 0.3", "CombineCh", dirac, "Write ab.wav"}), 0);
        const CWaveFileEx a = Load("a.wav"), b = Load("b.wav"), ab = Load("ab.wav");
        ASSERT_EQ(ab.channels.size(), 2u);
        auto samples = [](const CWaveFileEx& w, std::size_t c) {
            return std::vector<double>(w.channels[c].begin(), w.channels[c].end());
        };
        ASSERT_NE(samples(a, 0), samples(b, 0));
        const std::size_t first = samples(ab, 0) == samples(a, 0) ? 0 : 1;
        EXPECT_EQ(samples(ab, first), samples(a, 0));
        EXPECT_EQ(samples(ab, 1 - first), samples(b, 0));
    }
}

TEST_F(Program, TimeStretchNeedsTheLibraryBesideTheProgramNotInTheWorkingFolder)
{
    // A copy of the program in a folder without the library, started in the
    // folder that has it.
    const fs::path lonely = dir / "alone";
    fs::create_directories(lonely);
    fs::copy_file(kProgram, lonely / "Morlap");
    const std::string copy = (lonely / "Morlap").string();
    EXPECT_EQ(Run(copy, {"Generate 440 4410 44100 16", "Dirac 1.25 1 0 0"}, KORVEX_BIN_DIR), 2);
    EXPECT_EQ(Run(copy, {"Generate 440 4410 44100 16", "PitchShift 1.5 1024 4"}, KORVEX_BIN_DIR), 0);
    // Without the library the command also removes the item.
    CWaveFileCalculator calc;
    calc.Stack().push_front(MakeItem({{0.1, 0.2}}));
    calc.Stack().push_front(MakeItem({{0.1, 0.2}}));
    EXPECT_EQ(Failure([&] { calc.Dirac(1.25, 1.0, 0, 0); }), "Dirac");
    EXPECT_EQ(calc.Stack().size(), 1u);
    EXPECT_EQ(Failure([&] { calc.Dirac(0, 1.0, 0, 0); }), "Dirac");
    EXPECT_EQ(calc.Stack().size(), 1u); // refused before the operation: nothing removed
}

TEST_F(Program, FFTWAndBuiltInTransformsFilterAlike)
{
    const std::vector<std::string> commands = {
        "GenerateWhiteNoise 0.2 20000 44100 32", "Write in.wav", "FIRFilterFFT 500 5000 100", "PitchShift 1.3 2048 4",
        "ColoredNoiseFilter -3 20 20000",        "Write out.wav"};
    ASSERT_EQ(Morlap(commands), 0);
    const auto builtIn = Values(Load("out.wav"));
    std::vector<std::string> fromFile = {"-FFTW", "Read in.wav"};
    fromFile.insert(fromFile.end(), commands.begin() + 2, commands.end());
    ASSERT_EQ(Morlap(fromFile), 0);
    const auto fftw = Values(Load("out.wav"));
    ASSERT_EQ(builtIn.size(), fftw.size());
    for (std::size_t i = 0; i < fftw.size(); ++i)
        ASSERT_NEAR(builtIn[i], fftw[i], 1e-6) << i;
}

// The processors the calling thread may run on, in order.
std::vector<int> UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set))
                cpus.push_back(i);
    return cpus;
}

// A script run on two machines must give the same file: a channel long
// enough for the threaded transform with several splitting passes, filtered
// on 1, 2, 3 and all the processors there are (the child inherits the
// affinity of the thread that starts it).
TEST_F(Program, FrequencyFilterGivesTheSameBytesOnAnyNumberOfProcessors)
{
    std::ofstream(dir / "eq.txt") << "31.5, 1, 0\n125, 1.5, 0\n1000, 0.708, 0\n8000, 1.26, 0\n16000, 1, 0\n";
    ASSERT_EQ(Morlap({"GenerateWhiteNoise 0.2 2100000 44100 64", "Write in.wav"}), 0);
    const std::vector<int> cpus = UsableProcessors();
    ASSERT_FALSE(cpus.empty());
    std::vector<std::size_t> counts;
    for (std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{3}, cpus.size()})
        if (count <= cpus.size() && std::find(counts.begin(), counts.end(), count) == counts.end())
            counts.push_back(count);
    std::string one;
    for (std::size_t count : counts) {
        SCOPED_TRACE(testing::Message() << count << " processors");
        {
            platform::ThreadAffinityGuard restore;
            cpu_set_t set;
            CPU_ZERO(&set);
            for (std::size_t i = 0; i < count; ++i)
                CPU_SET(cpus[i], &set);
            ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
            ASSERT_EQ(Morlap({"Read in.wav", "FrequencyFilterLogarithmic eq.txt 0.3", "WriteRaw out.wav"}), 0);
        }
        const std::string bytes = korvex_test::ReadFileText(dir / "out.wav");
        ASSERT_GT(bytes.size(), 2100000u * 8);
        if (one.empty())
            one = bytes;
        else
            EXPECT_TRUE(bytes == one);
    }
}

} // namespace
