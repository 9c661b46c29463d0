/*
 * Describes wave formats and converts between interleaved sample bytes and doubles, along with
 * scans for extremes, peaks and levels. The decoders and scans share one scheme: a small type per
 * sample width supplies load and arithmetic, a second type picks the channel or mix, and a
 * dispatcher chooses both once per call, so the loops carry no format tests. MakeLayout sets how
 * many whole frames such a loop may touch. The encoders use the same width dispatch but must first
 * refuse widths it would treat as 16-bit.
 */
#include "common/DSP/WaveFormat.h"

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

static_assert(std::endian::native == std::endian::little, "PCM bytes are read in host order");

namespace DSP {
namespace {

// Sample widths. Raw values are integers for PCM so that sums, differences
// and extremes are exact and scaled once; floats are widened to double.
struct Pcm8 {
    using Raw = int;
    static constexpr std::size_t width = 1;
    static Raw Load(const std::uint8_t* p) { return *p; }
    static Raw One(Raw v) { return v - 128; }
    // Each sample carries an offset of 128, so the sum carries 256: two samples of 255 give 254,
    // and 254 / 256 equals the mean of 127 / 128 and 127 / 128.
    static Raw Sum(Raw l, Raw r) { return l + r - 256; }
    // The two offsets of 128 cancel, so none is subtracted.
    static Raw Diff(Raw l, Raw r) { return l - r; }
    // Takes the byte as loaded, offset included, and gives its distance from the midpoint: 0 gives
    // 128, which scales to 1.0.
    static Raw Abs(Raw v) { return v < 128 ? 128 - v : v - 128; }
    static constexpr double oneScale = 1.0 / 128.0;
    static constexpr double twoScale = 1.0 / 256.0;
};

struct Pcm16 {
    using Raw = int;
    static constexpr std::size_t width = 2;
    static Raw Load(const std::uint8_t* p)
    {
        std::int16_t s;
        // Copied rather than read through a cast pointer, because the bytes need not be aligned
        // for the sample type.
        std::memcpy(&s, p, sizeof s);
        return s;
    }
    static Raw One(Raw v) { return v; }
    static Raw Sum(Raw l, Raw r) { return l + r; }
    static Raw Diff(Raw l, Raw r) { return l - r; }
    // Raw is int, so negating -32768 gives 32768 without overflow.
    static Raw Abs(Raw v) { return v < 0 ? -v : v; }
    static constexpr double oneScale = 1.0 / 32768.0;
    static constexpr double twoScale = 1.0 / 65536.0;
};

template <typename F>
struct Float {
    using Raw = double;
    static constexpr std::size_t width = sizeof(F);
    static Raw Load(const std::uint8_t* p)
    {
        F v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<double>(v);
    }
    static Raw One(Raw v) { return v; }
    static Raw Sum(Raw l, Raw r) { return l + r; }
    static Raw Diff(Raw l, Raw r) { return l - r; }
    static Raw Abs(Raw v) { return std::fabs(v); }
    static constexpr double oneScale = 1.0;
    // Sums and differences of two floats are halved here, as the doubled divisor does for the
    // integer widths.
    static constexpr double twoScale = 0.5;
};
using Float32 = Float<float>;
using Float64 = Float<double>;

// How one frame becomes one raw value; value = raw * scale.
template <typename S>
struct PickLeft {
    using Sample = S;
    // Also serves mono data, where the first sample is the only one.
    static typename S::Raw Raw(const std::uint8_t* p) { return S::One(S::Load(p)); }
    static constexpr double scale = S::oneScale;
};
template <typename S>
struct PickRight {
    using Sample = S;
    static typename S::Raw Raw(const std::uint8_t* p) { return S::One(S::Load(p + S::width)); }
    static constexpr double scale = S::oneScale;
};
template <typename S>
struct PickMean {
    using Sample = S;
    static typename S::Raw Raw(const std::uint8_t* p) { return S::Sum(S::Load(p), S::Load(p + S::width)); }
    static constexpr double scale = S::twoScale;
};
template <typename S>
struct PickHalfDifference {
    using Sample = S;
    // Left minus right, halved by the scale: 16384 and -16384 give 32768 / 65536 = 0.5.
    static typename S::Raw Raw(const std::uint8_t* p) { return S::Diff(S::Load(p), S::Load(p + S::width)); }
    static constexpr double scale = S::twoScale;
};

// How a loop walks a buffer. The defaults describe no frames, so a rejected format simply makes
// the loops do nothing.
struct Layout {
    std::size_t stride = 0;
    std::size_t frames = 0;
    bool stereo = false;
};

// Frames are nBlockAlign bytes apart. A block too small for the samples it
// should hold yields no frames rather than reads past the bytes.
Layout MakeLayout(const WAVEFORMATEX& format, std::size_t size, std::size_t width)
{
    Layout layout;
    layout.stride = format.nBlockAlign;
    if (layout.stride == 0 || width > layout.stride) {
        return layout;
    }
    // The second channel counts only if both samples fit in the block; otherwise the data is
    // treated as mono. With more than two channels, the first two are used.
    layout.stereo = format.nChannels >= 2 && 2 * width <= layout.stride;
    // Division drops a trailing partial frame: 10 bytes with a stride of 4 give 2 frames.
    layout.frames = size / layout.stride;
    return layout;
}

// Calls fn.template operator()<Sample>() for the format's sample width; the
// 16-bit reader serves every width that is not 8, 32 or 64 bits.
template <typename Fn>
decltype(auto) ForWidth(const WAVEFORMATEX& format, Fn&& fn)
{
    // Only the bit width decides, not the format tag, so 32 and 64 bits are read as floating point
    // whatever the tag says. The return type is deduced from these branches, so fn must return the
    // same type for each width.
    switch (format.wBitsPerSample) {
    case 8:
        return fn.template operator()<Pcm8>();
    case 32:
        return fn.template operator()<Float32>();
    case 64:
        return fn.template operator()<Float64>();
    default:
        return fn.template operator()<Pcm16>();
    }
}

// Calls fn.template operator()<Pick>(layout) for the width and channel mode.
template <typename Fn>
decltype(auto) ForPick(const WAVEFORMATEX& format, std::size_t size, int channelMode, Fn&& fn)
{
    return ForWidth(format, [&]<typename S>() {
        const Layout layout = MakeLayout(format, size, S::width);
        // Without a second channel the mode has no meaning, so each mode yields the single
        // channel.
        if (!layout.stereo) {
            return fn.template operator()<PickLeft<S>>(layout);
        }
        switch (channelMode) {
        case ChannelMode::Left:
            return fn.template operator()<PickLeft<S>>(layout);
        case ChannelMode::Right:
            return fn.template operator()<PickRight<S>>(layout);
        case ChannelMode::HalfDifference:
            return fn.template operator()<PickHalfDifference<S>>(layout);
        // Any mode value not listed above, including an unknown one, gives the mean of both
        // channels.
        default:
            return fn.template operator()<PickMean<S>>(layout);
        }
    });
}

const std::uint8_t* Bytes(const void* p) { return static_cast<const std::uint8_t*>(p); }

// Writes one sample and returns its width, by which the callers advance. The floating-point widths
// store the value without clamping it.
template <typename S>
std::size_t EncodeOne(double x, std::uint8_t* out)
{
    if constexpr (std::is_same_v<S, Pcm8>) {
        *out = EncodeSample8(x);
    } else if constexpr (std::is_same_v<S, Pcm16>) {
        const std::int16_t s = EncodeSample16(x);
        std::memcpy(out, &s, sizeof s);
    } else if constexpr (std::is_same_v<S, Float32>) {
        const float f = static_cast<float>(x);
        std::memcpy(out, &f, sizeof f);
    } else {
        std::memcpy(out, &x, sizeof x);
    }
    return S::width;
}

// ForWidth sends unlisted widths to the 16-bit type, so without this test 24-bit output would be
// written as 2-byte samples.
bool IsEncodableWidth(const WAVEFORMATEX& format)
{
    return format.wBitsPerSample == 8 || format.wBitsPerSample == 16 || format.wBitsPerSample == 32 ||
           format.wBitsPerSample == 64;
}

} // namespace

WAVEFORMATEX MakeWaveFormat(unsigned channels, DWORD samplesPerSec, unsigned bitsPerSample)
{
    WAVEFORMATEX format;
    std::memset(&format, 0, sizeof format);
    // The tag follows from the width alone. A width that is not supported still gets the PCM tag
    // and is left for IsSupportedWaveFormat to refuse.
    format.wFormatTag = (bitsPerSample == 32 || bitsPerSample == 64) ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = samplesPerSec;
    format.wBitsPerSample = static_cast<WORD>(bitsPerSample);
    format.nBlockAlign = static_cast<WORD>(bitsPerSample * channels / 8);
    // For 48000 Hz 16-bit stereo this is 48000 * 4 = 192000. The product is 32-bit and may wrap,
    // which IsSupportedWaveFormat detects by repeating it in 64 bits.
    format.nAvgBytesPerSec = samplesPerSec * format.nBlockAlign;
    format.cbSize = 0;
    return format;
}

// Checks that the derived fields agree with each other before looking at channels and widths. A
// rate of 0 passes when the byte rate is 0 too, so callers that divide by the rate need a test of
// their own.
bool IsSupportedWaveFormat(const WAVEFORMATEX& format)
{
    const unsigned tag = format.wFormatTag;
    const unsigned bits = format.wBitsPerSample;
    if (tag != WAVE_FORMAT_PCM && tag != WAVE_FORMAT_IEEE_FLOAT) {
        return false;
    }
    if (bits % 8 != 0) {
        return false;
    }
    if (std::uint32_t{format.nBlockAlign} * 8 != std::uint32_t{bits} * format.nChannels) {
        return false;
    }
    // In 64 bits: a product that wraps in 32 bits must not match.
    if (std::uint64_t{format.nAvgBytesPerSec} != std::uint64_t{format.nBlockAlign} * format.nSamplesPerSec) {
        return false;
    }
    if (format.nChannels != 1 && format.nChannels != 2) {
        return false;
    }
    if (tag == WAVE_FORMAT_PCM) {
        return bits == 8 || bits == 16;
    }
    return bits == 32 || bits == 64;
}

bool IsSupportedExternalWaveFormat(const WAVEFORMATEX& format)
{
    return format.nSamplesPerSec != 0 && IsSupportedWaveFormat(format);
}

bool IsSameWaveFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b)
{
    constexpr std::size_t head = offsetof(WAVEFORMATEX, cbSize);
    // For these two tags the comparison stops before cbSize, so records that differ only there or
    // in their extra bytes count as equal.
    if (a.wFormatTag == WAVE_FORMAT_PCM || a.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        return std::memcmp(&a, &b, head) == 0;
    }
    // Equal sizes must be established first: the comparison below reads the extra bytes behind
    // both structures, which must be present in memory.
    if (a.cbSize != b.cbSize) {
        return false;
    }
    return std::memcmp(&a, &b, sizeof(WAVEFORMATEX) + a.cbSize) == 0;
}

