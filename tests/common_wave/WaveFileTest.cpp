/*
 * Tests CWaveFile as a writer, as a file reader and as a reader of a memory block, mostly by
 * comparing its bytes with RIFF images put together by hand. Two helpers carry the usual path:
 * WriteWave opens, writes and closes, and ReadAll then drains the data chunk from a file that is
 * open. A written file reaches its final name only through a successful Close, so tests close
 * before they look at the result. Several tests also list the folder at the end, to prove that no
 * temporary file stays behind.
 */
#include "common/DSP/WaveFile.h"
#include "common/DSP/WaveFormat.h"
#include "platform/core/Resource.h"

#include "WaveTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace wavetest;
using DSP::CWaveFile;
using DSP::MakeWaveFormat;
using DSP::WAVEFILE_READ;
using DSP::WAVEFILE_WRITE;

namespace {

// Writes data in slices of the given sizes (the last slice takes the rest).
HRESULT WriteInSlices(CWaveFile& file, const Bytes& data, std::initializer_list<std::size_t> slices)
{
    std::size_t at = 0;
    auto slice = slices.begin();
    // Empty data makes no Write call at all, so the file then goes straight from Open to Close.
    while (at < data.size()) {
        std::size_t n = data.size() - at;
        if (slice != slices.end()) {
            // With {1, 7, 4096, 300000} and 1001 bytes the slices are 1, 7 and 993. With 1120016
            // bytes all four sizes are used and a last slice takes the other 815912. An empty list
            // sends everything in one Write.
            n = std::min(n, *slice++);
        }
        DWORD written = 0;
        const HRESULT hr = file.Write(static_cast<DWORD>(n), data.data() + at, &written);
        if (FAILED(hr)) {
            return hr;
        }
        EXPECT_EQ(written, n);
        at += n;
    }
    return S_OK;
}

HRESULT WriteWave(const std::filesystem::path& path, const WAVEFORMATEX& format, const Bytes& data)
{
    // Returns the first failure. The result of Close counts too, since only then is the target in
    // place; after a failed write the object is destroyed unclosed, which drops the unfinished
    // file.
    CWaveFile file;
    HRESULT hr = file.Open(path.string(), &format, WAVEFILE_WRITE);
    if (SUCCEEDED(hr)) {
        hr = WriteInSlices(file, data, {});
    }
    if (SUCCEEDED(hr)) {
        hr = file.Close();
    }
    return hr;
}

// Reads the whole data chunk in slices of `step` bytes.
Bytes ReadAll(CWaveFile& file, DWORD step = 333)
{
    Bytes out;
    Bytes buffer(step);
    // The end of the data is a read that succeeds with 0 bytes, so the loop needs no size. The
    // default step of 333 is odd and cuts through the frames of wider formats.
    for (;;) {
        DWORD got = 0;
        const HRESULT hr = file.Read(buffer.data(), step, &got);
        // ASSERT_EQ can't be used in a function that returns a value. The check below therefore
        // leaves the loop itself on failure, handing back what was read so far.
        EXPECT_EQ(hr, S_OK);
        if (FAILED(hr) || got == 0) {
            return out;
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
}

// The body of the fact chunk in the expected files: a 32-bit count that stays 0 in each of them,
// even when there are samples.
Bytes FactZero() { return {0, 0, 0, 0}; }

class WaveFile : public TempFolder {};

} // namespace

TEST_F(WaveFile, WritesTheExactLayout)
{
    const WAVEFORMATEX pcm8 = MakeWaveFormat(1, 8000, 8);
    const WAVEFORMATEX pcm16 = MakeWaveFormat(2, 44100, 16);
    const WAVEFORMATEX float32 = MakeWaveFormat(1, 48000, 32);
    // The sizes stand here as plain numbers beside the expected image, so a mistake in the Riff
    // helper can't go unnoticed. For three 8-bit samples: 12 for the RIFF header, 24 for fmt, 12
    // for fact, 8 for the data header, 3 + 1 for data and pad, 60 in all. The RIFF size leaves out
    // the first 8 bytes: 52. A float file has a fmt body of 18 bytes instead of 16, so 8 data
    // bytes give 66 and 58.
    struct Case {
        const char* name;
        WAVEFORMATEX format;
        Bytes samples;
        Bytes expected;
        std::size_t fileSize;
        std::uint32_t riffSize;
    };
    const Case cases[] = {
        {"odd data gets a pad byte",
         pcm8,
         {1, 2, 3},
         Riff({{"fmt ", FmtBody(pcm8)}, {"fact", FactZero()}, {"data", {1, 2, 3}}}),
         60,
         52},
        {"no samples", pcm16, {}, Riff({{"fmt ", FmtBody(pcm16)}, {"fact", FactZero()}, {"data", {}}}), 56, 48},
        {"float carries cbSize", float32, Pattern(8),
         Riff({{"fmt ", FmtBody(float32, 18)}, {"fact", FactZero()}, {"data", Pattern(8)}}), 66, 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = Path("out.wav");
        ASSERT_EQ(WriteWave(path, c.format, c.samples), S_OK);
        const Bytes bytes = ReadFile(path);
        EXPECT_EQ(bytes, c.expected);
        // Must stop the test on a mismatch, because the next line reads four bytes at offset 4.
        ASSERT_EQ(bytes.size(), c.fileSize);
        EXPECT_EQ(GetU32(bytes, 4), c.riffSize);
    }
}

TEST_F(WaveFile, EveryFormatRoundTrips)
{
    const std::pair<unsigned, unsigned> formats[] = {{1, 8},  {2, 8},  {1, 16}, {2, 16},
                                                     {1, 32}, {2, 32}, {1, 64}, {2, 64}};
    for (auto [channels, bits] : formats) {
        const WAVEFORMATEX format = MakeWaveFormat(channels, 22050, bits);
        // One frame, an odd count of frames, and more than the write buffer.
        for (std::size_t frames : {std::size_t{1}, std::size_t{1001}, std::size_t{70001}}) {
            SCOPED_TRACE(testing::Message() << channels << " ch " << bits << " bits, " << frames << " frames");
            const Bytes data = Pattern(frames * format.nBlockAlign, static_cast<unsigned>(frames + bits));
            const auto path = Path("round.wav");
            {
                CWaveFile file;
                ASSERT_EQ(file.Open(path.string(), &format, WAVEFILE_WRITE), S_OK);
                // The slices of 1 and 7 bytes split frames of the wider formats, so Write has to
                // accept byte counts that are not whole frames.
                ASSERT_EQ(WriteInSlices(file, data, {1, 7, 4096, 300000}), S_OK);
                ASSERT_EQ(file.Close(), S_OK);
            }
            // 12 + 24 + 12 + 8 = 56 bytes come before the samples, and float formats add the two
            // bytes of cbSize. One frame of 8-bit mono gives 56 + 1 + 1 = 58, the last one being
            // the pad byte.
            const std::size_t header = bits >= 32 ? 58 : 56;
            EXPECT_EQ(std::filesystem::file_size(path), header + data.size() + (data.size() & 1));

            CWaveFile file;
            ASSERT_EQ(file.Open(path.string(), nullptr, WAVEFILE_READ), S_OK);
            ASSERT_NE(file.GetFormat(), nullptr);
            EXPECT_TRUE(DSP::IsSameWaveFormat(*file.GetFormat(), format));
            // A 16-byte PCM fmt chunk has no cbSize in the file, yet the reader must still give 0
            // here.
            EXPECT_EQ(file.GetFormat()->cbSize, 0);
            EXPECT_EQ(file.GetSize(), data.size());
            EXPECT_EQ(ReadAll(file), data);
            EXPECT_EQ(file.Close(), S_OK);
        }
    }
}

TEST_F(WaveFile, ReadingStopsAtTheDataChunkAndRewinds)
{
    const WAVEFORMATEX f = MakeWaveFormat(1, 8000, 8);
    const Bytes data = Pattern(9);
    // Nine data bytes, then their pad byte and a LIST chunk: a reader that went by the end of the
    // file instead of the chunk size would return more than 9.
    WriteFile(Path("a.wav"), Riff({{"fmt ", FmtBody(f)}, {"data", data}, {"LIST", Pattern(20, 7)}}));
    CWaveFile file;
    ASSERT_EQ(file.Open(Path("a.wav").string(), nullptr, WAVEFILE_READ), S_OK);
    // The 0xEE fill shows which bytes Read touched, and the 99 in got shows that the count was
    // really set.
    Bytes buffer(1000, 0xEE);
    DWORD got = 99;
    ASSERT_EQ(file.Read(buffer.data(), 1000, &got), S_OK);
    EXPECT_EQ(got, 9u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
    EXPECT_EQ(buffer[9], 0xEE); // neither the pad byte nor the next chunk
    // Reading at the end is not an error: it succeeds with a count of 0, which ReadAll relies on.
    ASSERT_EQ(file.Read(buffer.data(), 1000, &got), S_OK);
    EXPECT_EQ(got, 0u);

    // Rewinds to the first sample, not to the start of the file: the next four bytes are sample
    // data, not "RIFF".
    ASSERT_EQ(file.ResetFile(), S_OK);
    ASSERT_EQ(file.Read(buffer.data(), 4, &got), S_OK);
    EXPECT_EQ(got, 4u);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 4, buffer.begin()));
}

TEST_F(WaveFile, ReadsTheLayoutsOfOtherWriters)
{
    const WAVEFORMATEX pcm = MakeWaveFormat(2, 44100, 16);
    const WAVEFORMATEX flt = MakeWaveFormat(1, 8000, 32);
    WAVEFORMATEX extensible = MakeWaveFormat(3, 48000, 24);
    extensible.wFormatTag = 0xFFFE;
    extensible.cbSize = 22;
    // 18 bytes of format with cbSize, then the 22 extra bytes that cbSize announces, make a fmt
    // chunk of 40 bytes.
    Bytes extensibleFmt = FmtBody(extensible, 18);
    const Bytes extensibleExtra = Pattern(22, 3);
    extensibleFmt.insert(extensibleFmt.end(), extensibleExtra.begin(), extensibleExtra.end());
    Bytes pcmWithCbSize = FmtBody(pcm, 18);
    // Offset 16 is the low byte of cbSize. The chunk ends at 18 bytes, so five extra bytes don't
    // exist, and the case expects cbSize to come out as 0.
    pcmWithCbSize[16] = 5; // ignored for PCM

    const Bytes data = Pattern(16);
    const Bytes data3 = Pattern(18); // two frames of 3 x 24 bits
    const Bytes oddData = Pattern(5);
    const WAVEFORMATEX mono8 = MakeWaveFormat(1, 8000, 8);
    Bytes noPadAtEnd = Riff({{"fmt ", FmtBody(mono8)}, {"data", oddData}});
    // Riff pads the odd chunk, so the last byte is that pad. The RIFF size drops by one with it,
    // from 42 to 41, and the image stays consistent apart from the missing pad.
    noPadAtEnd.pop_back();
    noPadAtEnd[4] -= 1;

    struct Case {
        const char* name;
        Bytes file;
        WAVEFORMATEX format;
        Bytes extra;
        Bytes data;
    };
    // Chunk order and unknown chunks don't matter, and a RIFF size that is too large is tolerated.
    // The length comes from the data chunk alone: the float case has a fact count of 8 beside 16
    // data bytes, and GetSize must still be 16.
    const Case cases[] = {
        {"PCM fmt of 18 bytes", Riff({{"fmt ", pcmWithCbSize}, {"data", data}}), pcm, {}, data},
        {"LIST between fmt and data",
         Riff({{"fmt ", FmtBody(pcm)}, {"LIST", Pattern(11)}, {"data", data}}),
         pcm,
         {},
         data},
        {"data before fmt", Riff({{"data", data}, {"fmt ", FmtBody(pcm)}}), pcm, {}, data},
        {"float fmt without cbSize",
         Riff({{"fmt ", FmtBody(flt)}, {"fact", {8, 0, 0, 0}}, {"data", data}}),
         flt,
         {},
         data},
        {"extensible keeps its extra bytes", Riff({{"fmt ", extensibleFmt}, {"data", data3}}), extensible,
         extensibleExtra, data3},
        {"RIFF size beyond the file", Riff({{"fmt ", FmtBody(pcm)}, {"data", data}}, 0xFFFFFFF0), pcm, {}, data},
        {"odd data without its pad byte", noPadAtEnd, mono8, {}, oddData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path("in.wav"), c.file);
        CWaveFile file;
        ASSERT_EQ(file.Open(Path("in.wav").string(), nullptr, WAVEFILE_READ), S_OK);
        const WAVEFORMATEX* f = file.GetFormat();
        ASSERT_NE(f, nullptr);
        // Compares the 16 bytes ahead of cbSize, the part every fmt chunk here holds. cbSize is
        // checked on its own, since the reader may set it to another value than the file has.
        EXPECT_EQ(std::memcmp(f, &c.format, 16), 0);
        EXPECT_EQ(f->cbSize, c.extra.size());
        // The extra bytes directly follow the two-byte cbSize at offset 16, so they start at 18.
        // The reader must keep them in one block with the format, as a caller reaches them only
        // through this pointer.
        const auto* extra = reinterpret_cast<const std::uint8_t*>(f) + 18;
        EXPECT_EQ(Bytes(extra, extra + f->cbSize), c.extra);
        EXPECT_EQ(file.GetSize(), c.data.size());
        EXPECT_EQ(ReadAll(file), c.data);
    }
}

TEST_F(WaveFile, MalformedInputFailsToOpen)
{
    const WAVEFORMATEX pcm = MakeWaveFormat(2, 44100, 16);
    // Changes a copy of a valid format, so each such case differs from a good file only in the
    // fields it names.
    auto fmtWith = [&](auto change) {
        WAVEFORMATEX f = pcm;
        change(f);
        return FmtBody(f);
    };
    WAVEFORMATEX flt = MakeWaveFormat(1, 8000, 32);
    flt.cbSize = 100; // more extra bytes than the chunk holds
    WAVEFORMATEX fltShort = MakeWaveFormat(1, 8000, 32);
    // A chunk of 20 bytes has room for 20 - 18 = 2 extra bytes, because the cbSize word takes two
    // itself. A cbSize of 4 is therefore too large, though it fits if one counts from 16.
    fltShort.cbSize = 20 - 16; // as if the cbSize word itself were not part of the chunk
    const Bytes data = Pattern(16);
    const Bytes good = Riff({{"fmt ", FmtBody(pcm)}, {"data", data}});
    Bytes notRiff = good;
    notRiff[3] = 'X';

    struct Case {
        const char* name;
        Bytes file;
    };
    // The full good image is 60 bytes. Cut at 10 it ends inside the 12-byte RIFF header, and cut
    // at 16 halfway through the 8-byte header of the first chunk. Without its last 4 bytes, the
    // data chunk still claims 16 but only 12 are there. The junk size 0xFFFFFFFF is odd, and with
    // its pad byte it would wrap to 0 in 32-bit arithmetic. Data of 18 bytes is four frames of 4
    // bytes and half of another.
    const Case cases[] = {
        {"empty file", {}},
        {"cut inside the RIFF header", Bytes(good.begin(), good.begin() + 10)},
        {"not RIFF", notRiff},
        {"not WAVE", Riff({{"fmt ", FmtBody(pcm)}, {"data", data}}, {}, "AVI ")},
        {"no fmt", Riff({{"data", data}})},
        {"no data", Riff({{"fmt ", FmtBody(pcm)}})},
        {"fmt shorter than 16", Riff({{"fmt ", Bytes(14)}, {"data", data}})},
        {"extra bytes beyond fmt", Riff({{"fmt ", FmtBody(flt, 18)}, {"data", data}})},
        {"cbSize of fmt size - 16", Riff({{"fmt ", FmtBody(fltShort, 20)}, {"data", data}})},
        {"data past the end of the file", Riff({{"fmt ", FmtBody(pcm)}, {"data", data, 0x7FFFFFF0}})},
        {"data cut by the end of the file", Bytes(good.begin(), good.end() - 4)},
        {"fmt past the end of the file", Riff({{"fmt ", FmtBody(pcm), 4000}, {"data", data}})},
        {"chunk before data runs past the end",
         Riff({{"fmt ", FmtBody(pcm)}, {"junk", Bytes(4), 0xFFFFFFFF}, {"data", data}})},
        {"RIFF size 0 of an unfinished writer", Riff({{"fmt ", FmtBody(pcm)}, {"data", data}}, 0)},
        {"cut inside a chunk header", Bytes(good.begin(), good.begin() + 16)},
        {"no channels", Riff({{"fmt ", fmtWith([](auto& f) { f.nChannels = 0; })}, {"data", data}})},
        {"no frame size", Riff({{"fmt ", fmtWith([](auto& f) { f.nBlockAlign = 0; })}, {"data", data}})},
        {"rate 0", Riff({{"fmt ", fmtWith([](auto& f) {
                              // The byte rate goes to 0 as well, so that it still equals rate
                              // times frame size and the zero rate alone must cause the refusal.
                              f.nSamplesPerSec = 0;
                              f.nAvgBytesPerSec = 0;
                          })},
                         {"data", data}})},
        {"absurd channel count", Riff({{"fmt ", fmtWith([](auto& f) { f.nChannels = 60000; })}, {"data", data}})},
        {"bits not whole bytes", Riff({{"fmt ", fmtWith([](auto& f) { f.wBitsPerSample = 12; })}, {"data", data}})},
        {"half a frame at the end", Riff({{"fmt ", FmtBody(pcm)}, {"data", Pattern(18)}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path("bad.wav"), c.file);
        CWaveFile file;
        EXPECT_EQ(file.Open(Path("bad.wav").string(), nullptr, WAVEFILE_READ), E_FAIL);
        // A failed Open must leave the object as if it had never been opened: no format, size 0,
        // and reads refused as not initialized.
        EXPECT_EQ(file.GetFormat(), nullptr);
        EXPECT_EQ(file.GetSize(), 0u);
        Bytes buffer(16);
        DWORD got = 0;
        EXPECT_EQ(file.Read(buffer.data(), 16, &got), CO_E_NOTINITIALIZED);
    }
}

TEST_F(WaveFile, AFileCutShortWhileOpenFailsTheRead)
{
    const WAVEFORMATEX f = MakeWaveFormat(1, 8000, 16);
    ASSERT_EQ(WriteWave(Path("a.wav"), f, Pattern(1000)), S_OK);
    CWaveFile file;
    ASSERT_EQ(file.Open(Path("a.wav").string(), nullptr, WAVEFILE_READ), S_OK);
    // Open saw 1000 data bytes behind a 56-byte header. Now 500 of them are left, while the object
    // still goes by the size it read before.
    ASSERT_EQ(::truncate(Path("a.wav").c_str(), 56 + 500), 0);
    Bytes buffer(1000);
    DWORD got = 7;
    EXPECT_EQ(file.Read(buffer.data(), 400, &got), S_OK);
    EXPECT_EQ(got, 400u);
    // 600 bytes should remain by the header, but the file has only 100. The read fails as a whole
    // with a count of 0, so a caller can't take the 100 bytes for a normal short read at the end.
    EXPECT_EQ(file.Read(buffer.data(), 400, &got), E_FAIL);
    EXPECT_EQ(got, 0u);
}

TEST_F(WaveFile, ArgumentAndStateErrors)
{
    const WAVEFORMATEX f = MakeWaveFormat(1, 8000, 16);
    Bytes buffer(8);
    DWORD count = 0;
    CWaveFile file;
    EXPECT_EQ(file.Read(buffer.data(), 8, &count), CO_E_NOTINITIALIZED);
    EXPECT_EQ(file.Write(8, buffer.data(), &count), CO_E_NOTINITIALIZED);
    EXPECT_EQ(file.ResetFile(), CO_E_NOTINITIALIZED);
    EXPECT_EQ(file.Close(), CO_E_NOTINITIALIZED);
    // Moving the read position belongs to memory mode, so a closed object answers E_NOTIMPL here
    // and not CO_E_NOTINITIALIZED like the calls above.
    EXPECT_EQ(file.SetReadOffset(0), E_NOTIMPL);
    EXPECT_EQ(file.Open(static_cast<const char*>(nullptr), nullptr, WAVEFILE_READ), E_INVALIDARG);
    EXPECT_EQ(file.Open(static_cast<const char*>(nullptr), &f, WAVEFILE_WRITE), E_INVALIDARG);
    EXPECT_EQ(file.Open(Path("x.wav").string(), nullptr, WAVEFILE_WRITE), E_INVALIDARG);
    EXPECT_EQ(file.Open(Path("missing.wav").string(), nullptr, WAVEFILE_READ), E_FAIL);
    EXPECT_EQ(file.Open(Path("no/such/folder.wav").string(), &f, WAVEFILE_WRITE), E_FAIL);
    // None of the refused opens may have created a file, not even the one with a valid path but no
    // format.
    EXPECT_TRUE(Names().empty());

    ASSERT_EQ(file.Open(Path("x.wav").string(), &f, WAVEFILE_WRITE), S_OK);
    // A bad argument is turned down without spoiling the write: the Close below still succeeds. A
    // write that fails with E_FAIL is different, as Close then fails too.
    EXPECT_EQ(file.Write(8, nullptr, &count), E_INVALIDARG);
    EXPECT_EQ(file.Write(8, buffer.data(), nullptr), E_INVALIDARG);
    // The object hands back the caller's own pointer, so the format has to live as long as the
    // write goes on.
    EXPECT_EQ(file.GetFormat(), &f); // borrowed while writing
    ASSERT_EQ(file.Close(), S_OK);
    EXPECT_EQ(file.Close(), CO_E_NOTINITIALIZED); // a second close does nothing

    // No samples were written, and a file with an empty data chunk must still open.
    ASSERT_EQ(file.Open(Path("x.wav").string(), nullptr, WAVEFILE_READ), S_OK);
    EXPECT_EQ(file.Read(nullptr, 8, &count), E_INVALIDARG);
    EXPECT_EQ(file.Read(buffer.data(), 8, nullptr), E_INVALIDARG);
    // An object open for reading counts as not initialized for writing.
    EXPECT_EQ(file.Write(8, buffer.data(), &count), CO_E_NOTINITIALIZED);
}

TEST_F(WaveFile, TheFormatReadServesAFollowingWriteOrMemoryMode)
{
    WAVEFORMATEX source = MakeWaveFormat(2, 8000, 32);
    const Bytes data = Pattern(64);
    ASSERT_EQ(WriteWave(Path("a.wav"), source, data), S_OK);
    CWaveFile file;
    ASSERT_EQ(file.Open(Path("a.wav").string(), nullptr, WAVEFILE_READ), S_OK);
    const Bytes samples = ReadAll(file);
    // The format passed in belongs to the reader that this very call ends. Open must not let go of
    // it before it is done with it, or the header of b.wav would be built from a dead pointer.
    ASSERT_EQ(file.Open(Path("b.wav").string(), file.GetFormat(), WAVEFILE_WRITE), S_OK);
    ASSERT_EQ(WriteInSlices(file, samples, {}), S_OK);
    ASSERT_EQ(file.Close(), S_OK);
    // Equal files prove that the format survived the switch, since a.wav was written from the
    // caller's own copy.
    EXPECT_EQ(ReadFile(Path("b.wav")), ReadFile(Path("a.wav")));

    ASSERT_EQ(file.Open(Path("b.wav").string(), nullptr, WAVEFILE_READ), S_OK);
    // The same hand-over into memory mode: the format comes from the open file that this call
    // replaces.
    ASSERT_EQ(file.OpenFromMemory(samples.data(), samples.size(), file.GetFormat()), S_OK);
    EXPECT_TRUE(DSP::IsSameWaveFormat(*file.GetFormat(), source));
    EXPECT_EQ(ReadAll(file), data);
}

TEST_F(WaveFile, MemoryModeReadsTheCallersBlock)
{
    const WAVEFORMATEX f = MakeWaveFormat(2, 8000, 16);
    const Bytes block = Pattern(40);
    CWaveFile file;
    ASSERT_EQ(file.OpenFromMemory(block.data(), block.size(), &f), S_OK);
    // In memory mode the format is borrowed, not copied, so the caller must keep it alive while it
    // is in use.
    EXPECT_EQ(file.GetFormat(), &f);
    EXPECT_EQ(file.GetSize(), 40u);
    Bytes buffer(64);
    DWORD got = 0;
    ASSERT_EQ(file.Read(buffer.data(), 30, &got), S_OK);
    EXPECT_EQ(got, 30u);
    // Only 40 - 30 = 10 bytes are left, so the second read is short and still succeeds.
    ASSERT_EQ(file.Read(buffer.data(), 30, &got), S_OK);
    EXPECT_EQ(got, 10u);
    EXPECT_TRUE(std::equal(block.begin() + 30, block.end(), buffer.begin()));
    // Reading from a file refuses a null count with E_INVALIDARG; memory mode accepts it.
    ASSERT_EQ(file.Read(buffer.data(), 30, nullptr), S_OK); // the count is optional here

    // The offset counts bytes from the start of the block, whatever was read before: from 36, 40 -
    // 36 = 4 bytes remain.
    ASSERT_EQ(file.SetReadOffset(36), S_OK);
    ASSERT_EQ(file.Read(buffer.data(), 30, &got), S_OK);
    EXPECT_EQ(got, 4u);
    ASSERT_EQ(file.SetReadOffset(1000), S_OK); // clamped to the end
    ASSERT_EQ(file.Read(buffer.data(), 30, &got), S_OK);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(file.ResetFile(), S_OK);
    ASSERT_EQ(file.Read(buffer.data(), 4, &got), S_OK);
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 4, buffer.begin()));

    // Memory mode answers a write with E_NOTIMPL, where an object reading from a file says
    // CO_E_NOTINITIALIZED.
    EXPECT_EQ(file.Write(4, buffer.data(), &got), E_NOTIMPL);
    EXPECT_EQ(file.Close(), S_OK);
}

TEST_F(WaveFile, FallsBackToTheProgramsResources)
{
    const WAVEFORMATEX f = MakeWaveFormat(1, 8000, 8);
    // Static, so the bytes stay in place after the test returns, as nothing here takes the
    // registrations back.
    static const Bytes wave = Riff({{"fmt ", FmtBody(f)}, {"data", {10, 20, 30}}});
    static const Bytes wav = Riff({{"fmt ", FmtBody(f)}, {"data", {40, 50}}});
    // 20 bytes hold the RIFF header and the header of the fmt chunk but none of its body, so the
    // resource is found and then fails to parse.
    static const Bytes broken = Bytes(wave.begin(), wave.begin() + 20);
    platform::RegisterResource("WAVE", "korvex-test-wave", wave);
    platform::RegisterResource("WAV", "korvex-test-wav", wav);
    platform::RegisterResource("WAVE", "korvex-test-broken", broken);

    struct Case {
        std::string name;
        HRESULT result;
        Bytes data;
    };
    const Case cases[] = {
        {"korvex-test-wave", S_OK, {10, 20, 30}},
        {"korvex-test-wav", S_OK, {40, 50}},
        {"korvex-test-broken", E_FAIL, {}},
        {"korvex-test-none", E_FAIL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWaveFile file;
        // No file has these names, so Open goes on to the resources and must find both types, WAVE
        // and WAV. A broken resource and a missing one give the same E_FAIL.
        ASSERT_EQ(file.Open(c.name, nullptr, WAVEFILE_READ), c.result);
        if (c.result == S_OK) {
            EXPECT_EQ(ReadAll(file), c.data);
            // Resource data must rewind like a file, and the second pass reads it one byte at a
            // time.
            ASSERT_EQ(file.ResetFile(), S_OK);
            EXPECT_EQ(ReadAll(file, 1), c.data);
        }
    }

    // A file of that name comes first.
    const std::string name = Path("named.wav").string();
    ASSERT_EQ(WriteWave(name, f, {1, 2}), S_OK);
    // File and resource now share one name but hold different samples, so the bytes read tell
    // which of them was taken: 1, 2 for the file, 10, 20, 30 for the resource.
    platform::RegisterResource("WAVE", name, wave);
    CWaveFile file;
    ASSERT_EQ(file.Open(name, nullptr, WAVEFILE_READ), S_OK);
    EXPECT_EQ(ReadAll(file), (Bytes{1, 2}));
}

// Writing goes to a temporary file beside the target; whatever ends a write
// other than a successful Close leaves the target as it was and no
// temporary file behind.
TEST_F(WaveFile, UnfinishedWritesLeaveTheExistingFile)
{
    const WAVEFORMATEX f = MakeWaveFormat(2, 44100, 16);
    const Bytes original = Pattern(123, 9);
    const Bytes data = Pattern(400);
    // Each `end` gets a writer that already holds 400 bytes of samples and finishes it in some way
    // other than a successful Close.
    struct Case {
        const char* name;
        std::function<void(CWaveFile&)> end;
    };
    const Case cases[] = {
        {"abort", [](CWaveFile& file) { EXPECT_EQ(file.Abort(), S_OK); }},
        {"destroyed without close", [](CWaveFile&) {}},
        {"opened again",
         [&](CWaveFile& file) {
             // Opening another target drops the unfinished write to keep.wav. The Abort then drops
             // the second one, so other.wav must not appear in the folder either.
             EXPECT_EQ(file.Open(Path("other.wav").string(), &f, WAVEFILE_WRITE), S_OK);
             EXPECT_EQ(file.Abort(), S_OK);
         }},
        {"a write that fails",
         [&](CWaveFile& file) {
             DWORD written = 0;
             // More than the 32-bit sizes allow: refused before any byte is read.
             EXPECT_EQ(file.Write(0xFFFFFFFF, data.data(), &written), E_FAIL);
             EXPECT_EQ(written, 0u);
             // Four bytes would fit easily, but one failed write spoils the whole file, and so
             // Close must refuse to put it in place.
             EXPECT_EQ(file.Write(4, data.data(), &written), E_FAIL); // stays failed
             EXPECT_EQ(file.Close(), E_FAIL);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path("keep.wav"), original);
        {
            // The inner block makes the destructor run before the checks below, which is all that
            // happens in the case without a close.
            CWaveFile file;
            ASSERT_EQ(file.Open(Path("keep.wav").string(), &f, WAVEFILE_WRITE), S_OK);
            ASSERT_EQ(WriteInSlices(file, data, {}), S_OK);
            EXPECT_EQ(ReadFile(Path("keep.wav")), original); // untouched while writing
            c.end(file);
        }
        EXPECT_EQ(ReadFile(Path("keep.wav")), original);
        EXPECT_EQ(Names(), std::vector<std::string>{"keep.wav"});
    }
}

TEST_F(WaveFile, SizeLimitOfThe32BitHeader)
{
    // RIFF size = header - 8 + data + pad must fit 32 bits.
    const WAVEFORMATEX pcm = MakeWaveFormat(2, 44100, 16);
    const WAVEFORMATEX flt = MakeWaveFormat(2, 44100, 32);
    // The room is 0xFFFFFFFF - 48 = 0xFFFFFFCF, but that is odd and its pad byte would make the
    // sum 0x100000000. The next lower size, 0xFFFFFFCE, needs no pad. For floats 0xFFFFFFFF - 50 =
    // 0xFFFFFFCD is odd as well, which leaves 0xFFFFFFCC. The limit counts bytes and is not
    // rounded down to whole frames.
    EXPECT_EQ(CWaveFile::MaxDataSize(pcm), 0xFFFFFFCEull); // 48 + n + pad <= 0xFFFFFFFF
    EXPECT_EQ(CWaveFile::MaxDataSize(flt), 0xFFFFFFCCull); // 50 + n + pad

    // Enough readable address space for the refused request, without memory.
    const std::size_t span = 0x100000000ull;
    void* zeros = ::mmap(nullptr, span, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED);
    struct Case {
        DWORD first;
        DWORD second;
    };
    // In the last case 1000 + 0xFFFFFFFF wraps to 999 in 32 bits, which would look small enough;
    // the sum has to be taken in a wider type.
    const Case cases[] = {
        {0, 0xFFFFFFCF},               // one byte over in one write
        {1000, 0xFFFFFFCE - 1000 + 1}, // one byte over across writes
        {1000, 0xFFFFFFFF},            // the sum overflows 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        CWaveFile file;
        ASSERT_EQ(file.Open(Path("big.wav").string(), &pcm, WAVEFILE_WRITE), S_OK);
        DWORD written = 0;
        if (c.first != 0) {
            // These 1000 bytes are really accepted, so the refusal that follows hits a file with
            // samples already in it.
            ASSERT_EQ(file.Write(c.first, zeros, &written), S_OK);
        }
        EXPECT_EQ(file.Write(c.second, zeros, &written), E_FAIL);
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(file.Close(), E_FAIL);
        // After the failed Close neither big.wav nor its temporary file may exist, and the next
        // case starts with an empty folder.
        EXPECT_TRUE(Names().empty());
    }
    ::munmap(zeros, span);
}

TEST_F(WaveFile, CloseReplacesTheFileAndKeepsItsMode)
{
    const WAVEFORMATEX f = MakeWaveFormat(1, 8000, 8);
    WriteFile(Path("a.wav"), Pattern(500));
    ASSERT_EQ(::chmod(Path("a.wav").c_str(), 0640), 0);
    ASSERT_EQ(WriteWave(Path("a.wav"), f, {1, 2, 3, 4}), S_OK);
    // 56 header bytes and 4 samples. The old file had 500 bytes, so none of its tail may be left.
    EXPECT_EQ(ReadFile(Path("a.wav")).size(), 60u);
    struct stat st {};
    ASSERT_EQ(::stat(Path("a.wav").c_str(), &st), 0);
    // The samples went to a new temporary file, so the mode of the old one has to be carried over
    // to it. The mask drops the file type bits from st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.wav"});
}

// Read-only to everybody: refused for root as well, and left as it was.
TEST_F(WaveFile, RefusesAReadOnlyTarget)
{
    const WAVEFORMATEX f = MakeWaveFormat(1, 8000, 8);
    WriteFile(Path("locked.wav"), Pattern(500));
    ASSERT_EQ(::chmod(Path("locked.wav").c_str(), 0444), 0);
    CWaveFile file;
    // The refusal comes at Open, before any samples are taken. Replacing a file by a rename asks
    // only for write access to the folder, so the mode of the target needs a check of its own.
    EXPECT_EQ(file.Open(Path("locked.wav").string(), &f, WAVEFILE_WRITE), E_FAIL);
    EXPECT_EQ(ReadFile(Path("locked.wav")), Pattern(500));
    EXPECT_EQ(Names(), std::vector<std::string>{"locked.wav"});
}

TEST_F(WaveFile, WritesThroughASymbolicLink)
{
    const WAVEFORMATEX f = MakeWaveFormat(1, 8000, 8);
    std::filesystem::create_directory(Path("real"));
    WriteFile(Path("real/a.wav"), Pattern(10));
    std::filesystem::create_symlink(Path("real/a.wav"), Path("link.wav"));
    ASSERT_EQ(WriteWave(Path("link.wav"), f, {7, 8}), S_OK);
    // A new file renamed onto the link's own path would have replaced the link and left real/a.wav
    // unchanged. The link must survive, and the samples must arrive in the file it points to.
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.wav")));
    CWaveFile file;
    ASSERT_EQ(file.Open(Path("real/a.wav").string(), nullptr, WAVEFILE_READ), S_OK);
    EXPECT_EQ(ReadAll(file), (Bytes{7, 8}));
}

TEST_F(WaveFile, RefusesTargetsThatAreNotRegularFiles)
{
    const WAVEFORMATEX f = MakeWaveFormat(1, 8000, 8);
    std::filesystem::create_directory(Path("folder"));
    // Opening a pipe for reading normally waits until a writer turns up, and there is none here,
    // so a plain open would hang the test.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    for (const char* name : {"folder", "pipe"}) {
        SCOPED_TRACE(name);
        CWaveFile file;
        EXPECT_EQ(file.Open(Path(name).string(), &f, WAVEFILE_WRITE), E_FAIL);
        EXPECT_EQ(file.Open(Path(name).string(), nullptr, WAVEFILE_READ), E_FAIL); // no wait on the pipe
    }
    // A refused write must not have replaced the pipe by a regular file, and the folder listing
    // shows that no temporary file was left beside it.
    EXPECT_TRUE(std::filesystem::is_fifo(Path("pipe")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "pipe"}));
}
