/*
 * Computes sonograph columns, each the average amplitude spectrum of one or more overlapping
 * blocks, and hands them to a listener in ascending order. DivideAndProcessSonographData decides
 * which columns to compute and how many frames each covers, then the work runs on a thread pool
 * or, if that is not worthwhile or not available, on the calling thread. Both ways use
 * ComputeColumn, so they give the same values. The listener is called on the calling thread in
 * either case. Spare jobs are kept without a lock, so one object must not run two divisions at
 * once.
 */
#include "Tonvista/Analysis/SonographColumns.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "Tonvista/Analysis/FrequencyAnalysis.h"
#include "common/DSP/Spectrum.h"
#include "common/GenericUtility/CriticalSection.h"
#include "common/GenericUtility/ProcessorInfo.h"

namespace Dialog::Analysis {

// A run of columns on a worker. The job keeps only each column's N/2 + 1
// amplitudes; the transform-sized working vectors belong to the worker
// thread and are reused by its next job, so neither waiting results nor
// fresh blocks per column pile up (mapping and unmapping large blocks on
// every job also stalls all workers in the kernel). The owner keeps its jobs
// for the next run, result vectors and all.
class CProcessSonographJob : public GenericUtility::CWorkerThread::IJob {
public:
    explicit CProcessSonographJob(const CSonographColumns& owner) : m_owner(owner) {}

    // Needed before a job is queued, also for a spare one, which still holds the analyser pointer
    // of an earlier call.
    void Prepare(const DSP::CPCMAnalyzer& analyzer, std::uint64_t n, std::uint64_t K, DWORD group)
    {
        m_analyzer = &analyzer;
        m_n = n;
        m_K = K;
        m_group = group;
    }

    // Resizing keeps the vectors that remain, so their storage serves the next run of columns.
    void SetColumns(std::uint64_t first, std::uint64_t count)
    {
        m_first = first;
        m_results.resize(static_cast<std::size_t>(count));
    }

    DWORD GetGroupId() const override { return m_group; }

    void Run() override
    {
        // The buffers last as long as the thread, so they also serve jobs of other owners;
        // ComputeColumn makes them large enough each time.
        thread_local fast_stl::fast_vector<double> column, work;
        for (std::size_t c = 0; c < m_results.size(); ++c) {
            m_owner.ComputeColumn(*m_analyzer, m_n, m_first + c, m_K, column, work);
            // Copied rather than swapped, so that the large buffer stays with the thread and the
            // result takes only what the amplitudes need.
            m_results[c].assign(column.begin(), column.end());
        }
    }

    std::vector<fast_stl::fast_vector<double>>& Results() { return m_results; }