// Rounds up to whole frames: at 44100 Hz with 4-byte frames, 0.00001 s is 0.441 frames, hence 1
// frame and 4 bytes. Results too large for 64 bits become the largest value instead of wrapping.
std::uint64_t SecondsToBytes(const WAVEFORMATEX& format, double seconds)
{
    const double frames = std::ceil(static_cast<double>(format.nSamplesPerSec) * seconds);
    // The negated test sends NaN to 0 together with zero and negative durations.
    if (!(frames > 0)) {
        return 0;
    }
    constexpr double limit = 18446744073709551616.0; // 2^64
    // Checked before the cast, because converting a double of 2^64 or more to a 64-bit integer is
    // undefined.
    if (frames >= limit) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    const auto whole = static_cast<std::uint64_t>(frames);
    if (format.nBlockAlign != 0 && whole > std::numeric_limits<std::uint64_t>::max() / format.nBlockAlign) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return whole * format.nBlockAlign;
}

// Turns a requested overlap into a step of whole milliseconds from 1 to 1000, then rewrites
// overlap to match that step. With 1024 samples at 44100 Hz and overlap 0.5, the block is about
// 23.22 ms, the step 11 ms and the new overlap about 0.526.
void ComputeColumnStep(const WAVEFORMATEX& format, std::uint32_t blockSamples, double& overlap, std::uint32_t& stepMs,
                       double& blockMs)
{
    // The tiny subtraction matters to the truncation below: 480 samples at 48000 Hz become
    // 9.99999999 ms, and with overlap 0 the step is 9, not 10.
    blockMs = static_cast<double>(blockSamples) / format.nSamplesPerSec * 1000.0 - 1e-8;
    // Clamped as a double, so that a rate of 0 (infinite block) or an
    // overlap above 1 gives an end of the range instead of an invalid cast.
    double step = std::trunc((1.0 - overlap) * blockMs);
    if (!(step >= 1.0)) {
        step = 1.0;
    }
    if (step > 1000.0) {
        step = 1000.0;
    }
    stepMs = static_cast<std::uint32_t>(step);
    // A block shorter than the step is lengthened to it, which makes the overlap 0 rather than
    // negative.
    if (step > blockMs) {
        blockMs = step;
    }
    overlap = 1.0 - step / blockMs;
}

