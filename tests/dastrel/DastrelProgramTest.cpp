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
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Far more than Dastrel needs here, far less than a stream read without
// bound takes before it is ended. The address sanitizer reserves more
// address space than any such bound at start: its builds bound the resident
// memory instead, by the sanitizer's own option.
#if defined(__SANITIZE_ADDRESS__)
const std::string kMemoryBound = "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=256\" && ";
#else
const std::string kMemoryBound = "ulimit -v 262144 && ";
#endif

// The address sanitizer keeps freed memory aside before reusing it, up to
// 256 MiB: a program that frees as it goes would seem to grow by that much.
#if defined(__SANITIZE_ADDRESS__)
const std::string kSmallQuarantine = "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=8\" && ";
#else
const std::string kSmallQuarantine;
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

namespace {

// Writes all of `bytes` to a non-blocking FIFO, waiting while it is full;
// false when stopped first.
bool Feed(int fd, std::string_view bytes, const std::atomic<bool>& stop)
{
    while (!bytes.empty()) {
        if (stop)
            return false;
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

} // namespace

// What is no UFF file in its place, each ended with its message, with
// Dastrel's memory bounded so that a reader that holds the stream without
// bound fails there rather than filling the machine. A FIFO is fed a head,
// then a run again and again, for ever or for more bytes than the bound, and
// then a tail; this test holds both its ends, so it ends only when the tail
// is written.
TEST_F(DastrelProgram, StreamsAndFoldersEndWithTheirMessageInBoundedMemory)
{
    constexpr std::size_t kForEver = 0;
    constexpr std::size_t kPastTheBound = std::size_t{384} << 20;
    std::string dataLine; // six values, as a dataset of type 2 holds them
    for (int i = 0; i < 6; ++i)
        dataLine += " 2.50000E-01";
    dataLine += "\n";
    const std::string converted = Render(Tone());
    const std::string unclosed = converted.substr(0, converted.size() - uff_fixture::Delimiter().size() - 1);
    const std::string shortLines = [] {
        std::string s;
        for (int i = 0; i < 1000; ++i)
            s += "y\n";
        return s;
    }();
    const std::string longerLines = [] {
        std::string s;
        for (int i = 0; i < 1000; ++i)
            s += std::string(199, 'z') + "\n";
        return s;
    }();
    enum class Target { Fifo, DevZero, Folder };
    const struct {
        const char* name;
        Target target;
        std::string head, run;
        std::size_t runBytes;
        std::string tail;
        int exitCode;
        std::vector<const char*> messages;
    } cases[] = {
        {"no line end in a dataset",
         Target::Fifo,
         uff_fixture::Delimiter() + "\n    58\n",
         std::string(1 << 16, 'x'),
         kForEver,
         "",
         0,
         {"dataset 0: invalid dataset\n"}},
        // Past the line that should be its record 7, a dataset is known not
        // to convert: its message, and the read ends.
        {"short lines after a dataset's number",
         Target::Fifo,
         "    -1\n    58\n",
         shortLines,
         kForEver,
         "",
         0,
         {"dataset 0: invalid dataset\n"}},
        {"data lines past the values declared",
         Target::Fifo,
         converted + unclosed,
         dataLine,
         kForEver,
         "",
         1,
         {"dataset 0: acceleration data", "dataset 1: invalid data values\n"}},
        // Nothing outside a dataset 58 is kept: the datasets around it convert.
        {"lines between datasets",
         Target::Fifo,
         converted,
         longerLines,
         kPastTheBound,
         converted,
         2,
         {"dataset 0: acceleration data", "dataset 1: acceleration data"}},
        {"a dataset of another number",
         Target::Fifo,
         uff_fixture::Delimiter() + "\n   164\n",
         longerLines,
         kPastTheBound,
         uff_fixture::Delimiter() + "\n" + converted,
         2,
         {"dataset 0: unsupported dataset number 164\n", "dataset 1: acceleration data"}},
        {"/dev/zero through a link", Target::DevZero, "", "", 0, "", 0, {"no dataset found in \""}},
        {"a folder", Target::Folder, "", "", 0, "", 0, {"failed to read \""}},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path uff = dir / ("in" + std::to_string(i++) + ".uff");
        std::atomic<bool> stop{false};
        std::thread writer;
        switch (c.target) {
        case Target::Fifo: {
            ASSERT_EQ(::mkfifo(uff.c_str(), 0600), 0);
            const int fd = ::open(uff.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            writer = std::thread([fd, &c, &stop] {
                bool fed = Feed(fd, c.head, stop);
                for (std::size_t sent = 0; fed && (c.runBytes == kForEver || sent < c.runBytes); sent += c.run.size())
                    fed = Feed(fd, c.run, stop);
                if (fed)
                    Feed(fd, c.tail, stop);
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
        EXPECT_EQ(r.code, c.exitCode) << r.err;
        for (const char* m : c.messages)
            EXPECT_NE(r.err.find(m), std::string::npos) << m << "\n" << r.err;
    }
}

// Streams of datasets without end, each longer than a reader that kept what
// it has read could hold: all of it is read and the run ends well. A dataset
// that grows past what a stream may hold ends as invalid, whatever its record
// 7 declares. (The peak memory of such a stream is bench_dastrel's figure.)
TEST_F(DastrelProgram, EndlessStreamsOfDatasetsAreReadInBoundedMemory)
{
    Dataset eight = Tone(8);
    eight.delimiter = "    -1";
    Dataset other = eight;
    other.number = 164;
    Dataset huge = Tone(6);
    huge.declaredCount = 999'999'999;
    const std::string unclosed = Render(huge).substr(0, Render(huge).rfind(huge.delimiter));
    std::string dataLines;
    for (int line = 0; line < 1000; ++line) {
        for (int i = 0; i < 6; ++i)
            dataLines += " 2.50000E-01";
        dataLines += "\n";
    }
    // The messages of a million datasets are not kept: where none is given,
    // standard error is let go.
    const struct {
        const char* name;
        std::string head, run;
        std::size_t runBytes;
        const char* message;
    } cases[] = {
        // Written to a folder that is not there: all but the file is done.
        {"a dataset 58 again and again", "", Render(eight), std::size_t{200} << 20, nullptr},
        {"empty datasets 58", "", "    -1\n    58\n    -1\n", std::size_t{100} << 20, nullptr},
        // No text of another dataset is kept, closed or not.
        {"datasets of another number", "", Render(other), std::size_t{320} << 20, nullptr},
        {"a dataset that declares a billion values", unclosed, dataLines, std::size_t{400} << 20,
         "dataset 0: invalid data values\n"},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path uff = dir / ("stream" + std::to_string(i++) + ".uff");
        ASSERT_EQ(::mkfifo(uff.c_str(), 0600), 0);
        const int fd = ::open(uff.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::atomic<bool> stop{false};
        std::thread writer([fd, &c, &stop] {
            bool fed = Feed(fd, c.head, stop);
            for (std::size_t sent = 0; fed && sent < c.runBytes; sent += c.run.size())
                fed = Feed(fd, c.run, stop);
            ::close(fd);
        });
        auto child = korvex_test::StartProgram(
            "/bin/sh",
            {"-c", kSmallQuarantine + "exec \"$0\" \"$@\"", std::string(KORVEX_BIN_DIR) + "/Dastrel", uff.string(),
             (dir / "missing" / "out").string()},
            dir.string(), c.message ? platform::ChildStream::Capture : platform::ChildStream::Discard);
        const korvex_test::ProgramRun r = korvex_test::FinishProgram(child.get());
        stop = true;
        writer.join();
        EXPECT_EQ(r.code, 0) << r.err;
        if (c.message) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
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
    // A line of 2 MiB among the data lines of the first of two datasets.
    std::string longLine = Render(Tone()) + Render(Tone());
    std::size_t firstDataLineEnd = 0; // past the delimiter, the number, 11 records and a data line
    for (int line = 0; line < 14; ++line)
        firstDataLineEnd = longLine.find('\n', firstDataLineEnd) + 1;
    longLine.insert(firstDataLineEnd, std::string(2 << 20, 'x') + "\n");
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
        {"a line of 2 MiB", longLine, {}, 2, {"dataset 0: invalid data values\n", "dataset 1: acceleration data"}},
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
