/*
 * Reads frames out of up to three byte stretches as if they were joined. A frame range is clamped,
 * turned into bytes and split at the stretch bounds; the number of pieces then selects the decoder
 * or the minimum and maximum search. Once Cache has run, both queries use the decoded values
 * instead and no longer touch the bytes.
 */
#include "common/DSP/PCMAnalyzer.h"

#include <algorithm>

#include "common/DSP/WaveFormat.h"

namespace DSP {

namespace {

// Whole frames only, as the decoders count them: a trailing part of a frame
// would leave a value that nothing writes.
std::size_t Frames(const WAVEFORMATEX& format, std::size_t size)
{
    return format.nBlockAlign ? size / format.nBlockAlign : 0;
}

struct Piece {
    const BYTE* bytes;
    std::size_t size;
};

// Up to three non-empty pieces of the used segments covering the byte range
// [a, b) of the joined stream, in order.
int SplitRange(const CPCMAnalyzer& analyzer, std::uint64_t a, std::uint64_t b, Piece pieces[3])
{
    const BYTE* data[3] = {analyzer.data1, analyzer.data2, analyzer.data3};
    std::uint64_t size[3] = {analyzer.size1, analyzer.size2, analyzer.size3};
    // An empty second segment hides the third, the same rule FrameCount and Cache follow.
    if (size[1] == 0)
        size[2] = 0;
    int count = 0;
    std::uint64_t start = 0;
    for (int s = 0; s < 3; ++s) {
        // Each segment is intersected with the range. With sizes 100, 40 and 60, the range [90,
        // 150) gives the last 10 bytes of the first, all 40 of the second and the first 10 of the
        // third.
        const std::uint64_t from = std::max(a, start), to = std::min(b, start + size[s]);
        if (from < to)
            pieces[count++] = {data[s] + (from - start), static_cast<std::size_t>(to - from)};
        start += size[s];
    }
    return count;
}

} // namespace

void DecodeOneSegment(const AnalysisOptions& options, const WAVEFORMATEX& format, const void* bytes, std::size_t size,
                      fast_stl::fast_vector<double>& vector)
{
    const std::size_t frames = Frames(format, size);
    vector.clear();
    vector.reserve(CeilPowerOfTwo(frames));
    // DecodePCM writes through a plain pointer, so the elements must exist before the call; the
    // second resize then cuts the vector to the count it returns.
    vector.resize(frames);
    vector.resize(DecodePCM(format, bytes, size, vector.data(), frames, options.stereoOperation));
}

void DecodeThreeSegments(const AnalysisOptions& options, const WAVEFORMATEX& format, const void* bytes1,
                         std::size_t size1, const void* bytes2, std::size_t size2, const void* bytes3,
                         std::size_t size3, fast_stl::fast_vector<double>& vector)
{
    const std::size_t f1 = Frames(format, size1), f2 = Frames(format, size2), f3 = Frames(format, size3);
    vector.clear();
    vector.reserve(CeilPowerOfTwo(f1 + f2 + f3));
    vector.resize(f1 + f2 + f3);
    const int mode = options.stereoOperation;
    // done is both the running count and the write offset, so a segment that yields fewer values
    // than its frame count leaves no gap before the next.
    std::size_t done = DecodePCM(format, bytes1, size1, vector.data(), f1, mode);
    done += DecodePCM(format, bytes2, size2, vector.data() + done, f2, mode);
    done += DecodePCM(format, bytes3, size3, vector.data() + done, f3, mode);
    vector.resize(done);
}

bool GetTwoSegmentMinMax(const AnalysisOptions& options, const WAVEFORMATEX& format, const void* bytes1,
                         std::size_t size1, const void* bytes2, std::size_t size2, double& minimum, double& maximum)
{
    // Working in locals leaves the caller's outputs untouched when the first segment fails.
    double min1, max1, min2, max2;
    if (!GetPCMMinMax(format, bytes1, size1, min1, max1, options.stereoOperation))
        return false;
    if (GetPCMMinMax(format, bytes2, size2, min2, max2, options.stereoOperation)) {
        if (min2 < min1)
            min1 = min2;
        if (max2 > max1)
            max1 = max2;
    }
    minimum = min1;
    maximum = max1;
    return true;
}

std::uint64_t CPCMAnalyzer::FrameCount() const
{
    std::uint64_t frames = Frames(*format, size1);
    if (size2 != 0)
        frames += Frames(*format, size2) + Frames(*format, size3);
    return frames;
}

void CPCMAnalyzer::Cache()
{
    // The flag decides, not the size of the cache, so a sound without frames is also decoded just
    // once.
    if (cached)
        return;
    cache.clear();
    if (size2 == 0)
        DecodeOneSegment(*options, *format, data1, size1, cache);
    else if (size3 == 0)
        DecodeTwoSegments(*format, data1, size1, data2, size2, cache, options->stereoOperation);
    else
        DecodeThreeSegments(*options, *format, data1, size1, data2, size2, data3, size3, cache);
    // Set only after decoding, because GetData and GetMinMax take the flag as proof that the cache
    // is complete.
    cached = true;
}

void CPCMAnalyzer::GetData(fast_stl::fast_vector<double>& vector, std::uint64_t first, std::uint64_t end) const
{
    const std::uint64_t frames = cached ? cache.size() : FrameCount();
    // Clamping end before first keeps end - first from wrapping around: with 100 frames, [120,
    // 150) becomes [100, 100), an empty result.
    end = std::min(end, frames);
    first = std::min(first, end);
    if (cached) {
        vector.clear();
        vector.reserve(CeilPowerOfTwo(end - first));
        vector.assign(cache.data() + first, cache.data() + end);
        return;
    }
    Piece p[3];
    const std::uint64_t align = format->nBlockAlign;
    // Frames become bytes here: with 4 bytes a frame, frames 10 to 20 are bytes 40 to 80.
    switch (SplitRange(*this, first * align, end * align, p)) {
    case 0:
        vector.clear();
        break;
    case 1:
        DecodeOneSegment(*options, *format, p[0].bytes, p[0].size, vector);
        break;
    case 2:
        DecodeTwoSegments(*format, p[0].bytes, p[0].size, p[1].bytes, p[1].size, vector, options->stereoOperation);
        break;
    default:
        DecodeThreeSegments(*options, *format, p[0].bytes, p[0].size, p[1].bytes, p[1].size, p[2].bytes, p[2].size,
                            vector);
        break;
    }
}

bool CPCMAnalyzer::GetMinMax(double& minimum, double& maximum, std::uint64_t first, std::uint64_t end) const
{
    const std::uint64_t frames = cached ? cache.size() : FrameCount();
    end = std::min(end, frames);
    // An empty range has no extremes, so it ends here, and the cached search below gets at least
    // one value.
    if (first >= end)
        return false;
    if (cached) {
        // The qualifier is needed: inside this member the plain name would find the member itself,
        // not the free function.
        DSP::GetMinMax(cache.data() + first, end - first, minimum, maximum);
        return true;
    }
    Piece p[3];
    const std::uint64_t align = format->nBlockAlign;
    const int mode = options->stereoOperation;
    switch (SplitRange(*this, first * align, end * align, p)) {
    case 0:
        return false;
    case 1:
        return GetPCMMinMax(*format, p[0].bytes, p[0].size, minimum, maximum, mode);
    case 2:
        return GetTwoSegmentMinMax(*options, *format, p[0].bytes, p[0].size, p[1].bytes, p[1].size, minimum, maximum);
    default: {
        double lo, hi;
        if (!GetTwoSegmentMinMax(*options, *format, p[0].bytes, p[0].size, p[1].bytes, p[1].size, lo, hi))
            return false;
        double lo3, hi3;
        // A third piece without a value leaves the extremes of the first two as the result.
        if (GetPCMMinMax(*format, p[2].bytes, p[2].size, lo3, hi3, mode)) {
            if (lo3 < lo)
                lo = lo3;
            if (hi3 > hi)
                hi = hi3;
        }
        minimum = lo;
        maximum = hi;
        return true;
    }
    }
}

} // namespace DSP
