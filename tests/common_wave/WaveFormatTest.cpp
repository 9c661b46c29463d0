/*
 * Exercises the wave format functions of DSP: building and checking a WAVEFORMATEX, converting
 * lengths, decoding bytes to doubles, finding extremes and levels, and encoding back to bytes. The
 * tests share no mutable state; they get their input from small helpers that build a format record
 * and a raw byte buffer. Many walk a table of cases and name the current row in a trace, so a
 * failure tells which row it came from. Sample values are mostly compared for exact equality,
 * because integer samples divided by a power of two are exact in a double. Only the column step
 * results allow a tolerance.
 */
#include "common/DSP/WaveFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace DSP;

namespace {

// Little-endian bytes of a list of samples of one type.
template <typename T>
std::vector<std::uint8_t> Raw(std::initializer_list<T> samples)
{
    std::vector<std::uint8_t> bytes(samples.size() * sizeof(T));
    // Copies the samples as they lie in memory, so the bytes come out little-endian only on a
    // little-endian host.
    std::memcpy(bytes.data(), samples.begin(), bytes.size());
    return bytes;
}

WAVEFORMATEX Format(unsigned channels, unsigned bits, DWORD rate = 44100)
{
    // The argument order changes here: the helper takes bits before rate so that the rate can
    // default to 44100, while MakeWaveFormat takes the rate second.
    return MakeWaveFormat(channels, rate, bits);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(WaveFormat, MakeFillsEveryField)
{
    struct Case {
        unsigned channels;
        DWORD rate;
        unsigned bits;
        WORD tag;
        WORD align;
        DWORD avg;
    };
    // Tag 1 goes with 8 and 16 bits, tag 3 with 32 and 64. Align is channels times bytes per
    // sample and avg is align times rate: 2 channels of 16 bits give 2 * 2 = 4, and 4 * 44100 =
    // 176400.
    const Case cases[] = {
        {2, 44100, 16, 1, 4, 176400},
        {1, 48000, 32, 3, 4, 192000},
        {2, 8000, 64, 3, 16, 128000},
        {1, 22050, 8, 1, 1, 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch " << c.bits << " bits");
        const WAVEFORMATEX f = MakeWaveFormat(c.channels, c.rate, c.bits);
        EXPECT_EQ(f.wFormatTag, c.tag);
        EXPECT_EQ(f.nChannels, c.channels);
        EXPECT_EQ(f.nSamplesPerSec, c.rate);
        EXPECT_EQ(f.nAvgBytesPerSec, c.avg);
        EXPECT_EQ(f.nBlockAlign, c.align);
        EXPECT_EQ(f.wBitsPerSample, c.bits);
        EXPECT_EQ(f.cbSize, 0);
    }
}

TEST(WaveFormat, SupportedFormatsAndExternalRate)
{
    // Takes the format by value and returns the changed copy, so each row can spoil one field of
    // an otherwise consistent record.
    auto with = [](WAVEFORMATEX f, auto change) {
        change(f);
        return f;
    };
    struct Case {
        const char* name;
        WAVEFORMATEX format;
        bool supported;
        bool external;
    };
    // Rate 0 still agrees with itself, since 0 * 4 equals the stored 0 bytes per second, so only
    // the external check turns it down. The wrapping row stores 0 bytes per second on purpose: a
    // check that multiplied in 32 bits would also get 0 and accept it, so the product has to be
    // compared at full width.
    const Case cases[] = {
        {"8-bit mono", Format(1, 8), true, true},
        {"16-bit stereo", Format(2, 16), true, true},
        {"32-bit float stereo", Format(2, 32), true, true},
        {"64-bit float mono", Format(1, 64), true, true},
        {"cbSize is not examined", with(Format(2, 16), [](auto& f) { f.cbSize = 22; }), true, true},
        {"rate 0 passes only the internal check", Format(2, 16, 0), true, false},
        {"24-bit PCM", Format(1, 24), false, false},
        {"32-bit integer PCM", with(Format(1, 32), [](auto& f) { f.wFormatTag = 1; }), false, false},
        {"16-bit float", with(Format(1, 16), [](auto& f) { f.wFormatTag = 3; }), false, false},
        {"three channels", Format(3, 16), false, false},
        {"no channels", Format(0, 16), false, false},
        {"block align off", with(Format(2, 16), [](auto& f) { f.nBlockAlign = 2; }), false, false},
        {"bytes per second off", with(Format(2, 16), [](auto& f) { f.nAvgBytesPerSec += 1; }), false, false},
        {"bits not whole bytes", with(Format(1, 16), [](auto& f) { f.wBitsPerSample = 12; }), false, false},
        {"other tag", with(Format(1, 16), [](auto& f) { f.wFormatTag = 2; }), false, false},
        // 16 * 0x10000000 wraps to 0 in 32 bits.
        {"bytes per second wrapping", with(Format(2, 64, 0x10000000), [](auto& f) { f.nAvgBytesPerSec = 0; }), false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSupportedWaveFormat(c.format), c.supported);
        EXPECT_EQ(IsSupportedExternalWaveFormat(c.format), c.external);
    }
}

TEST(WaveFormat, SameFormatComparesExtraBytesOnlyForOtherTags)
{
    WAVEFORMATEX a = Format(2, 16);
    WAVEFORMATEX b = a;
    // For tag 1 the size of the extra data is ignored. There is no extra data behind this plain
    // record either, so the comparison must not go on to read 4 bytes past it.
    b.cbSize = 4;
    EXPECT_TRUE(IsSameWaveFormat(a, b));
    b = a;
    b.nSamplesPerSec = 48000;
    EXPECT_FALSE(IsSameWaveFormat(a, b));

    struct Extended {
        WAVEFORMATEX head;
        std::uint8_t extra[4];
    };
    // The extra bytes must start right behind the 18-byte header, as 18 + 4 = 22. With padding
    // between them, a comparison running on past the header would not meet the bytes set here.
    static_assert(sizeof(Extended) == 22);
    Extended x{Format(2, 16), {1, 2, 3, 4}};
    x.head.wFormatTag = 0xFFFE;
    x.head.cbSize = 4;
    Extended y = x;
    EXPECT_TRUE(IsSameWaveFormat(x.head, y.head));
    // Only the last of the four extra bytes differs, so a comparison that stops short of cbSize
    // bytes would miss it.
    y.extra[3] = 9;
    EXPECT_FALSE(IsSameWaveFormat(x.head, y.head));
    y = x;
    // The extra bytes are equal again; the differing cbSize alone makes the formats differ for
    // this tag.
    y.head.cbSize = 2;
    EXPECT_FALSE(IsSameWaveFormat(x.head, y.head));
}

TEST(WaveFormat, SecondsToBytesRoundsUpToWholeFrames)
{
    const WAVEFORMATEX f = Format(2, 16);
    EXPECT_EQ(SecondsToBytes(f, 0.0001), 20u); // 4.41 frames -> 5
    EXPECT_EQ(SecondsToBytes(f, 1.0), 176400u);
    EXPECT_EQ(SecondsToBytes(f, 0.0), 0u);
    // Converting a negative or NaN floating value to an unsigned integer is undefined in C++, so
    // both have to be caught before the conversion and give 0 bytes.
    EXPECT_EQ(SecondsToBytes(f, -1.0), 0u);
    EXPECT_EQ(SecondsToBytes(f, kNaN), 0u);
}

TEST(WaveFormat, ColumnStep)
{
    struct Case {
        std::uint32_t samples;
        DWORD rate;
        double overlap;
        std::uint32_t step;
        double block;
        double effective;
    };
    // The block is the length in milliseconds less 1e-8, and at least 1. The step is the part of
    // it not overlapped, cut to a whole number and held within 1 to 1000. The overlap is then
    // worked out again from that step: 4096 samples at 44100 last 92.88 ms, half of that is 46.44,
    // the step becomes 46, and 1 - 46 / 92.88 gives 0.5047. In the third row half of 8192 ms would
    // be about 4096, so the upper limit of 1000 applies.
    const Case cases[] = {
        {4096, 44100, 0.5, 46, 92.87981858410431, 0.504736328071677},
        {8192, 8192, 0.0, 999, 999.99999999, 0.000999999990009992}, // a whole 1000 ms counts as 999.99...
        {65536, 8000, 0.5, 1000, 8191.99999999, 0.877929687499851},
        {256, 192000, 0.99, 1, 1.3333333233333333, 0.24999999437499998},
        {64, 192000, 0.0, 1, 1.0, 0.0}, // the step is longer than the block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samples << " at " << c.rate);
        // The overlap is both input and output: the requested value goes in and the effective one
        // comes back, hence a copy of the constant row.
        double overlap = c.overlap;
        std::uint32_t step = 0;
        double block = 0;
        ComputeColumnStep(Format(1, 16, c.rate), c.samples, overlap, step, block);
        EXPECT_EQ(step, c.step);
        EXPECT_NEAR(block, c.block, 1e-12);
        EXPECT_NEAR(overlap, c.effective, 1e-12);
    }

    double overlap = 0.5; // a rate of 0 must not reach an invalid conversion
    std::uint32_t step = 0;
    double block = 0;
    ComputeColumnStep(Format(1, 16, 0), 4096, overlap, step, block);
    // With no usable rate the step ends at its upper limit. The block and overlap are left
    // unchecked here.
    EXPECT_EQ(step, 1000u);
}

TEST(WaveFormat, CeilPowerOfTwo)
{
    // Zero stays zero, and exact powers are returned unchanged. The last pair is the largest power
    // of two that 64 bits can hold, where one doubling too many would overflow.
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {4096, 4096}, {4097, 8192}, {1ull << 63, 1ull << 63}};
    for (auto [n, expected] : cases) {
        EXPECT_EQ(CeilPowerOfTwo(n), expected) << n;
    }
}

TEST(WaveFormat, DecodeByWidthAndChannelMode)
{
    const float tiny = std::ldexp(1.0f, -30); // lost if the floats were added as floats
    struct Case {
        const char* name;
        WAVEFORMATEX format;
        std::vector<std::uint8_t> bytes;
        int mode;
        std::vector<double> expected;
    };
    // Mode 0 picks the left channel, 1 the right, 2 the mean and 3 half of left minus right; other
    // values act as the mean. Bytes 255 and 0 decode to 127/128 and -1, so the mean is -1/256 and
    // the half difference 255/256. Mono formats ignore the mode.
    const Case cases[] = {
        {"8-bit mono", Format(1, 8), {0x80, 0x00, 0xFF}, 0, {0.0, -1.0, 127.0 / 128}},
        {"8-bit mono ignores the mode", Format(1, 8), {0x00}, 1, {-1.0}},
        {"8-bit left", Format(2, 8), {255, 0}, 0, {127.0 / 128}},
        {"8-bit right", Format(2, 8), {255, 0}, 1, {-1.0}},
        {"8-bit mean", Format(2, 8), {255, 0}, 2, {-1.0 / 256}},
        {"8-bit half difference", Format(2, 8), {255, 0}, 3, {255.0 / 256}},
        {"8-bit unknown mode is mean", Format(2, 8), {255, 0}, 7, {-1.0 / 256}},
        {"8-bit negative mode is mean", Format(2, 8), {255, 0}, -1, {-1.0 / 256}},
        {"16-bit mono", Format(1, 16), Raw<std::int16_t>({-32768, 32767}), 0, {-1.0, 32767.0 / 32768}},
        {"16-bit left", Format(2, 16), Raw<std::int16_t>({32767, -32768}), 0, {32767.0 / 32768}},
        {"16-bit right", Format(2, 16), Raw<std::int16_t>({32767, -32768}), 1, {-1.0}},
        {"16-bit mean", Format(2, 16), Raw<std::int16_t>({32767, -32768}), 2, {-1.0 / 65536}},
        {"16-bit half difference", Format(2, 16), Raw<std::int16_t>({32767, -32768}), 3, {65535.0 / 65536}},
        {"float mono unscaled", Format(1, 32), Raw<float>({2.5f, -0.1f}), 0, {2.5, double(-0.1f)}},
        {"float mean in double", Format(2, 32), Raw<float>({1.0f, tiny}), 2, {(1.0 + tiny) * 0.5}},
        {"float half difference", Format(2, 32), Raw<float>({1.0f, tiny}), 3, {(1.0 - tiny) * 0.5}},
        {"float right", Format(2, 32), Raw<float>({1.0f, -0.1f}), 1, {double(-0.1f)}},
        {"double left", Format(2, 64), Raw<double>({0.1, -0.7}), 0, {0.1}},
        {"double mean", Format(2, 64), Raw<double>({0.25, -0.75}), 2, {-0.25}},
        {"double half difference", Format(2, 64), Raw<double>({0.25, -0.75}), 3, {0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One slot more than expected, filled with a marker that no row decodes to, shows whether
        // the decoder writes too far.
        std::vector<double> out(c.expected.size() + 1, 99.0);
        // The maximum of 100 frames is far more than the output holds, so it is the byte count
        // that has to end the decoding.
        const std::size_t n = DecodePCM(c.format, c.bytes.data(), c.bytes.size(), out.data(), 100, c.mode);
        // Must stop the test on a mismatch, because n is used below as an index into both vectors.
        ASSERT_EQ(n, c.expected.size());
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(out[i], c.expected[i]) << i;
        }
        EXPECT_EQ(out[n], 99.0); // nothing written past the frames
    }
}

TEST(WaveFormat, DecodeStopsAtWholeFramesAndTheMaximum)
{
    const WAVEFORMATEX f = Format(2, 16);
    // Five samples take 10 bytes and a stereo frame takes 4, so two frames are whole and the last
    // 2 bytes are dropped.
    const auto bytes = Raw<std::int16_t>({1, 2, 3, 4, 5}); // 2.5 frames
    double out[3] = {0, 0, 99};
    EXPECT_EQ(DecodePCM(f, bytes.data(), bytes.size(), out, 10, 0), 2u);
    EXPECT_EQ(out[2], 99.0);
    EXPECT_EQ(DecodePCM(f, bytes.data(), bytes.size(), out, 1, 0), 1u);
    EXPECT_EQ(DecodePCM(f, bytes.data(), 0, out, 10, 0), 0u);
}

TEST(WaveFormat, DecodeChannelsKeepsThemApart)
{
    const auto stereo = Raw<std::int16_t>({16384, -16384, 32767, 0});
    double left[2] = {};
    double right[2] = {};
    EXPECT_EQ(DecodePCMChannels(Format(2, 16), stereo.data(), stereo.size(), left, right, 2), 2u);
    EXPECT_EQ(left[0], 0.5);
    EXPECT_EQ(right[0], -0.5);
    EXPECT_EQ(left[1], 32767.0 / 32768);
    EXPECT_EQ(right[1], 0.0);

    // Unsigned 8-bit samples are centred on 128: 0 gives -1.0 and 192 gives (192 - 128) / 128 =
    // 0.5.
    const std::vector<std::uint8_t> mono = {0, 192};
    double monoRight[2] = {7, 7};
    EXPECT_EQ(DecodePCMChannels(Format(1, 8), mono.data(), mono.size(), left, monoRight, 2), 2u);
    EXPECT_EQ(left[0], -1.0);
    EXPECT_EQ(left[1], 0.5);
    EXPECT_EQ(monoRight[0], 7.0); // untouched
    EXPECT_EQ(monoRight[1], 7.0);
    // A mono format never touches the right buffer, so null is accepted for it.
    EXPECT_EQ(DecodePCMChannels(Format(1, 8), mono.data(), mono.size(), left, nullptr, 2), 2u);
}

TEST(WaveFormat, TwoSegmentsDecodeIntoOnePowerOfTwoReservation)
{
    const WAVEFORMATEX f = Format(1, 16);
    const auto a = Raw<std::int16_t>({16384, -16384, 8192});
    const auto b = Raw<std::int16_t>({-8192, 32767});
    // Starts with an old element, which the decoding must replace rather than append to.
    fast_stl::fast_vector<double> v(1, 1.0);
    DecodeTwoSegments(f, a.data(), a.size(), b.data(), b.size(), v, 0);
    ASSERT_EQ(v.size(), 5u);
    // Room for 3 + 2 = 5 frames is reserved once, rounded up to the next power of two.
    EXPECT_EQ(v.capacity(), 8u);
    const double expected[] = {0.5, -0.5, 0.25, -0.25, 32767.0 / 32768};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(v[i], expected[i]) << i;
    }

    // A trailing half frame in the first segment: the second one follows on
    // directly and no element stays unwritten.
    DecodeTwoSegments(f, a.data(), a.size() - 1, b.data(), b.size(), v, 0);
    // The first segment is 5 bytes long and yields 2 whole frames, so the total is 2 + 2. Counting
    // the half frame would leave a gap at index 2.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[2], -0.25);
    EXPECT_EQ(v[3], 32767.0 / 32768);

    // Null segments of zero length are allowed, and the values of the previous call are cleared.
    DecodeTwoSegments(f, nullptr, 0, nullptr, 0, v, 0);
    EXPECT_TRUE(v.empty());
}

TEST(WaveFormat, MinMaxOnIntegersMatchesDecodingFirst)
{
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    const WAVEFORMATEX formats[] = {Format(1, 8),  Format(2, 8),  Format(1, 16), Format(2, 16),
                                    Format(1, 32), Format(2, 32), Format(2, 64)};
    for (const WAVEFORMATEX& f : formats) {
        const std::size_t frames = 257;
        std::vector<std::uint8_t> bytes(frames * f.nBlockAlign);
        // Random bytes are always valid integer samples, but read as floats they could be NaN or
        // infinite, which would spoil the comparison. Float formats therefore encode random values
        // instead, some of them beyond full scale.
        if (f.wBitsPerSample >= 32) {
            std::uniform_real_distribution<double> value(-1.5, 1.5);
            std::vector<double> samples(frames * f.nChannels);
            for (double& s : samples) {
                s = value(random);
            }
            // The count is in samples over all channels, not in frames: 257 stereo frames make 514
            // samples.
            EncodePCM(f, samples.data(), samples.size(), bytes.data());
        } else {
            for (auto& b : bytes) {
                b = static_cast<std::uint8_t>(random());
            }
        }
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(testing::Message() << f.nChannels << " ch " << f.wBitsPerSample << " bits mode " << mode);
            std::vector<double> decoded(frames);
            // The reference way: decode everything, then search the doubles. The direct search
            // over the bytes must give exactly the same extremes in each mode.
            DecodePCM(f, bytes.data(), bytes.size(), decoded.data(), frames, mode);
            double refMin = 0, refMax = 0, lo = 0, hi = 0;
            GetMinMax(decoded.data(), frames, refMin, refMax);
            ASSERT_TRUE(GetPCMMinMax(f, bytes.data(), bytes.size(), lo, hi, mode));
            EXPECT_EQ(lo, refMin);
            EXPECT_EQ(hi, refMax);
        }
    }
}

TEST(WaveFormat, MinMaxEdges)
{
    double lo = 7, hi = 7;
    const std::vector<std::uint8_t> one = {200};
    // With no data the call returns false and leaves both results as they were, so a caller has to
    // look at the return value first.
    EXPECT_FALSE(GetPCMMinMax(Format(1, 8), one.data(), 0, lo, hi, 0));
    EXPECT_EQ(lo, 7.0);
    EXPECT_EQ(hi, 7.0);
    EXPECT_TRUE(GetPCMMinMax(Format(1, 8), one.data(), 1, lo, hi, 0));
    EXPECT_EQ(lo, 72.0 / 128);
    EXPECT_EQ(hi, 72.0 / 128);

    const double single = -3.0;
    // A single negative value must be both minimum and maximum. A search that began from 0, or
    // from the results of the earlier call, would report too high a maximum.
    GetMinMax(&single, 1, lo, hi);
    EXPECT_EQ(lo, -3.0);
    EXPECT_EQ(hi, -3.0);
    const double values[] = {0.5, 2.0, -1.0, 1.0};
    GetMinMax(values, 4, lo, hi);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, 2.0);
}

