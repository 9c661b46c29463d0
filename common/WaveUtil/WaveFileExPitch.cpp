// Pitch shift of wave items: one phase-vocoder stream per channel, on the
// process's worker pool when there are channels and processors to share.
#include "common/WaveUtil/WaveFileEx.h"

#include "common/DSP/PhaseVocoder.h"
#include "common/GenericUtility/ProcessWorkerPool.h"
#include "common/GenericUtility/ProcessorInfo.h"

#include <atomic>
#include <memory>
#include <new>
#include <vector>

namespace WaveUtil {

namespace {

// Shifts one channel on a pool thread. The job owns nothing it points to: the channel, the
// progress and the failure flag must outlive Run, which PitchShift ensures by waiting for the
// group before it returns.
class CPitchShiftJob : public GenericUtility::CWorkerThread::IJob {
public:
    CPitchShiftJob(DWORD groupId, CWaveFileEx::Channel* channel, std::uint32_t samplesPerSec, double pitch,
                   std::uint64_t frameSize, std::uint64_t oversampling, DSP::IProgress* progress,
                   std::atomic<bool>* failed)
        : m_groupId(groupId), m_channel(channel), m_samplesPerSec(samplesPerSec), m_pitch(pitch),
          m_frameSize(frameSize), m_oversampling(oversampling), m_progress(progress), m_failed(failed)
    {
    }

    void Run() override
    {
        // Nothing may escape a worker thread: a frame size that cannot be
        // allocated marks the whole operation as failed.
        try {
            // Each job builds its own vocoder, so no stream state is shared between channels
            // running at once.
            DSP::CPhaseVocoder vocoder(m_frameSize);
            vocoder.Process(m_channel->size(), m_channel->data(), m_samplesPerSec, m_pitch, m_frameSize, m_oversampling,
                            m_progress);
        } catch (const std::bad_alloc&) {
            // Jobs only ever set the flag, so it does not matter which of them fails first or how
            // many do.
            m_failed->store(true);
        }
    }
    DWORD GetGroupId() const override { return m_groupId; }

private:
    DWORD m_groupId;
    CWaveFileEx::Channel* m_channel;
    std::uint32_t m_samplesPerSec;
    double m_pitch;
    std::uint64_t m_frameSize;
    std::uint64_t m_oversampling;
    DSP::IProgress* m_progress;
    std::atomic<bool>* m_failed;
};

} // namespace

bool CWaveFileEx::PitchShift(double pitch, std::uint64_t frameSize, std::uint64_t oversampling,
                             DSP::IProgress* progress)
{
    // An item without channels counts as done, not as a failure.
    if (channels.empty())
        return true;
    const std::uint64_t length = GetLength();
    const std::uint32_t rate = format.nSamplesPerSec;
    // A pool without workers would never run the jobs: then this thread works.
    if (channels.size() >= 2 && GenericUtility::GetProcessorInfo().maskBits >= 2 &&
        GenericUtility::GetWorkerThreadPool().GetWorkerCount() > 0) {
        if (progress) {
            progress->SetTotal(length);
            progress->SetPos(0);
        }
        const DWORD group = platform::GetCurrentThreadId();
        GenericUtility::CWorkerThreadPool& pool = GenericUtility::GetWorkerThreadPool();
        // Jobs already queued under this thread's id finish first, so the wait below concerns this
        // call's jobs.
        pool.WaitGroup(group);
        std::atomic<bool> failed{false};
        std::vector<std::unique_ptr<CPitchShiftJob>> jobs;
        jobs.reserve(channels.size());
        for (std::size_t c = 0; c < channels.size(); ++c) {
            // Only channel 0 reports progress, which is why the total above is one channel's
            // length: two channels of 1000 samples count to 1000 here, but to 2000 in the
            // sequential path.
            jobs.push_back(std::make_unique<CPitchShiftJob>(group, &channels[c], rate, pitch, frameSize, oversampling,
                                                            c == 0 ? progress : nullptr, &failed));
            // The pool gets a bare pointer; the vector keeps ownership.
            pool.AddJob(jobs.back().get());
        }
        // Must come before the jobs and the flag go out of scope, since running jobs use both.
        pool.WaitAndDiscardGroup(group);
        // On false, nothing restores channels that were already processed.
        return !failed.load();
    }
    if (progress) {
        progress->SetTotal(channels.size() * length);
        progress->SetPos(0);
    }
    try {
        DSP::CPhaseVocoder vocoder(frameSize);
        for (std::size_t c = 0; c < channels.size(); ++c) {
            // With two channels of 1000 samples, the second starts at 1000 of 2000.
            if (progress)
                progress->SetPos(c * length);
            // One vocoder serves the channels in turn; without the reset, the next channel would
            // start from the previous one's stream state.
            if (c > 0)
                vocoder.ResetStream();
            vocoder.Process(channels[c].size(), channels[c].data(), rate, pitch, frameSize, oversampling, progress);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace WaveUtil
