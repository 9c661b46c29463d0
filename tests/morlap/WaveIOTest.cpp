// Wave items to and from WAV files and shared-memory blocks: the exact
// stored values, block boundaries, refusals, and the events of the blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <unistd.h>

#include "TestSupport.h"
#include "common/DSP/WaveFile.h"
#include "common/Utils/PcmBlock.h"
#include "common/Utils/SharedMemory.h"
#include "common/WaveUtil/BackgroundJob.h"
#include "common/WaveUtil/WaveIO.h"
#include "common/WaveUtil/WriteData.h"
#include "tests/support/TempFolder.h"

using MorlapTest::MakeWave;
using MorlapTest::RecordingProgress;
using MorlapTest::Samples;
using WaveUtil::CWaveFileEx;

namespace {

namespace fs = std::filesystem;

class WaveIO : public korvex_test::TempFolderTest {
protected:
    std::string Path(const char* name) const { return (Folder() / name).string(); }
};

// Lowest byte first, as RIFF stores numbers; bits above the sixteenth are dropped.
void Put16(std::string& s, unsigned v)
{
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}
// The low half goes first: 0x12345678 becomes 78 56 34 12.
void Put32(std::string& s, unsigned v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A minimal RIFF WAVE file written here, independently of the program's writer.
void WriteRiff(const std::string& path, unsigned tag, unsigned channels, unsigned rate, unsigned bits,
               const std::string& data)
{
    // The fields add up to 16 bytes: 2 + 2 + 4 + 4 + 2 + 2. The values are written as given, even
    // impossible ones, because the refusal tests need such files.
    std::string fmt;
    Put16(fmt, tag);
    Put16(fmt, channels);
    Put32(fmt, rate);
    Put32(fmt, rate * channels * bits / 8);
    Put16(fmt, channels * bits / 8);
    Put16(fmt, bits);
    // The RIFF size counts from the word WAVE on, so that word belongs to the body.
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, unsigned(fmt.size()));
    body += fmt;
    body += "data";
    // The size leaves out the padding byte that follows data of odd length.
    Put32(body, unsigned(data.size()));
    body += data;
    if (data.size() % 2)
        body.push_back('\0');
    std::string file = "RIFF";
    Put32(file, unsigned(body.size()));
    file += body;
    // The unnamed stream is closed at the end of this statement, so the file is complete when the
    // caller opens it.
    std::ofstream(path, std::ios::binary) << file;
}

// The bytes of the data chunk of a file, found by walking the chunks.
std::string DataChunk(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first chunk follows RIFF, the size and WAVE, 4 bytes each.
    std::size_t at = 12;
    while (at + 8 <= all.size()) {
        std::uint32_t size;
        // Copied because the position need not be aligned for a 32-bit read; the bytes are taken
        // in the machine's own order, so this expects a little-endian one.
        std::memcpy(&size, all.data() + at + 4, 4);
        if (all.compare(at, 4, "data") == 0)
            return all.substr(at + 8, size);
        // Chunks start at even offsets, so a chunk of 3 bytes moves the position by 8 + 3 + 1 =
        // 12.
        at += 8 + size + (size & 1);
    }
    return "<no data chunk>";
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(char(v));
    return s;
}

std::wstring UniqueName(const char* what)
{
    // Block names are shared between processes; the process id keeps two runs of the tests apart.
    return L"morlap_test_" + std::to_wstring(getpid()) + L"_" + std::wstring(what, what + std::strlen(what));
}

} // namespace

TEST_F(WaveIO, WritesTheStoredValuesOfEachWidth)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        unsigned bits;
        std::vector<double> samples;
        std::string bytes;
    };
    // At 8 bits 0.5 becomes 0.5 * 128 + 128 = 192 and 1.0 stops at 255. At 16 bits 1/65536 is half
    // a step and goes to 1, its negative to -1, so these ties round away from zero. NaN becomes
    // silence, infinities the nearest end. The float widths keep 2.5, beyond full scale, as it is.
    const Case cases[] = {
        {8,
         {1.0, 0.99, -1.0, 0.5, 0.0, std::nan(""), inf, -inf, 2.0},
         Bytes({255, 255, 0, 192, 128, 128, 255, 0, 255})},
        {16,
         {1.0, -1.0, 0.5, 1.0 / 65536, -1.0 / 65536, std::nan(""), inf, -inf},
         Bytes({0xFF, 0x7F, 0x00, 0x80, 0x00, 0x40, 0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x7F, 0x00, 0x80})},
        {32, {2.5, -0.25}, Bytes({0, 0, 0x20, 0x40, 0, 0, 0x80, 0xBE})},
        {64, {2.5}, Bytes({0, 0, 0, 0, 0, 0, 4, 0x40})},
    };
    for (const Case& c : cases) {
        const std::string path = Path(("w" + std::to_string(c.bits) + ".wav").c_str());
        const CWaveFileEx w = MakeWave({c.samples}, 8000, c.bits);
        ASSERT_TRUE(w.Write(path)) << c.bits;
        EXPECT_EQ(DataChunk(path), c.bytes) << c.bits << " bits";
    }
}

