#pragma once
// The sonograph's columns: data divided into analysis frames, each column
// the amplitude spectrum of one frame or the average of K frames, computed
// on the calling thread or on the process-wide worker pool and handed to a
// listener in column order either way, with the same values.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Tonvista/Analysis/AnalysisTiming.h"
#include "common/DSP/PCMAnalyzer.h"
#include "common/GenericUtility/WorkerThreadPool.h"
#include "common/fast_stl/fast_vector.h"

namespace Dialog::Analysis {

class DivideAndProcessSonographDataListener {
public:
    virtual ~DivideAndProcessSonographDataListener() = default;
    // Runs on the dividing thread, in column order. The column may be
    // reused after the call.
    virtual void OnColumn(fast_stl::fast_vector<double>& column) = 0;
};

// What decides the number of columns.
struct SonographSource {
    bool storedData = false;       // a recording or file (else the live view)
    bool timeLimited = false;      // only the data around the cursor is analysed
    std::uint64_t ringColumns = 0; // columns the display's ring shows
    std::uint64_t width = 0;       // Sonograph Width: columns of stored data
};

// The pool columns are computed on: made and started on first use with one
// worker fewer than the processors (at least one); lives until exit.
GenericUtility::CWorkerThreadPool& SonographWorkerPool();

// Pool jobs take runs of columns so that each carries this many transform
// points at least (a fraction of a millisecond): waking a worker and the
// waiting caller costs tens of microseconds, more than a 2048-point column.
constexpr std::uint64_t kSonographPointsPerJob = std::uint64_t(1) << 16;
// ... yet no fewer jobs than this per worker, so that they end together.
constexpr std::uint64_t kSonographJobsPerWorker = 4;

// Columns per pool job for columns of pointsPerColumn transform points each
// (K frames times the transform length); 0 when the whole work is less than
// two jobs' worth, or there are no workers: the calling thread computes it.
std::uint64_t SonographColumnsPerJob(std::uint64_t columns, std::uint64_t pointsPerColumn, std::size_t workers);

class CProcessSonographJob;

// One thread at a time may divide: the pool's jobs are kept for the next run.
class CSonographColumns {
public:
    explicit CSonographColumns(const AnalysisTiming& timing);
    ~CSonographColumns();
    CSonographColumns(const CSonographColumns&) = delete;
    CSonographColumns& operator=(const CSonographColumns&) = delete;

    // System EnableMultiThread; a single processor always computes here.
    void SetMultiThread(bool enable) { m_multiThread = enable; }
    bool IsMultiThread() const { return m_multiThread; }
    // Another pool than the process-wide one (null: the process-wide one).
    void SetPool(GenericUtility::CWorkerThreadPool* pool) { m_pool = pool; }

    std::uint64_t Columns(const SonographSource& source) const;

    // Divides the analyser's frames and hands every column to the listener.
    // swap: the decoded samples may be taken from the analyser.
    void DivideAndProcessSonographData(DSP::CPCMAnalyzer& analyzer, bool swap, const SonographSource& source,
                                       DivideAndProcessSonographDataListener& listener);

    // Columns [firstColumn, endColumn) of K frames each.
    void DivideAndProcessSonographDataSub(const DSP::CPCMAnalyzer& analyzer, std::uint64_t endColumn,
                                          std::uint64_t firstColumn, std::uint64_t K,
                                          DivideAndProcessSonographDataListener& listener);
    void DivideAndProcessSonographDataSub_SingleThread(const DSP::CPCMAnalyzer& analyzer, std::uint64_t endColumn,
                                                       std::uint64_t firstColumn, std::uint64_t K,
                                                       DivideAndProcessSonographDataListener& listener);
    // False, nothing computed, when the pool has no workers or the work is
    // too small to share: the caller then computes on its own thread (rather
    // than waiting for jobs nobody runs, or paying more for the hand-over).
    bool DivideAndProcessSonographDataSub_MultiThread(const DSP::CPCMAnalyzer& analyzer, std::uint64_t endColumn,
                                                      std::uint64_t firstColumn, std::uint64_t K,
                                                      DivideAndProcessSonographDataListener& listener);

    // Column i of K frames into column. work: scratch, reserved here.
    void ComputeColumn(const DSP::CPCMAnalyzer& analyzer, std::uint64_t n, std::uint64_t i, std::uint64_t K,
                       fast_stl::fast_vector<double>& column, fast_stl::fast_vector<double>& work) const;

    const AnalysisTiming& Timing() const { return m_timing; }

private:
    const AnalysisTiming& m_timing;
    GenericUtility::CWorkerThreadPool* m_pool = nullptr;
    bool m_multiThread = true;
    // Jobs of earlier runs with their result vectors: a run of small columns
    // would otherwise spend more on fresh memory than on its transforms.
    std::vector<std::unique_ptr<CProcessSonographJob>> m_spareJobs;
};

} // namespace Dialog::Analysis
