// Interchange with SoX: files written here must read exactly there, files
// written there must read exactly here.
#include "common/DSP/WaveFile.h"
#include "common/DSP/WaveFormat.h"

#include "WaveTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

using namespace wavetest;
using DSP::CWaveFile;
using DSP::MakeWaveFormat;

namespace {

// The shell's exit status is the answer: `command -v` gives 0 if it finds sox, and its output is
// thrown away.
bool HaveSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

// The status stays -1 unless the shell ended by a normal exit, so a run killed by a signal can't
// pass for a success.
struct SoxResult {
    int status = -1;
    std::string errors;
};

// Runs sox with warnings on; every path given here is a plain name in the
// test's own folder.
SoxResult RunSox(const std::filesystem::path& folder, const std::string& arguments)
{
    const auto errorFile = folder / "sox-errors.txt";
    // The `&&` keeps sox from running in the wrong folder: if cd fails, its status becomes the
    // result. The redirection is relative to the new folder, so it names the same file as
    // errorFile.
    const std::string command = "cd '" + folder.string() + "' && sox -V2 " + arguments + " 2>sox-errors.txt";
    SoxResult result;
    const int raw = std::system(command.c_str());
    // system() returns a wait status, not an exit code: on Linux an exit with 2 comes back as 512,
    // and WEXITSTATUS turns it into 2 again.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const Bytes errors = ReadFile(errorFile);
    result.errors.assign(errors.begin(), errors.end());
    std::filesystem::remove(errorFile);
    return result;
}

struct SoxFormat {
    unsigned channels;
    unsigned bits;
    const char* encoding;
};

// The encoding has to go with the width: 8-bit WAV samples are unsigned, 16-bit ones signed, and
// 32 and 64 bits are floats here.
const SoxFormat kFormats[] = {
    {1, 8, "unsigned-integer"}, {2, 8, "unsigned-integer"}, {1, 16, "signed-integer"}, {2, 16, "signed-integer"},
    {1, 32, "floating-point"},  {2, 32, "floating-point"},  {1, 64, "floating-point"}, {2, 64, "floating-point"},
};

// Raw data has no header, so sox must be told the whole layout. The options apply to the file name
// that follows them, so the same text serves for raw output in one test and raw input in the
// other.
std::string RawOptions(const SoxFormat& f, unsigned rate)
{
    std::ostringstream s;
    s << "-t raw -r " << rate << " -e " << f.encoding << " -b " << f.bits << " -c " << f.channels;
    return s.str();
}

// Samples that survive SoX's 32-bit integer pipeline unchanged: any byte
// pattern for PCM, multiples of 1/32768 in [-1, 1) for floats (SoX clips
// floats to [-1, 1]).
Bytes Samples(const WAVEFORMATEX& format, std::size_t frames)
{
    // Asks for two bytes per sample whatever the width, because the float branch builds each value
    // from 16 bits. 8-bit formats use only the first half: 1001 mono frames ask for 2002 bytes and
    // keep 1001.
    const Bytes pattern = Pattern(frames * format.nChannels * 2, format.wBitsPerSample + format.nChannels);
    if (format.wBitsPerSample <= 16) {
        return Bytes(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(frames * format.nBlockAlign));
    }
    std::vector<double> values(frames * format.nChannels);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Joins two bytes, low byte first. 0x00 and 0x80 give 0x8000, which is -32768 as a signed
        // value and becomes -1.0. The largest value is 32767 / 32768, just below 1, and 16 bits
        // fit a float without rounding.
        const auto s = static_cast<std::int16_t>(pattern[2 * i] | pattern[2 * i + 1] << 8);
        values[i] = s / 32768.0;
    }
    Bytes out(frames * format.nBlockAlign);
    DSP::EncodePCM(format, values.data(), values.size(), out.data());
    return out;
}

class WaveFileSox : public TempFolder {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without sox reports
        // skipped tests, not failed ones.
        if (!HaveSox()) {
            GTEST_SKIP() << "sox is not installed";
        }
        TempFolder::SetUp();
    }
};

} // namespace