// Copies the highest set bit of n - 1 into every lower bit, then adds 1: 5 becomes 4, then 7, then
// 8. The decrement leaves exact powers unchanged. Both 0 and values above 2^63 wrap to 0.
std::uint64_t CeilPowerOfTwo(std::uint64_t n)
{
    --n;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    n |= n >> 32;
    return n + 1;
}

std::size_t DecodePCM(const WAVEFORMATEX& format, const void* bytes, std::size_t size, double* output,
                      std::size_t maxFrames, int channelMode)
{
    return ForPick(format, size, channelMode, [&]<typename P>(const Layout& layout) {
        // The output needs room for this many values, which is also the return value; it may be
        // less than maxFrames.
        const std::size_t n = std::min(layout.frames, maxFrames);
        const std::uint8_t* p = Bytes(bytes);
        for (std::size_t i = 0; i < n; ++i, p += layout.stride) {
            output[i] = static_cast<double>(P::Raw(p)) * P::scale;
        }
        return n;
    });
}

#ifdef __SSE2__
namespace {

// Packed 16-bit frames, four at a time, with the same exact conversion and
// the same product as the loop; returns the frames done.
std::size_t DecodePacked16(const std::uint8_t* p, std::size_t frames, bool stereo, double* left, double* right)
{
    const __m128d scale = _mm_set1_pd(Pcm16::oneScale);
    std::size_t i = 0;
    if (stereo) {
        // Four stereo frames take 16 bytes, so the bound on i also keeps each load inside the
        // frames counted.
        for (; i + 4 <= frames; i += 4, p += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // Pairing x with itself puts each sample in the upper half of a 32-bit lane, and the
            // arithmetic shift brings it down with its sign: 0xFFFE becomes 0xFFFEFFFE, then -2.
            const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16); // L0 R0 L1 R1
            const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16); // L2 R2 L3 R3
            // The conversion takes only the two low integers of its argument, so the upper pair is
            // shifted down 8 bytes first. Each of f0 to f3 then holds one frame as left, right.
            const __m128d f0 = _mm_cvtepi32_pd(lo), f1 = _mm_cvtepi32_pd(_mm_srli_si128(lo, 8));
            const __m128d f2 = _mm_cvtepi32_pd(hi), f3 = _mm_cvtepi32_pd(_mm_srli_si128(hi, 8));
            // Taking the low halves of two frames collects the left samples; the high halves
            // further down collect the right ones.
            _mm_storeu_pd(left + i, _mm_mul_pd(_mm_unpacklo_pd(f0, f1), scale));
            _mm_storeu_pd(left + i + 2, _mm_mul_pd(_mm_unpacklo_pd(f2, f3), scale));
            _mm_storeu_pd(right + i, _mm_mul_pd(_mm_unpackhi_pd(f0, f1), scale));
            _mm_storeu_pd(right + i + 2, _mm_mul_pd(_mm_unpackhi_pd(f2, f3), scale));
        }
    } else {
        for (; i + 4 <= frames; i += 4, p += 8) {
            // Loads only 8 bytes, exactly four mono samples, so nothing beyond them is read.
            const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            const __m128i v = _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
            _mm_storeu_pd(left + i, _mm_mul_pd(_mm_cvtepi32_pd(v), scale));
            _mm_storeu_pd(left + i + 2, _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(v, 8)), scale));
        }
    }
    // The caller's scalar loop continues from this index with the frames that do not fill a group
    // of four.
    return i;
}

} // namespace
#endif

