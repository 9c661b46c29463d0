// One job at a time on a worker thread of its own, beside the calling
// thread: lets a long sound's file I/O, conversion or per-channel scans
// overlap. Without a worker thread the jobs run at Start instead, so results
// never depend on whether the thread could be had.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>

#include "common/GenericUtility/WorkerThreadPool.h"

namespace WaveUtil {

// From this many frames on (64 MiB of doubles a channel, over three minutes
// at 44.1 kHz) a sound's reading, scanning and writing use helper threads and
// larger buffers. Below it, starting threads and faulting in their fresh
// buffers costs more than the overlap saves.
inline constexpr std::uint64_t LongSoundFrames = std::uint64_t{1} << 23;

class CBackgroundJob {
public:
    CBackgroundJob();
    // Waits for a job still running (its failure is dropped).
    ~CBackgroundJob();
    CBackgroundJob(const CBackgroundJob&) = delete;
    CBackgroundJob& operator=(const CBackgroundJob&) = delete;

    // Starts work; the previous job must have been waited for.
    void Start(std::function<void()> work);
    // Waits for the job started last; rethrows what it threw. Returns at once
    // without a job.
    void Wait();

private:
    class CJob : public GenericUtility::CWorkerThread::IJob {
    public:
        void Run() override;
        std::function<void()> work;
        std::exception_ptr error;
    };
    GenericUtility::CWorkerThreadPool m_pool;
    bool m_threaded = false;
    bool m_running = false;
    CJob m_job;
};

} // namespace WaveUtil