TEST_F(WaveFileSox, SoxReadsWhatIsWrittenHere)
{
    const unsigned rate = 22050;
    for (const SoxFormat& sf : kFormats) {
        SCOPED_TRACE(testing::Message() << sf.channels << " ch " << sf.bits << " bits");
        const WAVEFORMATEX format = MakeWaveFormat(sf.channels, rate, sf.bits);
        const Bytes data = Samples(format, 1001); // odd: 8-bit mono gets a pad byte
        {
            // The block ends the writer before sox starts. The file must be closed first, as Close
            // is what puts it under its final name.
            CWaveFile file;
            ASSERT_EQ(file.Open(Path("here.wav").string(), &format, DSP::WAVEFILE_WRITE), S_OK);
            DWORD written = 0;
            ASSERT_EQ(file.Write(static_cast<DWORD>(data.size()), data.data(), &written), S_OK);
            ASSERT_EQ(file.Close(), S_OK);
        }
        const SoxResult result = RunSox(Folder(), "here.wav " + RawOptions(sf, rate) + " out.raw");
        ASSERT_EQ(result.status, 0) << result.errors;
        // With -V2 sox also prints warnings, so an empty text means it accepted the header without
        // complaint, not just that it got through.
        EXPECT_EQ(result.errors, "");
        // Raw output is samples alone, so a pad byte or header byte taken for a sample would show
        // up here.
        EXPECT_EQ(ReadFile(Path("out.raw")), data);
    }
}

TEST_F(WaveFileSox, WhatSoxWritesIsReadHere)
{
    const unsigned rate = 48000;
    for (const SoxFormat& sf : kFormats) {
        SCOPED_TRACE(testing::Message() << sf.channels << " ch " << sf.bits << " bits");
        const WAVEFORMATEX format = MakeWaveFormat(sf.channels, rate, sf.bits);
        const Bytes data = Samples(format, 777);
        WriteFile(Path("in.raw"), data);
        // Options before in.raw describe the input, and `-t wav` sets the output type. Unlike in
        // the other direction, warnings are not checked here, only shown if the run fails.
        const SoxResult result = RunSox(Folder(), RawOptions(sf, rate) + " in.raw -t wav sox.wav");
        ASSERT_EQ(result.status, 0) << result.errors;

        CWaveFile file;
        ASSERT_EQ(file.Open(Path("sox.wav").string(), nullptr, DSP::WAVEFILE_READ), S_OK);
        ASSERT_NE(file.GetFormat(), nullptr);
        EXPECT_TRUE(DSP::IsSameWaveFormat(*file.GetFormat(), format));
        EXPECT_TRUE(DSP::IsSupportedExternalWaveFormat(*file.GetFormat()));
        EXPECT_EQ(file.GetSize(), data.size());
        // The 16 spare bytes leave room for a read that runs past the data chunk. 777 frames of
        // 8-bit mono are an odd size, so a pad byte counted as data would make the result too
        // long.
        Bytes read(data.size() + 16);
        DWORD got = 0;
        ASSERT_EQ(file.Read(read.data(), static_cast<DWORD>(read.size()), &got), S_OK);
        read.resize(got);
        EXPECT_EQ(read, data);
    }
}

// SoX writes WAVE_FORMAT_EXTENSIBLE for more than two channels or more than
// 16 integer bits. Such a file opens with its whole format block, and the
// format check refuses it, so no caller takes its samples for another layout.
TEST_F(WaveFileSox, ExtensibleFilesOpenButAreNotSupported)
{
    const struct {
        const char* options;
        WORD channels;
        WORD bits;
    } cases[] = {
        {"-t raw -r 8000 -e signed-integer -b 16 -c 3", 3, 16},
        {"-t raw -r 8000 -e signed-integer -b 24 -c 1", 1, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // The two cases give 3 * 16 / 8 = 6 and 1 * 24 / 8 = 3 bytes a frame, so 300 and 150 bytes
        // of data.
        const std::size_t frameBytes = c.channels * c.bits / 8;
        const Bytes data = Pattern(frameBytes * 50);
        WriteFile(Path("in.raw"), data);
        const SoxResult result = RunSox(Folder(), std::string(c.options) + " in.raw -t wav ext.wav");
        ASSERT_EQ(result.status, 0) << result.errors;

        CWaveFile file;
        ASSERT_EQ(file.Open(Path("ext.wav").string(), nullptr, DSP::WAVEFILE_READ), S_OK);
        const WAVEFORMATEX* f = file.GetFormat();
        ASSERT_NE(f, nullptr);
        // 0xFFFE is the WAVE_FORMAT_EXTENSIBLE tag, and 22 is the number of bytes this format adds
        // behind cbSize.
        EXPECT_EQ(f->wFormatTag, 0xFFFE);
        EXPECT_EQ(f->cbSize, 22);
        EXPECT_EQ(f->nChannels, c.channels);
        EXPECT_EQ(f->wBitsPerSample, c.bits);
        // Open succeeded above, so a caller has to ask this check itself before it uses the
        // samples.
        EXPECT_FALSE(DSP::IsSupportedExternalWaveFormat(*f));
        EXPECT_EQ(file.GetSize(), data.size());
    }
}