// Splits frames into separate channel arrays in one pass. For mono data only left is written and
// right is not touched, so its old contents remain.
std::size_t DecodePCMChannels(const WAVEFORMATEX& format, const void* bytes, std::size_t size, double* left,
                              double* right, std::size_t maxFrames)
{
    return ForWidth(format, [&]<typename S>() {
        const Layout layout = MakeLayout(format, size, S::width);
        const std::size_t n = std::min(layout.frames, maxFrames);
        const std::uint8_t* p = Bytes(bytes);
        std::size_t i = 0;
#ifdef __SSE2__
        if constexpr (std::is_same_v<S, Pcm16>) {
            // The vector code steps over tightly packed samples, so frames with additional bytes
            // between them go to the scalar loop. That includes wider samples that ForWidth hands
            // to the 16-bit type.
            if (layout.stride == (layout.stereo ? 4u : 2u) && (!layout.stereo || right)) {
                i = DecodePacked16(p, n, layout.stereo, left, right);
                // The byte pointer must move along with the index, or the scalar loop would decode
                // the first frames again into later elements.
                p += i * layout.stride;
            }
        }
#endif
        if (layout.stereo) {
            for (; i < n; ++i, p += layout.stride) {
                left[i] = static_cast<double>(PickLeft<S>::Raw(p)) * S::oneScale;
                right[i] = static_cast<double>(PickRight<S>::Raw(p)) * S::oneScale;
            }
        } else {
            for (; i < n; ++i, p += layout.stride) {
                left[i] = static_cast<double>(PickLeft<S>::Raw(p)) * S::oneScale;
            }
        }
        return n;
    });
}

