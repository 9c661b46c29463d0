/*
 * Edits a sound held as one vector of doubles per channel beside a WAVEFORMATEX that describes its
 * stored form. The samples stay doubles whatever the format says, so changing the bit depth or the
 * rate rewrites only the header and neither converts nor resamples anything. Whatever changes the
 * channel count, the sample width or the rate must also keep nAvgBytesPerSec, and where it applies
 * nBlockAlign, in step. Methods that return bool test their conditions first and leave the item
 * unchanged when they refuse. GetLength takes the first channel as the length of all.
 */
#include "common/WaveUtil/WaveFileEx.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "common/DSP/WaveFormat.h"
#include "common/WaveUtil/BackgroundJob.h"

namespace WaveUtil {

std::uint64_t CWaveFileEx::GetLength() const { return channels.empty() ? 0 : channels.front().size(); }

void CWaveFileEx::Clear()
{
    std::memset(&format, 0, sizeof(format));
    channels.clear();
}

void CWaveFileEx::Swap(CWaveFileEx& other) noexcept
{
    std::swap(format, other.format);
    channels.swap(other.channels);
}

namespace {

// Largest magnitude; NaN is passed over. Four running maxima let the
// comparisons overlap.
double PeakOf(const double* v, std::size_t n)
{
    double m[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k) {
            const double a = std::fabs(v[i + k]);
            m[k] = a > m[k] ? a : m[k];
        }
    for (; i < n; ++i) {
        const double a = std::fabs(v[i]);
        m[0] = a > m[0] ? a : m[0];
    }
    return std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
}

constexpr std::size_t ParallelPeakLength = LongSoundFrames;

} // namespace

void CWaveFileEx::Normalize(bool always)
{
    double peak = 0.0;
    std::size_t c = 0;
    // A long stereo item scans its second channel on another thread (the
    // scan is what a write of an unchanged sound spends most time on).
    if (channels.size() == 2 && channels[1].size() >= ParallelPeakLength) {
        // Declared before `side`, so it outlives the job that writes to it: should the scan below
        // throw, the destructor of `side` waits for the worker first.
        double second = 0.0;
        CBackgroundJob side;
        side.Start([&] { second = PeakOf(channels[1].data(), channels[1].size()); });
        peak = PeakOf(channels[0].data(), channels[0].size());
        // `second` belongs to the worker until this returns; reading it earlier would be a data
        // race.
        side.Wait();
        peak = std::max(peak, second);
        c = 2;
    }
    for (; c < channels.size(); ++c)
        peak = std::max(peak, PeakOf(channels[c].data(), channels[c].size()));
    // Without `always`, only a sound that exceeds full scale is changed. With it, a peak of 0.5
    // doubles every sample, while the 1e-16 floor keeps silence from being divided by zero.
    if (peak > 1.0 || (always && peak > 1e-16))
        Scale(1.0 / peak);
}

void CWaveFileEx::Clip()
{
    for (Channel& ch : channels)
        for (double& v : ch)
            v = v >= 1.0 ? 1.0 : (v > -1.0 ? v : -1.0);
}

void CWaveFileEx::Scale(double factor)
{
    for (Channel& ch : channels)
        for (double& v : ch)
            v *= factor;
}

namespace {

bool SameShape(const CWaveFileEx& a, const CWaveFileEx& b)
{
    return a.format.nChannels == b.format.nChannels && a.format.nSamplesPerSec == b.format.nSamplesPerSec &&
           a.channels.size() == b.channels.size() && a.GetLength() == b.GetLength();
}

template <class Op>
bool CombineSamples(CWaveFileEx& self, const CWaveFileEx& other, Op op)
{
    // Checked before the first sample is touched, so a mismatch leaves self whole.
    if (!SameShape(self, other))
        return false;
    for (std::size_t c = 0; c < self.channels.size(); ++c) {
        CWaveFileEx::Channel& dst = self.channels[c];
        const CWaveFileEx::Channel& src = other.channels[c];
        // Channels of one item share one length; guard anyway so a broken
        // item can never be read past its end.
        const std::size_t n = std::min(dst.size(), src.size());
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = op(dst[i], src[i]);
    }
    return true;
}

} // namespace

bool CWaveFileEx::Add(const CWaveFileEx& other)
{
    return CombineSamples(*this, other, [](double a, double b) { return a + b; });
}

bool CWaveFileEx::Multiply(const CWaveFileEx& other)
{
    return CombineSamples(*this, other, [](double a, double b) { return a * b; });
}

bool CWaveFileEx::AppendChannel(const CWaveFileEx& other)
{
    if (other.channels.size() != 1 || other.format.nSamplesPerSec != format.nSamplesPerSec ||
        other.GetLength() != GetLength() || format.nChannels == 0)
        return false;
    // Copy first: other may be this item, and push_back may reallocate.
    Channel copy = other.channels.front();
    const unsigned n = format.nChannels;
    channels.push_back(std::move(copy));
    // Dividing first gives the share of one channel: 16-bit mono at 44100 Hz goes from 88200 to
    // 176400 bytes per second. The test for nChannels == 0 above protects this division.
    format.nAvgBytesPerSec = (format.nAvgBytesPerSec / n) * (n + 1);
    format.nBlockAlign = static_cast<WORD>((format.nBlockAlign / n) * (n + 1));
    format.nChannels = static_cast<WORD>(n + 1);
    return true;
}

bool CWaveFileEx::GetCh(std::int64_t index)
{
    const std::int64_t n = static_cast<std::int64_t>(channels.size());
    // Negative indices count from the end: -1 in a stereo item becomes 1, the last channel. One
    // that is still negative afterwards is refused.
    if (index < 0)
        index += n;
    if (index < 0 || index >= n)
        return false;
    if (n == 1)
        return true;
    format.nChannels = 1;
    format.nAvgBytesPerSec /= static_cast<DWORD>(n);
    format.nBlockAlign = static_cast<WORD>(format.nBlockAlign / n);
    // Swapping the buffers moves the wanted channel to the front without copying samples; the
    // resize then drops the rest.
    if (index != 0)
        channels[0].swap(channels[static_cast<std::size_t>(index)]);
    channels.resize(1);
    return true;
}

bool CWaveFileEx::Concatenate(const CWaveFileEx& other)
{
    if (format.nChannels != other.format.nChannels || format.nSamplesPerSec != other.format.nSamplesPerSec ||
        channels.size() != other.channels.size())
        return false;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        // A copy first, so that concatenating an item with itself works.
        const Channel tail = other.channels[c];
        channels[c].insert(channels[c].end(), tail.begin(), tail.end());
    }
    return true;
}

