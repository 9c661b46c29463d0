// Correlation and filtering of wave items, channel by channel.
#include "common/WaveUtil/WaveFileEx.h"

#include "common/DSP/Correlation.h"
#include "common/DSP/FFT.h"
#include "common/DSP/FFTW.h"
#include "common/DSP/FIRFilter.h"
#include "common/DSP/FrequencyFilter.h"
#include "common/DSP/IIRFilter.h"
#include "common/GenericUtility/ProcessWorkerPool.h"
#include "common/GenericUtility/ProcessorInfo.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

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
// One piece of a channel's FFT convolution on a pool worker.
class CConvolveJob : public GenericUtility::CWorkerThread::IJob {
public:
    CConvolveJob(DWORD groupId, const DSP::CFFTConvolver* convolver, DSP::CFFTConvolver::Piece piece,
                 std::atomic<bool>* outOfMemory)
        : m_groupId(groupId), m_convolver(convolver), m_piece(std::move(piece)), m_outOfMemory(outOfMemory)
    {
    }

    void Run() override
    {
        // Nothing may escape a worker thread.
        try {
            m_convolver->Run(m_piece);
        } catch (const std::bad_alloc&) {
            m_outOfMemory->store(true);
        }
    }
    DWORD GetGroupId() const override { return m_groupId; }

private:
    DWORD m_groupId;
    const DSP::CFFTConvolver* m_convolver;
    DSP::CFFTConvolver::Piece m_piece;
    std::atomic<bool>* m_outOfMemory;
};

// Blocks per piece at least, so a job outweighs its hand-over.
constexpr std::size_t kMinBlocksPerPiece = 32;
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
    // A first channel (or taps) the FFT cannot take: every channel is
    // filtered directly.
    if (channels.empty() || channels[0].size() < 2 || filter.taps.size() < 2) {
        if (!channels.empty())
            ApplyFIRFilter(filter);
        return;
    }
    // Channels do not depend on each other, nor do the blocks of one: the
    // channels are cut into pieces of whole blocks, about one per worker, and
    // the pieces run side by side on the worker pool with the same samples
    // as on this thread. A pool without workers would never run the jobs:
    // then this thread works. So it does with FFTW: its plans transform one
    // array at a time, and pieces would only queue for them.
    GenericUtility::CWorkerThreadPool& pool = GenericUtility::GetWorkerThreadPool();
    const std::size_t workers = pool.GetWorkerCount();
    const bool fftw = DSP::FFTWEnabled && DSP::GetFFTWLibrary().IsLoaded();
    if (!fftw && GenericUtility::GetProcessorInfo().maskBits >= 2 && workers >= 2) {
        const DWORD group = platform::GetCurrentThreadId();
        std::vector<DSP::CFFTConvolver> convolvers(channels.size());
        std::vector<std::unique_ptr<CConvolveJob>> jobs;
        std::atomic<bool> outOfMemory{false};
        const std::size_t perChannel = std::max<std::size_t>(1, (workers + channels.size() - 1) / channels.size());
        for (std::size_t c = 0; c < channels.size(); ++c) {
            // A later channel too short to convolve stays as it is.
            if (!convolvers[c].Prepare(channels[c].size(), filter.taps))
                continue;
            const std::size_t n = channels[c].size(), b = convolvers[c].BlockLength();
            const std::size_t blocks = (n + b - 1) / b;
            const std::size_t k = std::clamp<std::size_t>(blocks / kMinBlocksPerPiece, 1, perChannel);
            // Every piece is made before any runs: each keeps the inputs at
            // its bounds that its neighbours overwrite.
            for (std::size_t i = 0; i < k; ++i) {
                const std::size_t begin = std::min(n, blocks * i / k * b);
                const std::size_t end = std::min(n, blocks * (i + 1) / k * b);
                if (begin < end)
                    jobs.push_back(std::make_unique<CConvolveJob>(
                        group, &convolvers[c], convolvers[c].MakePiece(channels[c].data(), begin, end), &outOfMemory));
            }
        }
        pool.WaitGroup(group);
        for (auto& job : jobs)
            if (!pool.AddJob(job.get()))
                job->Run();
        pool.WaitAndDiscardGroup(group);
        if (progress)
            progress->SetPos((channels.size() - 1) * length);
        // As on this thread: a channel whose buffers cannot be had fails the command.
        if (outOfMemory.load())
            throw std::bad_alloc();
        return;
    }
    for (std::size_t c = 0; c < channels.size(); ++c) {
        Pos(progress, c * length);
        // A later channel too short to convolve stays as it is.
        DSP::ConvolveFFT(channels[c], filter.taps);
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
