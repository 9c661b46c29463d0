// Pitch shift of one stream by a short-time Fourier phase vocoder: windowed
// frames, phase-difference analysis into magnitude and true frequency per
// bin, bins moved by the pitch factor, resynthesis with accumulated phase
// and windowed overlap-add.
#pragma once

#include "common/DSP/IProgress.h"
#include "common/fast_stl/fast_vector.h"

#include <cstddef>
#include <cstdint>

namespace DSP {

class CPhaseVocoder {
public:
    // Largest frame capacity accepted; larger frame sizes are refused by the
    // constructor with std::bad_alloc.
    static constexpr std::uint64_t kMaxFrameSize = std::uint64_t{1} << 24;

    explicit CPhaseVocoder(std::uint64_t frameSize);
    ~CPhaseVocoder() = default;
    CPhaseVocoder(const CPhaseVocoder&) = delete;
    CPhaseVocoder& operator=(const CPhaseVocoder&) = delete;

    // Zeroes the stream state (FIFOs, phases, accumulator) for a new stream.
    void ResetStream();

    // One channel in place, its latency removed; pitch 1 or <= 0 does nothing.
    void Process(std::size_t count, double* data, double samplesPerSec, double pitch, std::uint64_t frameSize,
                 std::uint64_t oversampling, IProgress* progress);
    // Pushes count samples through the FIFOs (frameSize: a power of two not
    // above the capacity; 1 <= oversampling <= frameSize).
    void ProcessStream(std::size_t count, const double* in, double* out, double samplesPerSec, double pitch,
                       std::uint64_t frameSize, std::uint64_t oversampling, IProgress* progress);
    static void AnalyseBin(std::size_t k, double re, double im, double* lastPhase, double expected,
                           double osampPerTwoPi, double freqPerBin, double& magnitude, double& frequency);

    std::uint64_t Capacity() const { return m_capacity; }

private:
    std::uint64_t m_capacity;
    fast_stl::fast_vector<double> m_buffer;
    double *m_inFifo, *m_outFifo, *m_lastPhase, *m_sumPhase, *m_accum, *m_scratch, *m_window, *m_work;
    double *m_anaMag, *m_anaFreq, *m_synMag, *m_synFreq;
    std::uint64_t m_rover = 0;
    std::uint64_t m_windowSize = 0;
};

} // namespace DSP