    // Counts capacity, not size, because that is the memory a spare job really holds.
    std::size_t ResultBytes() const
    {
        std::size_t bytes = 0;
        for (const auto& r : m_results)
            bytes += r.capacity() * sizeof(double);
        return bytes;
    }

private:
    const CSonographColumns& m_owner;
    // Borrowed from the running call, which must not return while a worker may still use it.
    const DSP::CPCMAnalyzer* m_analyzer = nullptr;
    std::uint64_t m_n = 0;
    std::uint64_t m_K = 1;
    DWORD m_group = 0;
    std::uint64_t m_first = 0;
    std::vector<fast_stl::fast_vector<double>> m_results;
};

namespace {
// Results the spare jobs may keep between runs; more is given back.
constexpr std::size_t kMaxSpareResultBytes = std::size_t(16) << 20;
} // namespace

CSonographColumns::CSonographColumns(const AnalysisTiming& timing) : m_timing(timing) {}

// Defined here because destroying the spare jobs needs the complete job class, which only this
// file has.
CSonographColumns::~CSonographColumns() = default;

// One pool shared by all sonographs without a pool of their own. The lock keeps two first callers
// from each creating one.
GenericUtility::CWorkerThreadPool& SonographWorkerPool()
{
    static platform::CriticalSection section;
    static std::unique_ptr<GenericUtility::CWorkerThreadPool> pool;
    GenericUtility::CCriticalSectionLock lock(section);
    if (!pool) {
        pool = std::make_unique<GenericUtility::CWorkerThreadPool>();
        pool->Create(-1);
    }
    return *pool;
}

// Stored data shown in full fills the display width; a live or time-limited sonograph has a fixed
// number of ring columns instead.
std::uint64_t CSonographColumns::Columns(const SonographSource& source) const
{
    return source.timeLimited || !source.storedData ? source.ringColumns : source.width;
}

// Column i starts at sample i * K * interval and averages up to K frames, fewer at the end of the
// data. With an interval and an overlap of 100, K 3 and n 900, column 2 starts at 600. Its three
// frames would need samples up to 1000, so (900 - 600 - 100) / 100 = 2 frames are used. It changes
// no member, which lets several workers run it at once.
void CSonographColumns::ComputeColumn(const DSP::CPCMAnalyzer& analyzer, std::uint64_t n, std::uint64_t i,
                                      std::uint64_t K, fast_stl::fast_vector<double>& column,
                                      fast_stl::fast_vector<double>& work) const
{
    const AnalysisTiming& t = m_timing;
    // Room for the whole transform up front, so that padding a block needs no larger buffer.
    column.reserve(t.fftLength);
    work.reserve(t.fftLength);
    const double m = static_cast<double>(i) * static_cast<double>(K) * t.intervalSamples;
    const double dn = static_cast<double>(n);
    std::uint64_t frames = K;
    if (std::round(m + K * t.intervalSamples + t.blockOverlapSamples) > dn) {
        const double fit = std::floor(std::max(1.0, (dn - m - t.blockOverlapSamples) / t.intervalSamples));
        frames = std::min(K, static_cast<std::uint64_t>(fit));
    }
    const DSP::AnalysisOptions& options = *analyzer.options;
    std::uint64_t j = 0;
    for (; j < frames; ++j) {
        // Each start is rounded from the exact position, so errors do not add up: at an interval
        // of 110.25 samples, frame 4 starts at 441.
        const auto w = static_cast<std::uint64_t>(std::round(m + j * t.intervalSamples));
        fast_stl::fast_vector<double>& target = j == 0 ? column : work;
        analyzer.GetData(target, w, std::min(w + t.blockSamples, n));
        DSP::AmplitudeSpectrum(options, target);
        if (j == 0)
            continue;
        // A block cut short by the data end can give a spectrum of another length, whose bins do
        // not match. Leaving here with j not yet raised keeps that frame out of the average.
        if (work.size() != column.size())
            break;
        for (std::size_t k = 0; k < column.size(); ++k)
            column[k] += work[k];
    }
    // j is the number of spectra summed in column; a single one needs no scaling.
    if (j > 1) {
        const double scale = 1.0 / static_cast<double>(j);
        for (double& v : column)
            v *= scale;
    }
}

void CSonographColumns::DivideAndProcessSonographData(DSP::CPCMAnalyzer& analyzer, bool swap,
                                                      const SonographSource& source,
                                                      DivideAndProcessSonographDataListener& listener)
{
    const std::uint64_t n = analyzer.FrameCount();
    const SonographDivision d = GetSonographDivision(m_timing, n, Columns(source));
    // Data of a single frame is transformed whole as one column. This is the only path that uses
    // swap; the others read blocks through the analyser.
    if (d.frames == 1) {
        fast_stl::fast_vector<double> column;
        TakeDecodedData(column, analyzer, swap, true);
        DSP::AmplitudeSpectrum(*analyzer.options, column);
        listener.OnColumn(column);
        return;
    }
    std::uint64_t first = 0, end = d.frames, K = 1;
    if (!source.storedData || source.timeLimited) {
        // One frame per column, and only the newest ones fit: 1000 frames on 300 columns start at
        // frame 700.
        first = d.frames > d.columns ? d.frames - d.columns : 0;
    } else if (d.frames > d.columns) {
        // Stored data is condensed instead: 1000 frames on 300 columns give K = 4 and 250 columns,
        // so the display may not be filled completely.
        K = d.framesPerColumn;
        end = (d.frames + K - 1) / K;
    }
    DivideAndProcessSonographDataSub(analyzer, end, first, K, listener);
}

void CSonographColumns::DivideAndProcessSonographDataSub(const DSP::CPCMAnalyzer& analyzer, std::uint64_t endColumn,
                                                         std::uint64_t firstColumn, std::uint64_t K,
                                                         DivideAndProcessSonographDataListener& listener)
{
    const bool several = GenericUtility::GetProcessorInfo().maskBits != 1;
    // The threaded version answers false only before it has delivered a column, so the fallback
    // can start again at firstColumn without duplicates. The range must not be empty there, since
    // its length is an unsigned difference.
    if (m_multiThread && several && endColumn > firstColumn &&
        DivideAndProcessSonographDataSub_MultiThread(analyzer, endColumn, firstColumn, K, listener))
        return;
    DivideAndProcessSonographDataSub_SingleThread(analyzer, endColumn, firstColumn, K, listener);
}

void CSonographColumns::DivideAndProcessSonographDataSub_SingleThread(const DSP::CPCMAnalyzer& analyzer,
                                                                      std::uint64_t endColumn,
                                                                      std::uint64_t firstColumn, std::uint64_t K,
                                                                      DivideAndProcessSonographDataListener& listener)
{
    const std::uint64_t n = analyzer.FrameCount();
    fast_stl::fast_vector<double> column, work;
    // The same buffers serve every column, so the listener has to copy what it wants to keep.
    for (std::uint64_t i = firstColumn; i < endColumn; ++i) {
        ComputeColumn(analyzer, n, i, K, column, work);
        listener.OnColumn(column);
    }
}

bool CSonographColumns::DivideAndProcessSonographDataSub_MultiThread(const DSP::CPCMAnalyzer& analyzer,
                                                                     std::uint64_t endColumn, std::uint64_t firstColumn,
                                                                     std::uint64_t K,
                                                                     DivideAndProcessSonographDataListener& listener)
{
    GenericUtility::CWorkerThreadPool& pool = m_pool ? *m_pool : SonographWorkerPool();
    // A column costs K transforms, so the points per column are K times the transform length.
    const std::uint64_t perJob =
        SonographColumnsPerJob(endColumn - firstColumn, K * m_timing.fftLength, pool.GetWorkerCount());
    if (perJob == 0)
        return false;
    // Grouping by thread keeps the jobs of different callers apart in a shared pool.
    const DWORD group = platform::GetCurrentThreadId();
    if (!pool.WaitGroup(group))
        return false;
    const std::uint64_t n = analyzer.FrameCount();
    // A window of jobs in flight, each handed the next run of columns once
    // its results are taken: the pool's queue keeps submission (column) order.
    const std::uint64_t window = 4 * std::max<std::size_t>(1, pool.GetWorkerCount());
    std::deque<std::unique_ptr<CProcessSonographJob>> jobs;
    std::uint64_t next = firstColumn;
    auto spareOrNew = [&] {
        std::unique_ptr<CProcessSonographJob> job;
        if (m_spareJobs.empty()) {
            job = std::make_unique<CProcessSonographJob>(*this);
        } else {
            job = std::move(m_spareJobs.back());
            m_spareJobs.pop_back();
        }
        job->Prepare(analyzer, n, K, group);
        return job;
    };
    auto submit = [&](std::unique_ptr<CProcessSonographJob> job) {
        // The last run may be shorter: 100 columns at 8 per job end with a run of 4.
        const std::uint64_t count = std::min(perJob, endColumn - next);
        job->SetColumns(next, count);
        next += count;
        // The list owns the job and the pool gets a bare pointer, so the job is stored before it
        // is queued.
        jobs.push_back(std::move(job));
        pool.AddJob(jobs.back().get());
    };
    while (next < endColumn && jobs.size() < window)
        submit(spareOrNew());
    while (!jobs.empty()) {
        // Rather than sleep until the first job is done, compute the ones no
        // worker has started yet: never slower than one thread, even when
        // the workers have to wait for a processor.
        try {
            while (pool.RunPendingJobOfGroup(group)) {
            }
        } catch (...) {
            pool.WaitAndDiscardGroup(group); // the workers' jobs use this call's data
            throw;
        }
        GenericUtility::CWorkerThread::IJob* done = nullptr;
        // Only the front job is accepted, because its columns are the next ones the listener
        // expects.
        if (!pool.TakeFinishedJob(group, done) || done != jobs.front().get())
            break;
        std::unique_ptr<CProcessSonographJob> job = std::move(jobs.front());
        jobs.pop_front();
        for (fast_stl::fast_vector<double>& column : job->Results())
            listener.OnColumn(column);
        // The job goes back with new columns only; its analyser, frame count, K and group still
        // hold for this call.
        if (next < endColumn)
            submit(std::move(job));
        else
            m_spareJobs.push_back(std::move(job));
    }
    // Jobs still listed may be running: they must finish before they go.
    if (!jobs.empty())
        pool.WaitAndDiscardGroup(group);
    // Past the limit all spare jobs are dropped, not just the excess, and the next run creates new
    // ones.
    std::size_t spareBytes = 0;
    for (const auto& job : m_spareJobs)
        spareBytes += job->ResultBytes();
    if (spareBytes > kMaxSpareResultBytes)
        m_spareJobs.clear();
    return true;
}

// Answers 0 when threads are not worth it, which means no workers or less than two jobs' worth of
// points. Otherwise it takes the smaller of two run lengths: enough columns to reach the job cost,
// rounded up, or few enough that each worker gets several jobs and the load evens out.
std::uint64_t SonographColumnsPerJob(std::uint64_t columns, std::uint64_t pointsPerColumn, std::size_t workers)
{
    // At least 1, as it is the divisor below.
    const std::uint64_t points = std::max<std::uint64_t>(1, pointsPerColumn);
    if (workers == 0 || columns * points < 2 * kSonographPointsPerJob)
        return 0;
    const std::uint64_t byCost = (kSonographPointsPerJob + points - 1) / points;
    const std::uint64_t bySpread = std::max<std::uint64_t>(1, columns / (kSonographJobsPerWorker * workers));
    return std::min(byCost, bySpread);
}

} // namespace Dialog::Analysis
