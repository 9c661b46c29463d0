// Runs the built program the way the analyser does.
#include "Dastrel/Dastrel.h"
#include "UffFixture.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Far more than Dastrel needs here, far less than a stream read without
// bound takes before it is ended. The address sanitizer reserves more than
// any such bound at start: its builds run without one.
#if defined(__SANITIZE_ADDRESS__)
const std::string kMemoryBound;
#else
const std::string kMemoryBound = "ulimit -v 262144 && ";
#endif

using uff_fixture::Dataset;
using uff_fixture::Render;

namespace {

struct RunResult {
    int exitCode;
    std::string err;
};

// Run in the folder of the test, as the analyser runs it in its work folder.
RunResult RunDastrel(const std::vector<std::string>& args, const fs::path& dir)
{
    const korvex_test::ProgramRun run =
        korvex_test::RunProgram(std::string(KORVEX_BIN_DIR) + "/Dastrel", args, dir.string());
    return {run.code, run.err};
}

class DastrelProgram : public korvex_test::TempFolderTest {
protected:
    void SetUp() override
    {
        korvex_test::TempFolderTest::SetUp();
        dir = Folder();
    }
    fs::path Write(const std::string& name, const std::string& text)
    {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    fs::path dir;
};

Dataset Tone(int n = 12)
{
    Dataset d;
    for (int i = 0; i < n; ++i)
        d.values.push_back(0.5 * std::sin(i * 0.3));
    return d;
}

} // namespace

TEST_F(DastrelProgram, ConvertsDataset58AfterAnUnsupportedOne)
{
    Dataset other = Tone();
    other.number = 164;
    // A folder name with a quote and a dot: paths are taken as they are.
    fs::create_directories(dir / "it's.here");
    const fs::path uff = Write("it's.here/input file.uff", Render(other) + Render(Tone()));
    const RunResult r = RunDastrel({uff.string()}, dir);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("dataset 0: unsupported dataset number 164\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("dataset 1: acceleration data (axis label \"Accel\") has been converted to"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir / "it's.here/input file_0.wav"));
    EXPECT_TRUE(fs::exists(dir / "it's.here/input file_1.wav"));
}

TEST_F(DastrelProgram, OptionsAnywhereAndSecondDatasetFailing)
{
    Dataset bad = Tone(13);
    bad.dropLastValue = true;
    const fs::path uff = Write("in.uff", Render(Tone()) + Render(bad));
    const std::string base = (dir / "out").string();
    const RunResult r = RunDastrel({uff.string(), base, "-p", "-s"}, dir);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("dataset 1: invalid data values\n"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(base + "_0.wav"));
    EXPECT_FALSE(fs::exists(base + "_1.wav"));
}

TEST_F(DastrelProgram, UsageAndFileMessagesEndWithZero)
{
    struct Case {
        std::vector<std::string> args;
        const char* text;
    };
    const fs::path empty = Write("empty.uff", "nothing here\n");
    const Case cases[] = {
        {{}, "usage:\n"},
        {{"a", "b", "c"}, "usage:\n"},
        {{(dir / "missing.uff").string()}, "failed to read \""},
        {{empty.string()}, "no dataset found in \""},
    };
    for (const Case& c : cases) {
        const RunResult r = RunDastrel(c.args, dir);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
    }
}

// What is no UFF file in its place, each ended at once with its message:
// a FIFO fed without end by a writer that never ends a line (the dataset it
// opened is damaged), an endless device through a link, a folder. Dastrel
// runs with its address space bounded, so that a reader that holds the
// stream without bound fails there rather than filling the machine.
TEST_F(DastrelProgram, EndlessStreamsAndFoldersEndAtOnceWithTheirMessage)
{
    enum class Target { Fifo, DevZero, Folder };
    const struct {
        const char* name;
        Target target;
        const char* message;
    } cases[] = {
        {"fifo.uff", Target::Fifo, "dataset 0: invalid dataset\n"},
        {"zero.uff", Target::DevZero, "no dataset found in \""},
        {"folder.uff", Target::Folder, "failed to read \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path uff = dir / c.name;
        std::atomic<bool> stop{false};
        std::thread writer;
        switch (c.target) {
        case Target::Fifo: {
            ASSERT_EQ(::mkfifo(uff.c_str(), 0600), 0);
            // Both ends held here, so the FIFO never ends; full, it waits.
            const int fd = ::open(uff.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            writer = std::thread([fd, &stop] {
                const std::string head = uff_fixture::Delimiter() + "\n    58\n";
                (void)!::write(fd, head.data(), head.size());
                const std::string run(1 << 16, 'x');
                while (!stop)
                    if (::write(fd, run.data(), run.size()) < 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ::close(fd);
            });
            break;
        }
        case Target::DevZero:
            fs::create_symlink("/dev/zero", uff);
            break;
        case Target::Folder:
            fs::create_directory(uff);
            break;
        }
        const korvex_test::ProgramRun r = korvex_test::RunProgram(
            "/bin/sh",
            {"-c", kMemoryBound + "exec \"$0\" \"$@\"", std::string(KORVEX_BIN_DIR) + "/Dastrel", uff.string()},
            dir.string());
        stop = true;
        if (writer.joinable())
            writer.join();
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(DastrelProgram, SpacingWithoutARateIsRefused)
{
    Dataset d = Tone();
    d.dx = 0;
    const fs::path uff = Write("zero.uff", Render(d));
    const RunResult r = RunDastrel({uff.string()}, dir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("unsupported abscissa increment"), std::string::npos) << r.err;
}

TEST_F(DastrelProgram, FaultyValuesAreReportedBeforeWhatElseKeepsADatasetOut)
{
    // The values are read only when the dataset is converted; a data line
    // that does not scan still decides the message, as when every value was
    // read first.
    auto spoilt = [](Dataset d) {
        d.values.assign(30001, 0.25);
        std::string text = Render(d);
        const std::size_t at = text.find(" 2.50000E-01", text.size() / 2);
        return text.replace(at, 12, "     garbage");
    };
    Dataset otherType = Tone();
    otherType.functionType = 2;
    Dataset noRate = Tone();
    noRate.dx = 0;
    Dataset offRate = Tone(); // 10000 Hz, which -s resamples to 11025 Hz
    offRate.dx = 1e-4;
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {"converted", spoilt(Tone()), {}, "dataset 0: invalid data values\n"},
        {"normalised", spoilt(Tone()), {"-p"}, "dataset 0: invalid data values\n"},
        {"resampled", spoilt(offRate), {"-s", "-p"}, "dataset 0: invalid data values\n"},
        {"other function type", spoilt(otherType), {}, "dataset 0: invalid data values\n"},
        {"no rate", spoilt(noRate), {}, "dataset 0: invalid data values\n"},
        {"other function type, values fine", Render(otherType), {}, "dataset 0: unsupported function type 2\n"},
        {"no rate, values fine", Render(noRate), {}, "dataset 0: unsupported abscissa increment 0\n"},
    };
    for (const auto& c : cases) {
        const fs::path uff = Write("values.uff", c.text);
        std::vector<std::string> args = c.options;
        args.push_back(uff.string());
        const RunResult r = RunDastrel(args, dir);
        EXPECT_EQ(r.exitCode, 0) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir / "values_0.wav")) << c.name;
        fs::remove(dir / "values_0.wav");
    }
}

TEST_F(DastrelProgram, ManyDatasetsNeverWrapTheExitCodeToZero)
{
    // 300 convertible datasets: an 8-bit exit code of 1 + 299 would wrap to 44.
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += Render(Tone(2));
    const fs::path uff = Write("many.uff", text);
    const RunResult r = RunDastrel({uff.string()}, dir);
    EXPECT_EQ(r.exitCode, Dastrel::kExitCodeMany);
    EXPECT_TRUE(fs::exists(dir / "many_0.wav"));
    EXPECT_TRUE(fs::exists(dir / "many_299.wav"));
}

TEST_F(DastrelProgram, FilesAsWritersMakeThem)
{
    Dataset shortEnd = Tone(13);
    shortEnd.delimiter = "    -1";
    Dataset threeDigits = shortEnd;
    threeDigits.exponentDigits = 3;
    const Dataset longEnd = Tone();
    Dataset far = Tone(2);
    far.dx = 1e6; // at the standard rate: 8 * 10^9 samples
    const std::string binaryValues(12 * 4, '\n');
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> options;
        int exitCode;
        std::vector<const char*> messages;
    } cases[] = {
        {"six-column delimiters", Render(shortEnd), {}, 1, {"dataset 0: acceleration data"}},
        {"three-digit exponents, CR LF", Render(threeDigits, "\r\n"), {}, 1, {"dataset 0: acceleration data"}},
        {"both widths", Render(longEnd) + Render(shortEnd) + Render(longEnd), {}, 3, {"dataset 2: acceleration data"}},
        {"binary values",
         uff_fixture::RenderBinary(shortEnd, binaryValues) + Render(shortEnd),
         {},
         2,
         {"dataset 0: binary dataset 58b is not supported\n", "dataset 1: acceleration data"}},
        {"output beyond any WAV file", Render(far), {"-s"}, 0, {"dataset 0: failed to write "}},
    };
    int i = 0;
    for (const auto& c : cases) {
        const fs::path uff = Write("case" + std::to_string(i) + ".uff", c.text);
        std::vector<std::string> args = c.options;
        args.push_back(uff.string());
        args.push_back((dir / ("out" + std::to_string(i++))).string());
        const RunResult r = RunDastrel(args, dir);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err;
        for (const char* m : c.messages)
            EXPECT_NE(r.err.find(m), std::string::npos) << c.name << "\n" << r.err;
    }
}

TEST(DastrelExitCode, NeverWrapsToZero)
{
    const struct {
        long long last;
        int code;
    } cases[] = {{-1, 0}, {0, 1}, {253, 254}, {254, 255}, {255, 255}, {1000, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(Dastrel::ExitCodeForLastPosition(c.last), c.code) << c.last;
}

TEST(DastrelBaseName, StripsOnlyTheFileExtension)
{
    EXPECT_EQ(Dastrel::DefaultBaseName("/data/run.1/meas.uff"), "/data/run.1/meas");
    EXPECT_EQ(Dastrel::DefaultBaseName("/data/run.1/meas"), "/data/run.1/meas");
    EXPECT_EQ(Dastrel::DefaultBaseName("/data/.hidden"), "/data/.hidden");
    const std::string longName(400, 'x');
    EXPECT_EQ(Dastrel::DefaultBaseName("/tmp/" + longName + ".uff"), "/tmp/" + longName);
}