void DecodeTwoSegments(const WAVEFORMATEX& format, const void* bytes1, std::size_t size1, const void* bytes2,
                       std::size_t size2, fast_stl::fast_vector<double>& values, int channelMode)
{
    // Whole frames only: a trailing part of a frame would otherwise leave an
    // element that nothing writes.
    const std::size_t align = format.nBlockAlign;
    const std::size_t frames1 = align ? size1 / align : 0;
    const std::size_t frames2 = align ? size2 / align : 0;
    values.clear();
    values.reserve(CeilPowerOfTwo(frames1 + frames2));
    values.resize(frames1 + frames2);
    const std::size_t done = DecodePCM(format, bytes1, size1, values.data(), frames1, channelMode);
    // Starts right behind the values of the first segment, so the two pieces form one unbroken
    // run.
    const std::size_t done2 = DecodePCM(format, bytes2, size2, values.data() + done, frames2, channelMode);
    // DecodePCM returns 0 when a sample does not fit in the frame; shrinking to the real counts
    // then removes elements it did not write.
    values.resize(done + done2);
}

// Finds the extremes on raw values and scales them once at the end. Without a whole frame it
// returns false and leaves both outputs as they were.
bool GetPCMMinMax(const WAVEFORMATEX& format, const void* bytes, std::size_t size, double& minimum, double& maximum,
                  int channelMode)
{
    return ForPick(format, size, channelMode, [&]<typename P>(const Layout& layout) {
        if (layout.frames == 0) {
            return false;
        }
        const std::uint8_t* p = Bytes(bytes);
        // Starting from the first frame rather than from 0 keeps the range right for signals that
        // lie wholly above or below zero.
        auto lo = P::Raw(p);
        auto hi = lo;
        p += layout.stride;
        for (std::size_t i = 1; i < layout.frames; ++i, p += layout.stride) {
            const auto v = P::Raw(p);
            if (!(v >= lo)) {
                lo = v;
            } else if (v > hi) {
                hi = v;
            }
        }
        minimum = static_cast<double>(lo) * P::scale;
        maximum = static_cast<double>(hi) * P::scale;
        return true;
    });
}