TEST_F(WaveIO, ReadsTheValuesOfEachWidth)
{
    struct Case {
        unsigned tag, bits;
        std::string bytes;
        std::vector<double> samples;
    };
    // 8-bit values are centred on 128: (255 - 128) / 128 = 0.9921875. At 16 bits the divisor is
    // 32768, so the largest value read is 32767 / 32768 and not 1.0.
    const Case cases[] = {
        {1, 8, Bytes({0, 128, 255}), {-1.0, 0.0, 0.9921875}},
        {1, 16, Bytes({0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00}), {-1.0, 32767.0 / 32768, 1.0 / 32768}},
        {3, 32, Bytes({0, 0, 0x20, 0x40}), {2.5}},
        {3, 64, Bytes({0, 0, 0, 0, 0, 0, 4, 0xC0}), {-2.5}},
    };
    for (const Case& c : cases) {
        const std::string path = Path("r.wav");
        WriteRiff(path, c.tag, 1, 8000, c.bits, c.bytes);
        CWaveFileEx w;
        ASSERT_TRUE(w.Read(path)) << c.bits;
        EXPECT_EQ(Samples(w), c.samples) << c.bits;
        EXPECT_EQ(w.format.wBitsPerSample, c.bits);
        EXPECT_EQ(w.format.nSamplesPerSec, 8000u);
    }
}

TEST_F(WaveIO, StereoRoundTripAndBlockBoundaries)
{
    // 1023, 1024, 1025 and 3000 frames: short, exactly full, one over. A
    // sound of this length is read 32 blocks at a time: exactly one read,
    // whole blocks over two reads (the second short), a partial block in a
    // third read; then the same edges of the 256-block reads of long sounds,
    // which must not matter here.
    for (std::size_t frames :
         {1u, 1023u, 1024u, 1025u, 3000u, 32768u, 33792u, 65537u, 262144u, 263168u, 524289u, 1049576u}) {
        std::vector<double> left(frames), right(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            // The cast to int comes before the subtraction, which in the unsigned type would wrap
            // for the lower half. The channel runs through the 16-bit values from -32768 up.
            left[i] = double(int(i % 65536) - 32768) / 32768;
            right[i] = double(int(i * 7 % 65536) - 32768) / 32768; // exact at 16 bits
        }
        const CWaveFileEx w = MakeWave({left, right}, 44100, 16);
        const std::string path = Path("s.wav");
        RecordingProgress wp;
        ASSERT_TRUE(w.Write(path, &wp));
        EXPECT_EQ(wp.total, frames * 4);
        EXPECT_EQ(wp.position, frames * 4);
        CWaveFileEx back;
        RecordingProgress rp;
        ASSERT_TRUE(back.Read(path, &rp)) << frames;
        EXPECT_EQ(Samples(back, 0), left) << frames;
        EXPECT_EQ(Samples(back, 1), right) << frames;
        EXPECT_EQ(rp.total, frames * 4);
        // Only full blocks are stepped; the end of the command brings 100.
        EXPECT_EQ(rp.position, frames / 1024 * 4096) << frames;
    }
}