TEST(WaveFormat, PeakLevels)
{
    struct Case {
        const char* name;
        WAVEFORMATEX format;
        std::vector<std::uint8_t> bytes;
        double left;
        double right;
    };
    // Levels are the largest magnitudes per channel, and the right one is 0 for mono. The -32768
    // row needs a wider type than 16 bits, as +32768 does not fit there. Float levels may exceed
    // 1.0, since nothing is clipped.
    const Case cases[] = {
        {"8-bit stereo", Format(2, 8), {0, 128, 200, 255}, 1.0, 127.0 / 128},
        {"16-bit mono", Format(1, 16), Raw<std::int16_t>({5, -32768}), 1.0, 0.0},
        {"16-bit stereo", Format(2, 16), Raw<std::int16_t>({-16384, 100, 8192, -200}), 0.5, 200.0 / 32768},
        {"float stereo", Format(2, 32), Raw<float>({-1.5f, 0.25f, 0.5f, -0.75f}), 1.5, 0.75},
        {"double mono", Format(1, 64), Raw<double>({-0.125}), 0.125, 0.0},
        {"nothing", Format(2, 16), {}, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from 9 shows that both results are overwritten, even when there is no data.
        double left = 9, right = 9;
        GetPeakLevels(c.format, c.bytes.data(), c.bytes.size(), left, right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

TEST(WaveFormat, FindLevelGivesTheOffsetOfTheFirstFrameReached)
{
    const WAVEFORMATEX stereo = Format(2, 16);
    // frames: (0.25, 0.25), (0.5, -0.5), (1.0 - 1/32768, 0)
    const auto bytes = Raw<std::int16_t>({8192, 8192, 16384, -16384, 32767, 0});
    struct Case {
        int mode;
        double threshold;
        std::size_t offset;
    };
    // Offsets are in bytes, 4 to a frame, and reaching the threshold exactly counts. Magnitudes
    // are compared, so the right channel's -0.5 in frame 1 meets 0.5. In mode 2 with 0.26 the
    // means are 0.25, 0 and about 0.5, so frame 2 is the first to reach it, at offset 8.
    const Case cases[] = {
        {0, 0.0, 0},  {0, 0.25, 0}, {0, 0.26, 4}, {0, 0.9, 8}, {2, 0.1, 0}, {2, 0.26, 8}, // the mean of frame 1 is 0
        {3, 0.4, 4},  {1, 0.5, 4},  // half difference and right reach at frame 1
        {1, 0.6, 12}, {0, 1.0, 12}, // never reached: the size
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindLevel(stereo, bytes.data(), bytes.size(), c.mode, c.threshold), c.offset)
            << "mode " << c.mode << " threshold " << c.threshold;
    }
    // With a trailing half frame the scan stops at the last whole frame.
    EXPECT_EQ(FindLevel(stereo, bytes.data(), bytes.size() - 2, 0, 2.0), 8u);
}

TEST(WaveFormat, EncodeOneSample)
{
    // Ties round away from zero before 128 is added: 0.5 becomes 1 and gives 129, -0.5 becomes -1
    // and gives 127. Values out of range are clipped, so 1.0 gives 255 and not 256, and NaN
    // becomes the midpoint.
    const std::pair<double, int> to8[] = {
        {0.0, 128}, {0.5 / 128, 129}, {-0.5 / 128, 127}, {1.0, 255},         {-1.0, 0},          {2.0, 255},
        {-2.0, 0},  {kInf, 255},      {-kInf, 0},        {127.0 / 128, 255}, {126.4 / 128, 254}, {kNaN, 128},
    };
    for (auto [x, expected] : to8) {
        EXPECT_EQ(EncodeSample8(x), expected) << x;
    }
    const std::pair<double, int> to16[] = {
        {0.0, 0},         {1.0, 32767},   {-1.0, -32768},  {0.5 / 32768, 1}, {-0.5 / 32768, -1},
        {1.5 / 32768, 2}, {1e300, 32767}, {-kInf, -32768}, {kNaN, 0},
    };
    for (auto [x, expected] : to16) {
        EXPECT_EQ(EncodeSample16(x), expected) << x;
    }
}

TEST(WaveFormat, EveryIntegerSampleSurvivesDecodeAndEncode)
{
    for (unsigned bits : {8u, 16u}) {
        SCOPED_TRACE(bits);
        const WAVEFORMATEX f = Format(1, bits);
        const std::size_t count = bits == 8 ? 256 : 65536;
        std::vector<std::uint8_t> bytes(count * f.nBlockAlign);
        for (std::size_t i = 0; i < count; ++i) {
            if (bits == 8) {
                bytes[i] = static_cast<std::uint8_t>(i);
            } else {
                // Counting through the unsigned range covers each 16-bit pattern once; those from
                // 0x8000 up are the negative samples.
                const auto s = static_cast<std::uint16_t>(i);
                std::memcpy(&bytes[2 * i], &s, 2);
            }
        }
        std::vector<double> values(count);
        ASSERT_EQ(DecodePCM(f, bytes.data(), bytes.size(), values.data(), count, 0), count);
        std::vector<std::uint8_t> again(bytes.size());
        // The return value is the number of bytes written, not of samples.
        ASSERT_EQ(EncodePCM(f, values.data(), count, again.data()), bytes.size());
        EXPECT_EQ(again, bytes);
    }
}

TEST(WaveFormat, EncodeByWidth)
{
    const double samples[] = {0.1, -0.5, 1.25};
    // Room for three samples of the widest format, 8 bytes each; the narrower calls reuse the
    // front of it.
    std::vector<std::uint8_t> out(3 * 8);

    EXPECT_EQ(EncodePCM(Format(1, 32), samples, 3, out.data()), 12u);
    float f[3];
    std::memcpy(f, out.data(), 12);
    EXPECT_EQ(f[0], 0.1f);  // round to nearest
    EXPECT_EQ(f[2], 1.25f); // never clipped

    EXPECT_EQ(EncodePCM(Format(1, 64), samples, 3, out.data()), 24u);
    EXPECT_EQ(std::memcmp(out.data(), samples, 24), 0);

    // An unsupported width is reported by a count of 0 bytes.
    EXPECT_EQ(EncodePCM(Format(1, 24), samples, 3, out.data()), 0u);

    const double left[] = {0.5, -1.0};
    const double right[] = {-0.5, 1.0};
    const double* channels[] = {left, right};
    std::vector<std::uint8_t> interleaved(8);
    // Here the count is in frames: 2 frames of 2 channels at 2 bytes make 8 bytes, taken in turn
    // from the separate channel arrays.
    EXPECT_EQ(EncodePCMChannels(Format(2, 16), channels, 2, interleaved.data()), 8u);
    EXPECT_EQ(interleaved, Raw<std::int16_t>({16384, -16384, -32768, 32767}));
    std::vector<std::uint8_t> mono(2);
    // With a mono format only the first array is used: 0.5 gives 128 + 64 = 192 and -1.0 gives 0.
    EXPECT_EQ(EncodePCMChannels(Format(1, 8), channels, 2, mono.data()), 2u);
    EXPECT_EQ(mono, (std::vector<std::uint8_t>{192, 0}));
}
