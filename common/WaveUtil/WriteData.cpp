#include "common/WaveUtil/WriteData.h"

#include "common/DSP/WaveFormat.h"
#include "common/WaveUtil/BackgroundJob.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace WaveUtil {
namespace {

int WrittenWidth(unsigned bits) { return bits == 8 ? 1 : bits == 32 ? 4 : bits == 64 ? 8 : 2; }

void Put(unsigned char* out, double x, int width)
{
    switch (width) {
    case 1:
        *out = DSP::EncodeSample8(x);
        break;
    case 4: {
        const float f = static_cast<float>(x);
        std::memcpy(out, &f, 4);
        break;
    }
    case 8:
        std::memcpy(out, &x, 8);
        break;
    default: {
        const std::int16_t s = DSP::EncodeSample16(x);
        std::memcpy(out, &s, 2);
        break;
    }
    }
}

// One loop per width and channel count keeps the inner loop free of
// decisions.
template <int Width, int Channels>
void Convert(unsigned char* out, std::size_t align, const double* left, const double* right, std::size_t frames)
{
    for (std::size_t i = 0; i < frames; ++i, out += align) {
        Put(out, left[i], Width);
        if constexpr (Channels == 2)
            Put(out + Width, right[i], Width);
    }
}

#ifdef __SSE2__
// Samples ahead of the conversion that are asked for early (1 KiB).
constexpr std::size_t PrefetchAhead = 128;

// Two samples by DSP::EncodeSample16's rule, bit for bit: NaN is made 0.0
// first (which then rounds to 0), the clamps and the truncating conversion
// are the same operations, and copysign is done on the sign bit.
inline __m128i EncodeTwo16(const double* p)
{
    __m128d y = _mm_mul_pd(_mm_loadu_pd(p), _mm_set1_pd(32768.0));
    y = _mm_and_pd(y, _mm_cmpord_pd(y, y));
    y = _mm_min_pd(_mm_max_pd(y, _mm_set1_pd(-32768.0)), _mm_set1_pd(32767.0));
    const __m128d half = _mm_or_pd(_mm_and_pd(y, _mm_set1_pd(-0.0)), _mm_set1_pd(0.5));
    return _mm_cvttpd_epi32(_mm_add_pd(y, half)); // two int32 in the low half
}

// 16-bit frames, four at a time; the values are in range, so the saturating
// pack only narrows.
template <>
void Convert<2, 2>(unsigned char* out, std::size_t align, const double* left, const double* right, std::size_t frames)
{
    std::size_t i = 0;
    if (align == 4) {
        for (; i + 4 <= frames; i += 4, out += 16) {
            // The hardware's own prefetch stops at page ends; asking ahead
            // keeps the loads from waiting on memory.
            _mm_prefetch(reinterpret_cast<const char*>(left + i + PrefetchAhead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(right + i + PrefetchAhead), _MM_HINT_T0);
            const __m128i l = _mm_unpacklo_epi64(EncodeTwo16(left + i), EncodeTwo16(left + i + 2));
            const __m128i r = _mm_unpacklo_epi64(EncodeTwo16(right + i), EncodeTwo16(right + i + 2));
            const __m128i frames4 = _mm_packs_epi32(_mm_unpacklo_epi32(l, r), _mm_unpackhi_epi32(l, r));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), frames4);
        }
    }
    for (; i < frames; ++i, out += align) {
        Put(out, left[i], 2);
        Put(out + 2, right[i], 2);
    }
}

template <>
void Convert<2, 1>(unsigned char* out, std::size_t align, const double* left, const double*, std::size_t frames)
{
    std::size_t i = 0;
    if (align == 2) {
        for (; i + 8 <= frames; i += 8, out += 16) {
            _mm_prefetch(reinterpret_cast<const char*>(left + i + PrefetchAhead), _MM_HINT_T0);
            const __m128i a = _mm_unpacklo_epi64(EncodeTwo16(left + i), EncodeTwo16(left + i + 2));
            const __m128i b = _mm_unpacklo_epi64(EncodeTwo16(left + i + 4), EncodeTwo16(left + i + 6));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(a, b));
        }
    }
    for (; i < frames; ++i, out += align)
        Put(out, left[i], 2);
}
#endif

template <int Width>
void ConvertWidth(unsigned char* out, std::size_t align, int channels, const double* left, const double* right,
                  std::size_t frames)
{
    if (channels == 2)
        Convert<Width, 2>(out, align, left, right, frames);
    else
        Convert<Width, 1>(out, align, left, right, frames);
}

