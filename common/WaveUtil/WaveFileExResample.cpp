// Changing the number of samples by cubic-spline interpolation (stretching)
// or by keeping every n-th sample (shrinking by an integer factor).
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "common/DSP/WaveFormat.h"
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
// call. Its scratch row goes into room the output needs later anyway.
struct SplineRoom {
    std::vector<double> y2, work;
    void Fit(std::uint64_t n)
    {
        if (y2.size() < n)
            y2.resize(n);
    }
    double* Work(std::uint64_t n)
    {
        if (work.size() < n)
            work.resize(n);
        return work.data();
    }
};

void Stretch(CWaveFileEx::Channel& ch, std::uint64_t n, SplineRoom& room, DSP::IProgress* progress)
{
    const std::uint64_t L = ch.size();
    const std::uint64_t newLength = CheckedMul(n, L - 1) + 1;
    room.Fit(L);
    const double* y2 = room.y2.data();
    // The grown channel's tail (at least L - 1 doubles past the old samples)
    // is the spline's scratch row until the output overwrites it.
    ch.resize(newLength);
    ComputeNaturalSpline(ch.data(), L, room.y2.data(), progress, ch.data() + L);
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
            out[k * n - j] = ((m * m * m - m) * y2[k - 1] + (h * h * h - h) * y2[k]) * 0.16666666666666666 +
                             (m * yk1 + h * yk);
        }
        if (progress && ++done % 8192 == 0)
            progress->Step(SaturatingMul(n, 8192));
    }
    if (progress)
        progress->Step(SaturatingMul(n, L % 8192));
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
    const std::uint64_t B = b >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max()
                                        : static_cast<std::uint64_t>(std::floor(b + 0.5));
    if (progress) {
        progress->SetTotal(SaturatingMul(B, C));
        progress->SetPos(0);
    }
    const double step = 1.0 / x;
    SplineRoom room;
    for (std::uint64_t c = 0; c < C; ++c) {
        if (progress)
            progress->SetPos(SaturatingMul(c, B));
        Channel& ch = channels[c];
        const std::uint64_t L = ch.size();
        if (L < 2)
            continue;
        Channel y;
        y.swap(ch);
        Channel result;
        result.reserve(static_cast<std::uint64_t>(std::ceil(static_cast<double>(L) * x)));
        room.Fit(L);
        const double* y2 = room.y2.data();
        // Until it is filled, the reserved output holds the spline's scratch
        // row when it is long enough.
        double* work = result.capacity() >= L - 1 ? result.data() : room.Work(L - 1);
        ComputeNaturalSpline(y.data(), L, room.y2.data(), progress, work);
        double t = 0.0;
        const double last = static_cast<double>(L - 1);
        for (;;) {
            // t >= 0: truncation is the floor, without a library call.
            if (!(t < last))
                break;
            const std::uint64_t m = static_cast<std::uint64_t>(t);
            result.push_back(SplineValue(y.data(), y2, m, t - static_cast<double>(m)));
            if (progress && result.size() % 8192 == 0)
                progress->Step(8192);
            t += step;
        }
        if (progress)
            progress->Step(result.size() % 8192);
        ch.swap(result);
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
