/*
 * Keeps copies of the shown spectra and lets the first act as a peak hold. Set copies the curves
 * and picks the mode: m_peakSpeed gets one speed per bin for a falling peak and stays empty for a
 * plain one. UpdatePeakHold then merges each matching new spectrum into the first copy; the second
 * stays as taken.
 */
#include "Tonvista/Analysis/SpectrumSnapshots.h"

#include <cmath>

namespace Dialog::Analysis {

namespace {
void CopyOrClear(bool take, const fast_stl::fast_vector<double>* from, fast_stl::fast_vector<double>& to)
{
    to.clear();
    if (take && from && !from->empty())
        to.assign(from->begin(), from->end());
}
} // namespace

void CSpectrumSnapshots::Set(bool take, bool peakHold, bool decay, const fast_stl::fast_vector<double>* current,
                             const fast_stl::fast_vector<double>* current2, DWORD samplesPerSec, DWORD now)
{
    m_peakHold = peakHold;
    m_peakSpeed.clear();
    CopyOrClear(take, current, m_snapshot);
    if (!m_snapshot.empty() && peakHold && decay) {
        m_peakSpeed.resize(m_snapshot.size(), 0.0);
        m_peakTick = now;
    }
    CopyOrClear(take, current2, m_snapshot2);
    m_snapshotRate = m_snapshot.empty() && m_snapshot2.empty() ? 0 : samplesPerSec;
}

bool CSpectrumSnapshots::UpdatePeakHold(const fast_stl::fast_vector<double>& spectrum, DWORD samplesPerSec,
                                        FrequencyMode mode, const PeakDecay& decay, DWORD now)
{
    if (m_snapshot.empty() || !m_peakHold || mode == FrequencyMode::RealImaginary || samplesPerSec != m_snapshotRate ||
        spectrum.size() != m_snapshot.size())
        return false;
    const std::size_t bins = m_snapshot.size();
    if (m_peakSpeed.empty()) {
        for (std::size_t k = 0; k < bins; ++k)
            m_snapshot[k] = std::max(m_snapshot[k], spectrum[k]);
        return true;
    }
    // Unsigned subtraction keeps the interval right when the tick count wraps: from 0xFFFFFFF0 to
    // 0x10 gives 32 ms, so dt is 0.032.
    const double dt = static_cast<DWORD>(now - m_peakTick) * 0.001;
    m_peakTick = now;
    for (std::size_t k = 0; k < bins; ++k) {
        double& peak = m_snapshot[k];
        double& speed = m_peakSpeed[k];
        // A fresh peak has speed 0 and holds for one update; the speed gained there moves it from
        // the next on. Linear example: peak 1.0, speed 2, dt 0.1 falls to 0.98.
        const double fallen = decay.linearScale ? peak - speed * 0.1 * dt : peak * std::exp(-4.0 * speed * dt);
        if (fallen > spectrum[k]) {
            peak = fallen;
            speed += decay.acceleration * dt;
        } else {
            peak = spectrum[k];
            speed = 0;
        }
    }
    return true;
}

} // namespace Dialog::Analysis