void CWaveFileEx::Truncate(std::uint64_t front, std::uint64_t back)
{
    const std::uint64_t length = GetLength();
    const std::uint64_t f = std::min(front, length);
    // The front cut takes precedence: for 100 samples, front 80 and back 50 become 80 and 20,
    // which leaves nothing. Clamping also keeps f + b from overflowing.
    const std::uint64_t b = std::min(back, length - f);
    for (Channel& ch : channels) {
        const std::uint64_t keep = ch.size() >= f + b ? ch.size() - f - b : 0;
        // Source and destination overlap whenever more is kept than cut, hence memmove and not
        // memcpy.
        if (f != 0 && keep != 0)
            std::memmove(ch.data(), ch.data() + f, keep * sizeof(double));
        ch.resize(keep);
    }
}

bool CWaveFileEx::SetBitsPerSample(std::uint16_t bits)
{
    WAVEFORMATEX f = format;
    // The tag follows the width: 32 and 64 bits turn PCM into float, 8 and 16 turn float into PCM.
    // Other widths, such as 24, keep the tag and are left to the format check below.
    if (f.wFormatTag == WAVE_FORMAT_PCM && (bits == 32 || bits == 64))
        f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    else if (f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT && (bits == 8 || bits == 16))
        f.wFormatTag = WAVE_FORMAT_PCM;
    const unsigned oldBytes = f.wBitsPerSample / 8;
    if (oldBytes == 0)
        return false;
    // For 16-bit stereo at 44100 Hz going to 32 bits: 176400 / 2 * 4 = 352800.
    f.nAvgBytesPerSec = (f.nAvgBytesPerSec / oldBytes) * (bits / 8);
    f.nBlockAlign = static_cast<WORD>((f.nBlockAlign / oldBytes) * (bits / 8));
    f.wBitsPerSample = bits;
    // All edits so far were made on the copy f, so a refusal here leaves the item's format intact.
    if (!DSP::IsSupportedWaveFormat(f))
        return false;
    const WORD extra = format.cbSize;
    format = f;
    format.cbSize = extra;
    return true;
}

void CWaveFileEx::Reverse()
{
    for (Channel& ch : channels)
        std::reverse(ch.begin(), ch.end());
}

bool CWaveFileEx::SwapChannels()
{
    if (channels.size() < 2)
        return false;
    channels[0].swap(channels[1]);
    return true;
}

bool CWaveFileEx::SetSamplesPerSec(std::uint32_t samplesPerSec)
{
    // A rate of 0 is refused: every later rate conversion divides by it.
    if (samplesPerSec == 0 || format.nSamplesPerSec == 0)
        return false;
    WAVEFORMATEX f = format;
    const std::uint64_t avg =
        static_cast<std::uint64_t>(samplesPerSec) * (format.nAvgBytesPerSec / format.nSamplesPerSec);
    if (avg > 0xFFFFFFFFu)
        return false;
    f.nSamplesPerSec = samplesPerSec;
    f.nAvgBytesPerSec = static_cast<DWORD>(avg);
    if (!DSP::IsSupportedWaveFormat(f))
        return false;
    format = f;
    return true;
}

bool CWaveFileEx::SetFloatChannels(const ChannelList& source, std::uint32_t samplesPerSec)
{
    const WAVEFORMATEX f =
        DSP::MakeWaveFormat(static_cast<WORD>(std::min<std::size_t>(source.size(), 0xFFFF)), samplesPerSec, 32);
    if (source.size() > 2 || !DSP::IsSupportedWaveFormat(f))
        return false;
    if (source.size() == 2 && source[0].size() != source[1].size())
        return false;
    // Copied before anything changes: running out of memory here leaves the item as it was, and
    // `source` may be this item's own channel list.
    ChannelList copy = source;
    format = f;
    channels.swap(copy);
    return true;
}

} // namespace WaveUtil