// Gives the largest magnitude per channel, with 1.0 for a full negative swing of the integer
// widths. Mono data leaves right at 0, and so does a buffer without a whole frame for both.
void GetPeakLevels(const WAVEFORMATEX& format, const void* bytes, std::size_t size, double& left, double& right)
{
    left = 0.0;
    right = 0.0;
    ForWidth(format, [&]<typename S>() {
        const Layout layout = MakeLayout(format, size, S::width);
        typename S::Raw peakLeft{};
        typename S::Raw peakRight{};
        const std::uint8_t* p = Bytes(bytes);
        if (layout.stereo) {
            for (std::size_t i = 0; i < layout.frames; ++i, p += layout.stride) {
                // The running peak comes first on purpose: std::max returns its first argument
                // when the comparison is false, so a NaN sample does not replace the peak.
                peakLeft = std::max(peakLeft, S::Abs(S::Load(p)));
                peakRight = std::max(peakRight, S::Abs(S::Load(p + S::width)));
            }
        } else {
            for (std::size_t i = 0; i < layout.frames; ++i, p += layout.stride) {
                peakLeft = std::max(peakLeft, S::Abs(S::Load(p)));
            }
        }
        left = static_cast<double>(peakLeft) * S::oneScale;
        right = static_cast<double>(peakRight) * S::oneScale;
    });
}

// Returns a byte offset, not a frame index: with 4-byte frames, a first hit in frame 3 gives 12.
// Without a hit the result is the end of the whole frames, such as 8 for a buffer of 10 bytes.
std::size_t FindLevel(const WAVEFORMATEX& format, const void* bytes, std::size_t size, int channelMode,
                      double threshold)
{
    return ForPick(format, size, channelMode, [&]<typename P>(const Layout& layout) {
        const std::uint8_t* p = Bytes(bytes);
        for (std::size_t i = 0; i < layout.frames; ++i, p += layout.stride) {
            if (std::fabs(static_cast<double>(P::Raw(p)) * P::scale) >= threshold) {
                return i * layout.stride;
            }
        }
        return layout.frames * layout.stride;
    });
}

// The first value is read unconditionally, so count must be at least 1.
void GetMinMax(const double* values, std::size_t count, double& minimum, double& maximum)
{
    double lo = values[0];
    double hi = lo;
    for (std::size_t i = 1; i < count; ++i) {
        const double v = values[i];
        if (!(v >= lo)) {
            lo = v;
        } else if (v > hi) {
            hi = v;
        }
    }
    minimum = lo;
    maximum = hi;
}

// Clamping before rounding gives the same result as rounding first (a value
// beyond an end rounds to at least that end) and keeps the conversion to int
// in range; the cast truncates toward zero like the rule's truncation, and
// adding 0.5 with the sign of y is the rule's half away from zero (-0 and 0
// both give 0) without a branch on the sign.
std::size_t EncodePCM(const WAVEFORMATEX& format, const double* samples, std::size_t count, void* out)
{
    if (!IsEncodableWidth(format)) {
        return 0;
    }
    return ForWidth(format, [&]<typename S>() {
        auto* p = static_cast<std::uint8_t*>(out);
        // Here count is the number of single samples, already interleaved, and not of frames;
        // nBlockAlign plays no part.
        for (std::size_t i = 0; i < count; ++i) {
            p += EncodeOne<S>(samples[i], p);
        }
        return count * S::width;
    });
}

std::size_t EncodePCMChannels(const WAVEFORMATEX& format, const double* const* channels, std::size_t frames, void* out)
{
    if (!IsEncodableWidth(format)) {
        return 0;
    }
    return ForWidth(format, [&]<typename S>() {
        const std::size_t count = format.nChannels;
        const std::size_t stride = format.nBlockAlign;
        // A block too small for its channels is refused, since each frame would write into the
        // next one and the last would run past frames * stride bytes.
        if (count == 0 || stride < count * S::width) {
            // Typed as size_t because both returns of the lambda must deduce the same type.
            return std::size_t{0};
        }
        auto* frame = static_cast<std::uint8_t*>(out);
        // Each frame starts at its own multiple of the stride, so bytes of a block beyond its
        // channels are skipped and keep their previous contents.
        for (std::size_t i = 0; i < frames; ++i, frame += stride) {
            std::uint8_t* p = frame;
            for (std::size_t c = 0; c < count; ++c) {
                p += EncodeOne<S>(channels[c][i], p);
            }
        }
        return frames * stride;
    });
}

} // namespace DSP
