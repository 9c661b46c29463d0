// Changing the number of samples by cubic-spline interpolation (stretching)
// or by keeping every n-th sample (shrinking by an integer factor).
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "common/DSP/WaveFormat.h"
#include "common/GenericUtility/ProcessorInfo.h"
#include "common/GenericUtility/WorkerThreadPool.h"
#include "common/WaveUtil/PrefaultAhead.h"
#include "common/WaveUtil/Spline.h"
#include "common/WaveUtil/WaveFileEx.h"

namespace WaveUtil {

namespace {

// a * b, or throws std::bad_alloc when the product does not fit: a size that
// overflows can never be allocated.
std::uint64_t CheckedMul(std::uint64_t a, std::uint64_t b)
{
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        throw std::bad_alloc();
    return a * b;
}

std::uint64_t SaturatingMul(std::uint64_t a, std::uint64_t b)
{
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

void Shrink(CWaveFileEx::Channel& ch, std::uint64_t n, DSP::IProgress* progress)
{
    const std::uint64_t L = ch.size();
    const std::uint64_t newLength = (L - 1) / n + 1;
    double* p = ch.data();
    for (std::uint64_t j = 0; j < newLength; ++j) {
        p[j] = p[j * n];
        if (progress && (j + 1) % 8192 == 0)
            progress->Step(8192);
    }
    ch.resize(newLength);
    if (progress)
        progress->Step(newLength % 8192);
}

// The spline's second derivatives, one buffer shared by the channels of one
// call.
struct SplineRoom {
    std::vector<double> y2;
    void Fit(std::uint64_t n)
    {
        if (y2.size() < n)
            y2.resize(n);
    }
};

void Stretch(CWaveFileEx::Channel& ch, std::uint64_t n, SplineRoom& room, DSP::IProgress* progress)
{
    const std::uint64_t L = ch.size();
    const std::uint64_t newLength = CheckedMul(n, L - 1) + 1;
    room.Fit(L);
    const double* y2 = room.y2.data();
    ch.resize(newLength);
    ComputeNaturalSpline(ch.data(), L, room.y2.data(), progress);
    double* out = ch.data();
    const double inv = 1.0 / static_cast<double>(n);
    std::uint64_t done = 0;
    for (std::uint64_t k = L - 1; k >= 1; --k) {
        // Both neighbours are read before anything of this step is written:
        // for k = 1 the interpolated run overwrites old sample 1.
        const double yk = out[k];
        const double yk1 = out[k - 1];
        out[k * n] = yk;
        for (std::uint64_t j = 1; j < n; ++j) {
            const double h = static_cast<double>(n - j) * inv;
            const double m = 1.0 - h;
            out[k * n - j] =
                ((m * m * m - m) * y2[k - 1] + (h * h * h - h) * y2[k]) * 0.16666666666666666 + (m * yk1 + h * yk);
        }
        if (progress && ++done % 8192 == 0)
            progress->Step(SaturatingMul(n, 8192));
    }
    if (progress)
        progress->Step(SaturatingMul(n, L % 8192));
}

// Channels from this length on have their new buffer prepared by this many
// other threads while the spline is computed.
constexpr std::uint64_t PrefaultLength = std::uint64_t{1} << 20;
constexpr std::size_t PrefaultThreads = 2;

// One channel (at least 2 samples) by the ratio x, s = 1 / x. The second
// derivatives live in the tail of the new channel's buffer, D doubles past its
// start: output j is written after reading y2[m] and y2[m + 1] with
// m = floor(t_j), and later outputs read only y2[m] onwards, so the writes
// stay clear of what is still needed as long as j < D + m. D covers the drift
// of j - m over the whole run with room to spare; should rounding ever eat
// that room, the rest of y2 moves to a buffer of its own first. This keeps a
// channel's peak at its old and new samples alone, so channels can run side
// by side within the memory the items need.
void RatioChannel(CWaveFileEx::Channel& ch, double x, double s, DSP::IProgress* progress)
{
    const std::uint64_t L = ch.size();
    CWaveFileEx::Channel y;
    y.swap(ch);
    const std::uint64_t expected = static_cast<std::uint64_t>(std::ceil(static_cast<double>(L) * x));
    const double drift = s < 1.0 ? std::ceil(static_cast<double>(expected) * (1.0 - s)) : 0.0;
    const std::uint64_t D = static_cast<std::uint64_t>(drift) + 64 + expected / 65536;
    CWaveFileEx::Channel result;
    try {
        result.reserve(std::max(expected, D + L));
    } catch (...) {
        ch.swap(y); // the channel keeps its samples when there is no room
        throw;
    }
    // The spline fills the tail first, the samples then come from the front.
    CPrefaultAhead prefault;
    if (L >= PrefaultLength)
        prefault.Start(
            {{result.data() + D, (result.capacity() - D) * sizeof(double)}, {result.data(), D * sizeof(double)}}, false,
            PrefaultThreads);
    ComputeNaturalSpline(y.data(), L, result.data() + D, progress);
    const double* yd = y.data();
    const double* y2 = result.data() + D;
    std::vector<double> moved;
    bool inTail = true;
    double t = 0.0;
    const double last = static_cast<double>(L - 1);
    for (;;) {
        // t >= 0: truncation is the floor, without a library call.
        if (!(t < last))
            break;
        const std::uint64_t m = static_cast<std::uint64_t>(t);
        if (inTail && result.size() >= D + m) {
            moved.assign(y2 + m, y2 + L);
            y2 = moved.data() - m;
            inTail = false;
        }
        if (result.size() == result.capacity())
            prefault.Stop(); // rounding asked for more: the block moves
        result.push_back(SplineValue(yd, y2, m, t - static_cast<double>(m)));
        if (progress && result.size() % 8192 == 0)
            progress->Step(8192);
        t += s;
    }
    if (progress)
        progress->Step(result.size() % 8192);
    prefault.Stop();
    ch.swap(result);
}

class CRatioJob : public GenericUtility::CWorkerThread::IJob {
public:
    CRatioJob(CWaveFileEx::Channel& ch, double x, double s) : m_ch(&ch), m_x(x), m_s(s) {}
    void Run() override
    {
        try {
            RatioChannel(*m_ch, m_x, m_s, nullptr);
        } catch (...) {
            m_error = std::current_exception();
        }
    }
    std::exception_ptr m_error;

private:
    CWaveFileEx::Channel* m_ch;
    double m_x, m_s;
};

// Channels of at least this length are worth a thread of their own.
constexpr std::uint64_t ParallelLength = 1 << 16;

// Runs the channels after the first on worker threads and the first on this
// one; false when no worker could be had (nothing is changed then). Each
// channel's samples come from the same code with the same operands either
// way, so the results do not depend on the threading.
bool RatioChannelsInParallel(CWaveFileEx::ChannelList& channels, double x, double s)
{
    const long usable = static_cast<long>(GenericUtility::GetProcessorInfo().maskBits);
    const long workers = std::min<long>(static_cast<long>(channels.size()) - 1, usable - 1);
    if (workers < 1)
        return false;
    GenericUtility::CWorkerThreadPool pool;
    if (!pool.Create(static_cast<int>(workers - usable)))
        return false;
    std::vector<std::unique_ptr<CRatioJob>> jobs;
    for (std::size_t c = 1; c < channels.size(); ++c)
        if (channels[c].size() >= 2)
            jobs.push_back(std::make_unique<CRatioJob>(channels[c], x, s));
    std::size_t added = 0;
    for (; added < jobs.size(); ++added)
        if (!pool.AddJob(jobs[added].get()))
            break;
    // Jobs the pool did not take run here.
    std::exception_ptr error;
    try {
        if (channels[0].size() >= 2)
            RatioChannel(channels[0], x, s, nullptr);
        for (std::size_t k = added; k < jobs.size(); ++k)
            jobs[k]->Run();
    } catch (...) {
        error = std::current_exception();
    }
    pool.WaitGroup(platform::GetCurrentThreadId());
    for (const auto& job : jobs)
        if (!error && job->m_error)
            error = job->m_error;
    if (error)
        std::rethrow_exception(error);
    return true;
}

} // namespace

bool CWaveFileEx::ResampleByFactor(std::uint64_t factor, bool down, DSP::IProgress* progress)
{
    if (factor == 0)
        return false;
    if (factor == 1)
        return true;
    const std::uint64_t L0 = GetLength();
    const std::uint64_t C = channels.size();
    if (down) {
        const std::uint64_t B = L0 == 0 ? 0 : (L0 - 1) / factor + 1;
        if (progress) {
            progress->SetTotal(SaturatingMul(B, C));
            progress->SetPos(0);
        }
        for (std::uint64_t c = 0; c < C; ++c) {
            if (progress)
                progress->SetPos(c * B);
            if (channels[c].size() >= 2)
                Shrink(channels[c], factor, progress);
        }
        return true;
    }
    // Size every channel's result before touching any, so that a size that
    // cannot exist fails without a half-resampled item.
    for (const Channel& ch : channels)
        if (ch.size() >= 2)
            CheckedMul(factor, ch.size() - 1);
    const std::uint64_t B = SaturatingMul(L0, factor > std::numeric_limits<std::uint64_t>::max() - 2
                                                  ? std::numeric_limits<std::uint64_t>::max()
                                                  : factor + 2);
    if (progress) {
        progress->SetTotal(SaturatingMul(B, C));
        progress->SetPos(0);
    }
    SplineRoom room;
    for (std::uint64_t c = 0; c < C; ++c) {
        if (progress)
            progress->SetPos(SaturatingMul(c, B));
        if (channels[c].size() >= 2)
            Stretch(channels[c], factor, room, progress);
    }
    return true;
}

bool CWaveFileEx::ResampleByRatio(double x, DSP::IProgress* progress)
{
    if (!(x >= 1e-16))
        return false;
    if (x == 1.0)
        return true;
    const std::uint64_t L0 = GetLength();
    const std::uint64_t C = channels.size();
    // The expected output length must be a size that can exist.
    const double expected = std::ceil(static_cast<double>(L0) * x);
    if (!(expected < 1.8e19) || expected * sizeof(double) >= 1.8e19)
        throw std::bad_alloc();
    const double b = static_cast<double>(L0) * (x + 2.0);
    const std::uint64_t B =
        b >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(std::floor(b + 0.5));
    if (progress) {
        progress->SetTotal(SaturatingMul(B, C));
        progress->SetPos(0);
    }
    const double step = 1.0 / x;
    // Without progress records to keep in order, channels run side by side.
    const bool parallel = !progress && C >= 2 && L0 >= ParallelLength && RatioChannelsInParallel(channels, x, step);
    for (std::uint64_t c = 0; c < C && !parallel; ++c) {
        if (progress)
            progress->SetPos(SaturatingMul(c, B));
        if (channels[c].size() >= 2)
            RatioChannel(channels[c], x, step, progress);
    }
    for (std::uint64_t c = 1; c < C; ++c)
        channels[c].resize(channels[0].size(), 0.0);
    return true;
}

bool CWaveFileEx::Resample(std::uint64_t samplesPerSec)
{
    const std::uint64_t o = format.nSamplesPerSec;
    // Both rates must be usable as divisors; a rate of 0 is refused.
    if (o == 0 || samplesPerSec == 0 || samplesPerSec > 0xFFFFFFFFu)
        return false;
    const std::uint64_t avg = samplesPerSec * (format.nAvgBytesPerSec / o);
    if (avg > 0xFFFFFFFFu)
        return false;
    WAVEFORMATEX f = format;
    f.nSamplesPerSec = static_cast<DWORD>(samplesPerSec);
    f.nAvgBytesPerSec = static_cast<DWORD>(avg);
    if (!DSP::IsSupportedWaveFormat(f))
        return false;
    const std::uint64_t r = samplesPerSec;
    if (r == o)
        return true;
    if (r % o == 0)
        ResampleByFactor(r / o, false, nullptr);
    else if (o % r != 0)
        ResampleByRatio(static_cast<double>(r) / static_cast<double>(o), nullptr);
    else
        ResampleByFactor(o / r, true, nullptr);
    const WORD extra = format.cbSize;
    format = f;
    format.cbSize = extra;
    return true;
}

} // namespace WaveUtil
