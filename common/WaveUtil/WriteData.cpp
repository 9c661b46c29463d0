#include "common/WaveUtil/WriteData.h"

#include "common/DSP/WaveFormat.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace WaveUtil {
namespace {

int WrittenWidth(unsigned bits)
{
    return bits == 8 ? 1 : bits == 32 ? 4 : bits == 64 ? 8 : 2;
}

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
void Convert<2, 2>(unsigned char* out, std::size_t align, const double* left, const double* right,
                   std::size_t frames)
{
    std::size_t i = 0;
    if (align == 4) {
        for (; i + 4 <= frames; i += 4, out += 16) {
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
    const std::size_t framesPerBlock = block.size() / align;
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(framesPerBlock, frames - done);
        unsigned char* out = block.data();
        switch (width) {
        case 1:
            ConvertWidth<1>(out, align, count, left + done, right ? right + done : nullptr, n);
            break;
        case 4:
            ConvertWidth<4>(out, align, count, left + done, right ? right + done : nullptr, n);
            break;
        case 8:
            ConvertWidth<8>(out, align, count, left + done, right ? right + done : nullptr, n);
            break;
        default:
            ConvertWidth<2>(out, align, count, left + done, right ? right + done : nullptr, n);
            break;
        }
        filled = n * align;
        if (!Flush())
            return false;
        done += n;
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
    target->insert(target->end(), block.data(), block.data() + filled);
    return true;
}

} // namespace WaveUtil
