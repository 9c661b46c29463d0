#pragma once
// The sonograph's columns: data divided into analysis frames, each column
// the amplitude spectrum of one frame or the average of K frames, computed
// on the calling thread or on the process-wide worker pool and handed to a
// listener in column order either way, with the same values.

#include <cstdint>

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

class CSonographColumns {
public:
    explicit CSonographColumns(const AnalysisTiming& timing) : m_timing(timing) {}

    // System EnableMultiThread; a single processor always computes here.
    void SetMultiThread(bool enable) { m_multiThread = enable; }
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
    // False, nothing computed, when the pool has no workers: the caller then
    // computes on its own thread instead of waiting for jobs nobody runs.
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
};

} // namespace Dialog::Analysis