// Blocks converted ahead on the second thread, per chunk.
constexpr std::size_t BlocksAhead = 256;
// Sounds of this many chunks are converted ahead: LongSoundFrames at the
// usual block size.
constexpr std::size_t LongSoundChunks = LongSoundFrames / (CWriteData::kFramesPerBlock * BlocksAhead);
// Threads that convert chunks ahead.
constexpr std::size_t Converters = 2;

} // namespace

CWriteData::CWriteData(const WAVEFORMATEX& format)
    : CWriteData(format, std::size_t{format.nBlockAlign} * kFramesPerBlock)
{
}

CWriteData::CWriteData(const WAVEFORMATEX& format, std::size_t blockBytes) : format(&format), block(blockBytes, 0) {}

bool CWriteData::WriteChannels(const std::vector<fast_stl::fast_vector<double>>& channels)
{
    if (channels.empty() || channels.front().empty())
        return true;
    const int count = format->nChannels;
    const std::size_t align = format->nBlockAlign;
    const int width = WrittenWidth(format->wBitsPerSample);
    const std::size_t frames = channels.front().size();
    // Every channel the format names must be there and long enough, and a
    // frame must hold its samples: nothing is read or written out of bounds.
    if (count < 1 || count > 2 || channels.size() < static_cast<std::size_t>(count) ||
        align < static_cast<std::size_t>(count * width) || block.size() < align)
        return false;
    if (count == 2 && channels[1].size() < frames)
        return false;

    const double* left = channels[0].data();
    const double* right = count == 2 ? channels[1].data() : nullptr;
    auto convert = [&](unsigned char* out, std::size_t from, std::size_t n) {
        const double* r = right ? right + from : nullptr;
        switch (width) {
        case 1:
            ConvertWidth<1>(out, align, count, left + from, r, n);
            break;
        case 4:
            ConvertWidth<4>(out, align, count, left + from, r, n);
            break;
        case 8:
            ConvertWidth<8>(out, align, count, left + from, r, n);
            break;
        default:
            ConvertWidth<2>(out, align, count, left + from, r, n);
            break;
        }
    };
    const std::size_t framesPerBlock = block.size() / align;
    const std::size_t chunkFrames = framesPerBlock * BlocksAhead;
    if (frames < LongSoundChunks * chunkFrames) {
        for (std::size_t done = 0; done < frames;) {
            const std::size_t n = std::min(framesPerBlock, frames - done);
            convert(block.data(), done, n);
            blockData = block.data();
            filled = n * align;
            if (!Flush())
                return false;
            done += n;
        }
        return true;
    }
    // Converters threads convert the next chunks while this thread flushes
    // the current one block by block; chunk k goes to converter k mod
    // Converters and buffer k mod (Converters + 1), so a buffer is reused
    // only once its chunk has been flushed. The buffers are declared before
    // the jobs, so that they outlive them.
    std::vector<fast_stl::fast_vector<unsigned char>> chunks;
    for (std::size_t b = 0; b <= Converters; ++b)
        chunks.emplace_back(chunkFrames * align);
    CBackgroundJob converters[Converters];
    const std::size_t chunkCount = (frames + chunkFrames - 1) / chunkFrames;
    auto start = [&](std::size_t k) {
        if (k < chunkCount)
            converters[k % Converters].Start([&convert, &chunks, &frames, chunkFrames, k] {
                const std::size_t from = k * chunkFrames;
                convert(chunks[k % (Converters + 1)].data(), from, std::min(chunkFrames, frames - from));
            });
    };
    for (std::size_t k = 0; k < Converters; ++k)
        start(k);
    for (std::size_t k = 0; k < chunkCount; ++k) {
        converters[k % Converters].Wait();
        start(k + Converters);
        const std::size_t from = k * chunkFrames;
        const std::size_t n = std::min(chunkFrames, frames - from);
        const unsigned char* chunk = chunks[k % (Converters + 1)].data();
        for (std::size_t done = 0; done < n;) {
            const std::size_t m = std::min(framesPerBlock, n - done);
            blockData = chunk + done * align;
            filled = m * align;
            if (!Flush())
                return false;
            done += m;
        }
    }
    return true;
}

CWriteMemory::CWriteMemory(const WAVEFORMATEX& format, fast_stl::fast_vector<unsigned char>& target)
    : CWriteData(format), target(&target)
{
}

CWriteMemory::CWriteMemory(const WAVEFORMATEX& format, fast_stl::fast_vector<unsigned char>& target,
                           std::size_t blockBytes)
    : CWriteData(format, blockBytes), target(&target)
{
}

bool CWriteMemory::Flush()
{
    target->insert(target->end(), blockData, blockData + filled);
    return true;
}

} // namespace WaveUtil
