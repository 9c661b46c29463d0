#pragma once
// The fixed curves of the frequency graphs: a snapshot of the spectrum shown,
// optionally kept as a peak hold that rises with every new spectrum and,
// with decay, falls back at a speed that accelerates while it falls.

#include <cstdint>

#include "Tonvista/Analysis/FrequencyAnalysis.h"
#include "common/fast_stl/fast_vector.h"
#include "platform/core/WinTypes.h"

namespace Dialog::Analysis {

struct PeakDecay {
    bool linearScale = false; // FrequencyGraph ValueScale "Linear"
    double acceleration = 0;  // PeakLevelAcceleration
};

class CSpectrumSnapshots {
public:
    // take: copy the current curves (null or empty: none); else both are
    // removed. decay applies only with peakHold. now: the tick count in ms.
    void Set(bool take, bool peakHold, bool decay, const fast_stl::fast_vector<double>* current,
             const fast_stl::fast_vector<double>* current2, DWORD samplesPerSec, DWORD now);

    // Raises (or lets fall) the peak curve by a new spectrum. Runs only for a
    // peak hold of a non-phase mode at the snapshot's rate and length; true
    // when the curve changed.
    bool UpdatePeakHold(const fast_stl::fast_vector<double>& spectrum, DWORD samplesPerSec, FrequencyMode mode,
                        const PeakDecay& decay, DWORD now);

    const fast_stl::fast_vector<double>& Snapshot() const { return m_snapshot; }
    const fast_stl::fast_vector<double>& Snapshot2() const { return m_snapshot2; }
    DWORD SnapshotRate() const { return m_snapshotRate; }
    bool PeakHold() const { return m_peakHold; }
    // A peak hold that falls back.
    bool Decays() const { return !m_peakSpeed.empty(); }

private:
    fast_stl::fast_vector<double> m_snapshot;
    fast_stl::fast_vector<double> m_snapshot2;
    fast_stl::fast_vector<double> m_peakSpeed; // empty: plain peak hold
    DWORD m_snapshotRate = 0;
    DWORD m_peakTick = 0;
    bool m_peakHold = false;
};

} // namespace Dialog::Analysis