TEST_F(WaveIO, ReadingAheadGivesTheSameSamplesAtEveryReadEdge)
{
    // The reads of 256 blocks with the next one on another thread, which a
    // long sound gets: exactly one read, whole blocks over two reads (the
    // second short), a partial block in a third read.
    for (std::size_t frames : {1u, 262144u, 263168u, 524289u}) {
        std::vector<double> left(frames), right(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            // The factors 13 and 7 give the channels different values, so swapped channels or
            // blocks out of order would show.
            left[i] = double(int(i * 13 % 65536) - 32768) / 32768; // exact at 16 bits
            right[i] = double(int(i * 7 % 65536) - 32768) / 32768;
        }
        const std::string path = Path("ahead.wav");
        ASSERT_TRUE(MakeWave({left, right}, 44100, 16).Write(path, nullptr));
        DSP::CWaveFile file;
        // Opened by hand rather than through Read, so that true below can ask for reading ahead
        // even with a single frame.
        ASSERT_TRUE(SUCCEEDED(file.Open(path, nullptr, DSP::WAVEFILE_READ)));
        CWaveFileEx back;
        // The reader is built over the item and the file, and here nobody else gives the item its
        // format, so it is copied first.
        std::memcpy(&back.format, file.GetFormat(), sizeof(WAVEFORMATEX));
        WaveUtil::CReadFile reader(back, file, true);
        ASSERT_TRUE(reader.ReadAll(nullptr)) << frames;
        EXPECT_EQ(Samples(back, 0), left) << frames;
        EXPECT_EQ(Samples(back, 1), right) << frames;
    }
}

TEST_F(WaveIO, RefusedInputLeavesTheItemEmpty)
{
    struct Case {
        const char* what;
        unsigned tag, channels, rate, bits;
        std::string data;
    };
    // Apart from the first case the data is a whole number of frames, 3 bytes being one frame both
    // of 24-bit mono and of 3 channels at 8 bits, so the refusal must come from the format.
    const Case cases[] = {
        {"half a frame", 1, 1, 8000, 16, Bytes({1, 2, 3})}, {"rate 0", 1, 1, 0, 16, Bytes({1, 2})},
        {"24 bits", 1, 1, 8000, 24, Bytes({1, 2, 3})},      {"3 channels", 1, 3, 8000, 8, Bytes({1, 2, 3})},
        {"float 16", 3, 1, 8000, 16, Bytes({1, 2})},
    };
    for (const Case& c : cases) {
        const std::string path = Path("bad.wav");
        WriteRiff(path, c.tag, c.channels, c.rate, c.bits, c.data);
        // The item starts with a sample, so the checks below see that a refused read clears it.
        CWaveFileEx w = MakeWave({{0.5}});
        EXPECT_FALSE(w.Read(path)) << c.what;
        EXPECT_TRUE(w.channels.empty()) << c.what;
        EXPECT_EQ(w.format.nChannels, 0) << c.what;
    }
    CWaveFileEx w;
    EXPECT_FALSE(w.Read(Path("missing.wav")));
    std::ofstream(Path("text.wav")) << "not a wave file at all";
    EXPECT_FALSE(w.Read(Path("text.wav")));
}

TEST_F(WaveIO, EmptyDataChunkReadsAsAnItemWithoutSamples)
{
    WriteRiff(Path("empty.wav"), 1, 2, 8000, 16, "");
    CWaveFileEx w;
    RecordingProgress p;
    ASSERT_TRUE(w.Read(Path("empty.wav"), &p));
    // No samples is a success here: both channels exist and are empty, unlike after a refused
    // read.
    EXPECT_EQ(w.channels.size(), 2u);
    EXPECT_EQ(w.GetLength(), 0u);
    EXPECT_EQ(p.total, 0u);
}

TEST_F(WaveIO, WriteWithoutSamplesOrIntoNowhereMakesNoFile)
{
    // One channel without samples; the item below has no channels at all. Both are refused, and
    // neither leaves a file behind.
    CWaveFileEx empty = MakeWave({{}});
    EXPECT_FALSE(empty.Write(Path("none.wav")));
    EXPECT_FALSE(fs::exists(Path("none.wav")));
    CWaveFileEx cleared;
    EXPECT_FALSE(cleared.Write(Path("none.wav")));
    EXPECT_FALSE(fs::exists(Path("none.wav")));
    const CWaveFileEx w = MakeWave({{0.5}});
    EXPECT_FALSE(w.Write(Path("no/such/folder/x.wav")));
}

