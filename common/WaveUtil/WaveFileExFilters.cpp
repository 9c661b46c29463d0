// Correlation and filtering of wave items, channel by channel.
#include "common/WaveUtil/WaveFileEx.h"

#include "common/DSP/Correlation.h"
#include "common/DSP/FIRFilter.h"
#include "common/DSP/FrequencyFilter.h"
#include "common/DSP/IIRFilter.h"

namespace WaveUtil {

namespace {
void Begin(DSP::IProgress* progress, std::uint64_t total)
{
    if (progress) {
        progress->SetTotal(total);
        progress->SetPos(0);
    }
}
void Pos(DSP::IProgress* progress, std::uint64_t pos)
{
    if (progress)
        progress->SetPos(pos);
}
} // namespace

void CWaveFileEx::AutoCorrelation(DSP::IProgress* progress)
{
    SetBitsPerSample(32);
    const std::uint64_t length = GetLength();
    Begin(progress, channels.size() * length);
    for (std::size_t c = 0; c < channels.size(); ++c) {
        Pos(progress, c * length);
        DSP::AutoCorrelation(channels[c], channels[c].size());
    }
}

bool CWaveFileEx::CrossCorrelation(CWaveFileEx& other, DSP::IProgress* progress)
{
    if (format.nChannels != other.format.nChannels || format.nSamplesPerSec != other.format.nSamplesPerSec ||
        channels.size() != other.channels.size() || !SetBitsPerSample(32) || !other.SetBitsPerSample(32))
        return false;
    const std::uint64_t a = GetLength() + other.GetLength();
    Begin(progress, channels.size() * a);
    for (std::size_t c = 0; c < channels.size(); ++c) {
        Pos(progress, c * a);
        DSP::CrossCorrelation(channels[c], other.channels[c], channels[c].size(), other.channels[c].size());
    }
    return true;
}

void CWaveFileEx::ApplyFIRFilter(DSP::CFIRFilter& filter)
{
    const std::uint64_t d = filter.degree;
    for (Channel& ch : channels) {
        filter.Reset();
        const std::uint64_t n = ch.size();
        double* x = ch.data();
        if (n >= d) {
            for (std::uint64_t i = 0; i < d; ++i)
                filter.ProcessSample(x[i]);
            // Output k is complete once input k + D is in: written behind
            // the input still to be read.
            for (std::uint64_t i = d; i < n; ++i)
                x[i - d] = filter.ProcessSample(x[i]);
            for (std::uint64_t i = n - d; i < n; ++i)
                x[i] = filter.Flush();
        } else {
            for (std::uint64_t i = 0; i < n; ++i)
                filter.ProcessSample(x[i]);
            for (std::uint64_t i = n; i < d; ++i)
                filter.Flush();
            for (std::uint64_t i = 0; i < n; ++i)
                x[i] = filter.Flush();
        }
    }
}

void CWaveFileEx::ApplyFIRFilterFFT(DSP::CFIRFilter& filter, DSP::IProgress* progress)
{
    const std::uint64_t length = GetLength();
    Begin(progress, channels.size() * length);
    for (std::size_t c = 0; c < channels.size(); ++c) {
        Pos(progress, c * length);
        const bool done = !channels[c].empty() && !filter.taps.empty() && DSP::ConvolveFFT(channels[c], filter.taps);
        if (!done && c == 0) {
            ApplyFIRFilter(filter);
            return;
        }
    }
}

void CWaveFileEx::ApplyIIRFilter(DSP::IIIRFilter& filter, DSP::IProgress* progress)
{
    constexpr std::uint64_t kStep = 8192;
    const std::uint64_t length = GetLength();
    Begin(progress, channels.size() * length);
    for (std::size_t c = 0; c < channels.size(); ++c) {
        Pos(progress, c * length);
        filter.Reset();
        Channel& ch = channels[c];
        const std::uint64_t n = ch.size();
        double* x = ch.data();
        for (std::uint64_t i = 0; i < n; i += kStep) {
            const std::uint64_t m = std::min(kStep, n - i);
            filter.Process(m, x + i, x + i);
            if (m == kStep && progress)
                progress->Step(kStep);
        }
        if (progress)
            progress->Step(n % kStep);
    }
}

void CWaveFileEx::ApplyFrequencyFilter(DSP::CFrequencyFilter& filter, DSP::IProgress* progress)
{
    Begin(progress, channels.size() * GetLength());
    for (Channel& ch : channels)
        DSP::ApplyFrequencyFilterFFT(ch, filter, progress);
}

} // namespace WaveUtil