TEST_F(WaveIO, ToPCMBytesInterleavesInTheItemsFormat)
{
    // Reused by the calls below: the second result is shorter than the first, so old bytes left at
    // the end would show.
    fast_stl::fast_vector<unsigned char> bytes;
    ASSERT_TRUE(MakeWave({{1.0, -1.0}}, 8000, 16).ToPCMBytes(bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Bytes({0xFF, 0x7F, 0x00, 0x80}));
    ASSERT_TRUE(MakeWave({{0.0}, {0.5}}, 8000, 8).ToPCMBytes(bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Bytes({128, 192}));
    EXPECT_FALSE(MakeWave({{}}, 8000, 8).ToPCMBytes(bytes));
}

TEST(WaveIOEncoding, SixteenBitBytesFollowTheSampleRuleForEveryValue)
{
    // The wide conversion loop must give exactly what the one-sample rule
    // gives: NaN, infinities, signed zeros, the clamp edges and the ties of
    // the rounding, at every position of a frame group and across blocks.
    const double q = 1.0 / 32768.0;
    // The last entry scales to the largest double below 0.5. Adding 0.5 to it rounds to 1.0, so a
    // loop that rounds by adding and cutting off would give 1 where the nearest whole number is 0.
    std::vector<double> values = {std::nan(""),
                                  -std::nan(""),
                                  INFINITY,
                                  -INFINITY,
                                  0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  32767.5 * q,
                                  32766.5 * q,
                                  -32768.5 * q,
                                  -32767.5 * q,
                                  0.5 * q,
                                  -0.5 * q,
                                  1.5 * q,
                                  -1.5 * q,
                                  std::nextafter(0.5 * q, 0.0),
                                  std::nextafter(-0.5 * q, 0.0),
                                  1e300,
                                  -1e300,
                                  4.9e-324,
                                  -4.9e-324,
                                  0.49999999999999994 * q};
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> dist(-1.5, 1.5);
    // Fills up to 2125 values: two full blocks of 1024 and a partial one of 77.
    while (values.size() < 2 * 1024 + 77)
        values.push_back(dist(rng));
    // Every value in the left and in the right channel, shifted against each
    // other, and lengths that leave a partial group at the end.
    for (std::size_t frames : {values.size(), values.size() - 1, std::size_t{3}}) {
        std::vector<double> left(values.begin(), values.begin() + frames);
        std::vector<double> right(frames);
        // The shift by 5 puts a special value next to another partner and wraps at the end of the
        // sound.
        for (std::size_t i = 0; i < frames; ++i)
            right[i] = values[(i + 5) % frames];
        for (int channels : {1, 2}) {
            const CWaveFileEx w = channels == 1 ? MakeWave({left}, 8000, 16) : MakeWave({left, right}, 8000, 16);
            fast_stl::fast_vector<unsigned char> bytes;
            ASSERT_TRUE(w.ToPCMBytes(bytes));
            ASSERT_EQ(bytes.size(), frames * 2 * channels);
            for (std::size_t i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c) {
                    const double x = c == 0 ? left[i] : right[i];
                    std::int16_t got;
                    std::memcpy(&got, bytes.data() + (i * channels + c) * 2, 2);
                    ASSERT_EQ(got, DSP::EncodeSample16(x))
                        << "value " << x << " frame " << i << " of " << frames << ", channels " << channels;
                }
        }
    }
}

TEST(WaveIOEncoding, SixteenBitDecodingGivesEveryValueExactly)
{
    // Every 16-bit value, in the left and (shifted) in the right channel,
    // with frame counts that end between the groups of the wide loop.
    std::vector<std::int16_t> all(65536);
    // For i below 32768 the subtraction wraps in the unsigned type; the cast keeps the low 16
    // bits, so i = 0 gives -32768 and i = 65535 gives 32767.
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::int16_t>(i - 32768);
    for (std::size_t frames : {std::size_t{65536}, std::size_t{65533}, std::size_t{3}}) {
        for (unsigned channels : {1u, 2u}) {
            std::vector<std::int16_t> pcm;
            for (std::size_t i = 0; i < frames; ++i) {
                pcm.push_back(all[i]);
                if (channels == 2)
                    pcm.push_back(all[(i + 7) % frames]);
            }
            const WAVEFORMATEX f = DSP::MakeWaveFormat(channels, 8000, 16);
            // 9.0 lies outside what decoding can give, so an entry left unwritten shows; with one
            // channel, right must keep it.
            std::vector<double> left(frames, 9.0), right(frames, 9.0);
            // Mono passes a null right channel; the return value is the number of frames decoded.
            ASSERT_EQ(DSP::DecodePCMChannels(f, pcm.data(), pcm.size() * 2, left.data(),
                                             channels == 2 ? right.data() : nullptr, frames),
                      frames);
            for (std::size_t i = 0; i < frames; ++i) {
                ASSERT_EQ(left[i], all[i] / 32768.0) << i << " of " << frames << ", channels " << channels;
                ASSERT_EQ(right[i], channels == 2 ? all[(i + 7) % frames] / 32768.0 : 9.0) << i;
            }
        }
    }
}

namespace {

// Records every flushed block; refuses the flush numbered failAt.
class CBlockRecorder : public WaveUtil::CWriteMemory {
public:
    CBlockRecorder(const WAVEFORMATEX& format, fast_stl::fast_vector<unsigned char>& target, long failAt,
                   std::size_t blockBytes)
        : CWriteMemory(format, target, blockBytes), failAt(failAt)
    {
    }
    std::vector<std::uint64_t> sizes;
    // Counted from 0, so -1 refuses nothing.
    long failAt;

protected:
    bool Flush() override
    {
        // Noted before the decision and before the base class runs, so a refused block is counted
        // too.
        sizes.push_back(filled);
        // The left side is tested first: a refused block never reaches the base class and so is
        // not appended to the target.
        return static_cast<long>(sizes.size()) - 1 != failAt && CWriteMemory::Flush();
    }
};

} // namespace

TEST(WaveIOEncoding, LongSoundsAreConvertedAheadIntoTheSameBlocks)
{
    // Long enough for the conversion to run a chunk ahead on another thread
    // (as many chunks of 256 blocks as a long sound has at the usual block
    // size; blocks of 64 frames here keep it small): the bytes, the block
    // sizes and their order must be those of the plain loop, and a refused
    // flush in a later chunk still ends the write there.
    const std::size_t blockFrames = 64;
    // The quotient is the number of blocks a long sound has at the usual size. The extra 1000
    // frames make 15 more blocks of 64 and a rest of 40.
    const std::size_t frames = WaveUtil::LongSoundFrames / WaveUtil::CWriteData::kFramesPerBlock * blockFrames + 1000;
    std::vector<double> left(frames), right(frames);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> dist(-1.2, 1.2);
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = dist(rng);
        right[i] = dist(rng);
    }
    const CWaveFileEx w = MakeWave({left, right}, 8000, 16);
    struct Case {
        long failAt;
        bool ok;
        std::size_t blocks;
    };
    const std::size_t blocks = (frames + blockFrames - 1) / blockFrames;
    // A refusal at 700 leaves 701 sizes, as the refused block is noted too. With 256 blocks in a
    // chunk it falls in the third chunk, 5000 in the twentieth, and 0 is the very first block.
    for (const Case& c : {Case{-1, true, blocks}, Case{700, false, 701}, Case{5000, false, 5001}, Case{0, false, 1}}) {
        fast_stl::fast_vector<unsigned char> bytes;
        bytes.reserve(frames * 4); // as ToPCMBytes does: appending grows a vector exactly
        CBlockRecorder writer(w.format, bytes, c.failAt, blockFrames * 4);
        EXPECT_EQ(writer.WriteChannels(w.channels), c.ok) << c.failAt;
        ASSERT_EQ(writer.sizes.size(), c.blocks) << c.failAt;
        for (std::size_t b = 0; b + 1 < writer.sizes.size(); ++b)
            ASSERT_EQ(writer.sizes[b], blockFrames * 4) << "block " << b;
        if (!c.ok)
            continue;
        // Evaluated left to right: 1000 % 64 = 40 frames, times 4 bytes is 160.
        EXPECT_EQ(writer.sizes.back(), 1000 % blockFrames * 4);
        ASSERT_EQ(bytes.size(), frames * 4);
        for (std::size_t i = 0; i < frames; ++i) {
            std::int16_t pair[2];
            std::memcpy(pair, bytes.data() + i * 4, 4);
            ASSERT_EQ(pair[0], DSP::EncodeSample16(left[i])) << i;
            ASSERT_EQ(pair[1], DSP::EncodeSample16(right[i])) << i;
        }
    }
}

TEST(SharedBlock, SerializeWritesTheHeaderAndSamplesAndSignals)
{
    std::vector<double> left(1000), right(1000);
    for (int i = 0; i < 1000; ++i) {
        // A step of 1/512 is 64 steps at 16 bits, and the range stays within -500/512 to 500/512,
        // so both channels survive encoding and decoding exactly.
        left[i] = (i - 500) / 512.0;
        right[i] = -left[i];
    }
    const CWaveFileEx w = MakeWave({left, right}, 22050, 16);
    const std::wstring name = UniqueName("serialize");
    // Has to stay in scope until the end: the last check needs the name to be still in use.
    Utils::CSharedMemory block;
    ASSERT_TRUE(w.Serialize(block, name));

    Utils::CSharedMemory reader;
    ASSERT_TRUE(reader.Open(name.c_str(), false));
    EXPECT_TRUE(reader.GetWriteEvent().Test());
    std::uint32_t word = 0;
    ASSERT_TRUE(reader.ReadSizeWord(word));
    // 8 bytes of header plus 1000 frames * 4 bytes.
    EXPECT_EQ(word, 4008u);
    Utils::PcmBlockHeader header{};
    std::memcpy(&header, reader.GetData(), sizeof(header));
    // Copies: the packed fields cannot be bound to references.
    const unsigned channels = header.channels, rate = header.samplesPerSec, bits = header.bitsPerSample;
    EXPECT_EQ(channels, 2u);
    EXPECT_EQ(rate, 22050u);
    EXPECT_EQ(bits, 16u);
    std::int16_t first[2];
    // The samples start right behind the 8-byte header; the first left one is -500 * 64 = -32000.
    std::memcpy(first, reader.GetData() + 8, 4);
    EXPECT_EQ(first[0], -32000);
    EXPECT_EQ(first[1], 32000);

    CWaveFileEx back;
    ASSERT_TRUE(back.Deserialize(reader));
    EXPECT_EQ(Samples(back, 0), left);
    EXPECT_EQ(Samples(back, 1), right);
    EXPECT_TRUE(block.GetReadEvent().Test()) << "the reader tells the writer it has taken the block";

    Utils::CSharedMemory again;
    EXPECT_FALSE(w.Serialize(again, name)) << "the first block still exists";
}

TEST(SharedBlock, DeserializeRefusesWhatItCannotTrust)
{
    struct Case {
        const char* what;
        Utils::PcmBlockHeader header;
        std::uint32_t pcmBytes;
        std::uint32_t claimedWord; // 0: leave the size word as created
        bool ok;
        std::size_t samples;
    };
    // The data of the format cases again fills whole frames: 6 bytes are one frame of three
    // channels or two of 24 bits. The claimed sizes lie on either side of what is possible: far
    // past the block, and 4 where the header alone takes 8.
    const Case cases[] = {
        {"empty block", {1, 8000, 16}, 0, 0, true, 0},
        {"mono 16", {1, 8000, 16}, 6, 0, true, 3},
        {"three channels", {3, 8000, 16}, 6, 0, false, 0},
        {"rate 0", {1, 0, 16}, 6, 0, false, 0},
        {"24 bits", {1, 8000, 24}, 6, 0, false, 0},
        {"half a frame", {1, 8000, 16}, 5, 0, false, 0},
        {"size word beyond the block", {1, 8000, 16}, 6, 0x7FFFFFF0u, false, 0},
        {"size word below the header", {1, 8000, 16}, 6, 4, false, 0},
    };
    for (const Case& c : cases) {
        const std::wstring name = UniqueName(c.what);
        Utils::CSharedMemory writer;
        std::string pcm(c.pcmBytes, '\x10');
        ASSERT_TRUE(Utils::PcmBlock::Create(writer, name.c_str(), c.header, pcm.data(), pcm.size())) << c.what;
        if (c.claimedWord) // a peer that lies: straight into the view's size word
            std::memcpy(writer.GetData() - 4, &c.claimedWord, 4);
        Utils::CSharedMemory reader;
        // A false size may be refused at opening or later by Deserialize; either will do, but with
        // no block open the remaining checks have nothing to work on.
        if (!reader.Open(name.c_str(), false)) {
            EXPECT_FALSE(c.ok) << c.what << ": refused when opened";
            continue;
        }
        CWaveFileEx w = MakeWave({{0.5}});
        RecordingProgress p;
        EXPECT_EQ(w.Deserialize(reader, &p), c.ok) << c.what;
        EXPECT_EQ(w.GetLength(), c.samples) << c.what;
        // The writer must hear of a read only for an accepted block.
        EXPECT_EQ(writer.GetReadEvent().Test(), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_TRUE(w.channels.empty()) << c.what;
        }
    }
}
