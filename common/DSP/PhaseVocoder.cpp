/*
 * Shifts the pitch of a sample block by overlapping Fourier frames, with all working arrays carved
 * from one allocation. Process picks the frame size and overlap, then drives ProcessStream in
 * passes arranged so that its delay of N samples disappears from the result. ProcessStream
 * collects samples in an input FIFO and runs one frame for each hop: analysis through AnalyseBin,
 * moving bins, synthesis, overlap-add. FIFOs, phases, accumulator and m_rover carry over between
 * calls, so ResetStream must come before an unrelated stream or a change of frame size or
 * oversampling.
 */
#include "common/DSP/PhaseVocoder.h"

#include "common/DSP/FFT.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace DSP {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// Doubles p while it is at most half of v, so p cannot overflow; 1000 gives 512, and 0 gives 1.
std::uint64_t FloorPowerOfTwo(std::uint64_t v)
{
    std::uint64_t p = 1;
    while (p <= v / 2)
        p *= 2;
    return p;
}
} // namespace

CPhaseVocoder::CPhaseVocoder(std::uint64_t frameSize) : m_capacity(frameSize < 5 ? 8 : frameSize)
{
    if (m_capacity > kMaxFrameSize)
        throw std::bad_alloc();
    const std::size_t c = m_capacity, h = c / 2 + 1;
    // Four arrays of c and two of 2 * c make 8 * c; the six per-bin arrays of h = c / 2 + 1
    // include the bin at half the sample rate. This sum must match the take calls below.
    m_buffer.resize(8 * c + 6 * h);
    double* p = m_buffer.data();
    auto take = [&p](std::size_t n) {
        double* q = p;
        p += n;
        return q;
    };
    // The order matters: ResetStream clears the leading 4 * c + 2 * h values in one fill, so an
    // array that carries stream state belongs before m_scratch.
    m_inFifo = take(c);
    m_outFifo = take(c);
    m_lastPhase = take(h);
    m_sumPhase = take(h);
    m_accum = take(2 * c);
    m_scratch = take(2 * c);
    m_window = take(c);
    m_work = take(c);
    m_anaMag = take(h);
    m_anaFreq = take(h);
    m_synMag = take(h);
    m_synFreq = take(h);
    ResetStream();
}

void CPhaseVocoder::ResetStream()
{
    // The first five arrays lie together: FIFOs, phases and accumulator.
    const std::size_t c = m_capacity, h = c / 2 + 1;
    std::fill(m_buffer.data(), m_buffer.data() + (4 * c + 2 * h), 0.0);
    // Zero marks the read position as unset; ProcessStream replaces it with the latency of the
    // frame size in use. The window table is not stream state and survives.
    m_rover = 0;
}

// Turns the phase advance since the previous frame into a frequency. What remains after
// subtracting the advance expected of bin k is wrapped to within half a turn and read as an offset
// from the bin centre. lastPhase[k] is updated here, so each bin must be analysed at most once per
// frame.
void CPhaseVocoder::AnalyseBin(std::size_t k, double re, double im, double* lastPhase, double expected,
                               double osampPerTwoPi, double freqPerBin, double& magnitude, double& frequency)
{
    magnitude = std::sqrt(re * re + im * im) * 2.0;
    const double phase = std::atan2(im, re);
    const double d = (phase - lastPhase[k]) - static_cast<double>(k) * expected;
    lastPhase[k] = phase;
    // Whole half-turns, made even away from zero; a value a 32-bit integer
    // cannot hold (only from non-finite input) counts as none.
    const double turns = std::trunc(0.3183098861837907 * d);
    // For d = 4, d / pi truncates to 1 and is evened to 2, leaving 4 - 2 * pi, about -2.28. For
    // negative q, q & 1 is still 1 when odd, so -3 becomes -4.
    std::int32_t q = std::fabs(turns) < 2147483647.0 ? static_cast<std::int32_t>(turns) : 0;
    if (q >= 0)
        q += q & 1;
    else
        q -= q & 1;
    frequency = ((d - q * kPi) * osampPerTwoPi + static_cast<double>(k)) * freqPerBin;
}

void CPhaseVocoder::Process(std::size_t count, double* data, double rate, double pitch, std::uint64_t frameSize,
                            std::uint64_t osamp, IProgress* progress)
{
    if (pitch == 1.0 || pitch <= 0.0)
        return;
    std::uint64_t N = std::max<std::uint64_t>(std::min(FloorPowerOfTwo(frameSize), m_capacity), 4);
    // Oversampling above the frame size would make the hop 0 and the frame
    // loop run past its buffers.
    osamp = std::clamp<std::uint64_t>(osamp, 4, N);
    if (count >= N) {
        // The output lags the input by N samples. This pass feeds the first N in place, and what
        // it writes is overwritten by the next pass, which writes each result N places before the
        // sample it reads. The last pass pushes N zeros to flush the tail. Progress is left out
        // here, so that the other two passes account for about count samples.
        ProcessStream(N, data, data, rate, pitch, N, osamp, nullptr);
        ProcessStream(count - N, data + N, data, rate, pitch, N, osamp, progress);
        std::fill(data + count - N, data + count, 0.0);
        ProcessStream(N, data + count - N, data + count - N, rate, pitch, N, osamp, progress);
    } else {
        // A block shorter than a frame is padded with N zeros in m_scratch; count + N stays below
        // 2 * N, which fits its 2 * c values. The first N outputs are the delay and are skipped.
        std::copy_n(data, count, m_scratch);
        std::fill(m_scratch + count, m_scratch + count + N, 0.0);
        ProcessStream(count + N, m_scratch, m_scratch, rate, pitch, N, osamp, nullptr);
        std::copy_n(m_scratch + N, count, data);
        if (progress)
            progress->Step(count);
    }
}

void CPhaseVocoder::ProcessStream(std::size_t count, const double* in, double* out, double rate, double pitch,
                                  std::uint64_t N, std::uint64_t osamp, IProgress* progress)
{
    const std::uint64_t step = N / osamp;
    const std::uint64_t latency = N - step;
    const std::size_t n = N / 2;
    const double dN = static_cast<double>(N);
    const double freqPerBin = (1.0 / dN) * rate;
    const double expected = (static_cast<double>(step) * kTwoPi) * (1.0 / dN);
    const double A = kTwoPi / static_cast<double>(osamp);
    const double osampPerTwoPi = 1.0 / A;
    const double outScale = 2.0 / (static_cast<double>(osamp) * static_cast<double>(n));
    const double inversePitch = 1.0 / pitch;
    // Highest analysis bin needed and highest output bin reached. With n = 512, pitch 2 reads only
    // up to bin 256, and pitch 0.5 fills only up to bin 256.
    const std::size_t t = pitch <= 1.0 ? n : static_cast<std::size_t>(std::ceil(static_cast<double>(n) * inversePitch));
    const std::size_t u0 = pitch >= 1.0 ? n : static_cast<std::size_t>(std::ceil(static_cast<double>(n) * pitch));

    if (m_rover == 0)
        m_rover = latency;
    // The symmetric raised-cosine window is rebuilt only when the frame size changes.
    if (N != m_windowSize) {
        for (std::size_t i = 0; i < n; ++i)
            m_window[i] = m_window[N - 1 - i] = 0.5 - std::cos(static_cast<double>(i) * (kTwoPi / dN)) * 0.5;
        m_windowSize = N;
    }

    for (std::size_t i = 0; i < count; ++i) {
        const double x = in[i];
        m_inFifo[m_rover] = x;
        // m_rover runs from latency to N - 1, so this index runs over the step outputs of the
        // previous frame. The input is read first, which lets in and out be the same array.
        out[i] = m_outFifo[m_rover - latency];
        if (++m_rover < N)
            continue;
        m_rover = latency;

        for (std::size_t k = 0; k < N; ++k)
            m_work[k] = m_inFifo[k] * m_window[k];
        ForwardRealFFT(m_work, N);

        const std::size_t last = std::min(t, n - 1);
        for (std::size_t k = 0; k <= last; ++k) {
            const double re = m_work[2 * k];
            // The transform is packed: m_work[0] is bin 0, m_work[1] is bin n, and pairs follow.
            // Bin 0 therefore has no imaginary part to read. The sign flip is undone when the
            // synthesis pairs are written.
            const double im = k == 0 ? 0.0 : -m_work[2 * k + 1];
            AnalyseBin(k, re, im, m_lastPhase, expected, osampPerTwoPi, freqPerBin, m_anaMag[k], m_anaFreq[k]);
        }
        if (t >= n)
            AnalyseBin(n, m_work[1], 0.0, m_lastPhase, expected, osampPerTwoPi, freqPerBin, m_anaMag[n], m_anaFreq[n]);

        std::size_t u = u0; // the last output bin mapped
        const std::size_t jEnd = std::min(u0, n);
        for (std::size_t j = 0; j <= jEnd; ++j) {
            const double xj = static_cast<double>(j) * inversePitch;
            const double flo = std::floor(xj), fhi = std::ceil(xj);
            const auto lo = static_cast<std::size_t>(flo), hi = static_cast<std::size_t>(fhi);
            // Rounding u0 up can point past the spectrum: with n = 512 and pitch 0.3, u0 is 154,
            // which maps to 513.3, so the last bin becomes 153.
            if (lo > n) {
                u = j - 1; // j > 0: bin 0 always maps to bin 0
                break;
            }
            double mag, freq;
            if (lo == hi || hi > n) {
                mag = m_anaMag[lo];
                freq = m_anaFreq[lo];
            } else {
                // Interpolates on the line through the two neighbouring bins: at pitch 2, output
                // bin 3 reads position 1.5, the mean of bins 1 and 2.
                const double r = 1.0 / (fhi - flo);
                const double sm = (m_anaMag[hi] - m_anaMag[lo]) * r;
                const double sf = (m_anaFreq[hi] - m_anaFreq[lo]) * r;
                mag = sm * xj + (m_anaMag[lo] - sm * flo);
                freq = sf * xj + (m_anaFreq[lo] - sf * flo);
            }
            m_synMag[j] = mag;
            m_synFreq[j] = freq * pitch;
        }

        const double invFpb = 1.0 / freqPerBin;
        // Reverses the analysis: the distance from the bin centre becomes a phase advance for one
        // hop, and the running sum keeps successive frames continuous.
        m_sumPhase[0] += (invFpb * m_synFreq[0]) * A + expected * 0.0;
        m_work[0] = std::cos(m_sumPhase[0]) * m_synMag[0];
        if (u >= n) {
            m_sumPhase[n] += (invFpb * m_synFreq[n] - static_cast<double>(n)) * A + static_cast<double>(n) * expected;
            m_work[1] = std::cos(m_sumPhase[n]) * m_synMag[n];
        } else {
            m_work[1] = 0.0;
        }
        const std::size_t kEnd = std::min(u, n - 1);
        for (std::size_t k = 1; k <= kEnd; ++k) {
            const double dk = static_cast<double>(k);
            m_sumPhase[k] += (invFpb * m_synFreq[k] - dk) * A + dk * expected;
            m_work[2 * k] = std::cos(m_sumPhase[k]) * m_synMag[k];
            m_work[2 * k + 1] = -(std::sin(m_sumPhase[k]) * m_synMag[k]);
        }
        // Bins above the last mapped one still hold analysis data in m_work and must be cleared
        // before the inverse transform.
        for (std::size_t k = kEnd + 1; k < n; ++k)
            m_work[2 * k] = m_work[2 * k + 1] = 0.0;

        InverseRealFFT(m_work, N);
        for (std::size_t k = 0; k < N; ++k)
            m_accum[k] += (outScale * m_window[k]) * m_work[k];

        std::copy_n(m_accum, step, m_outFifo);
        // Reads N values starting at step, hence the 2 * c size. Frames add only below N, so the
        // values above it stay zero and the vacated end is refilled with zeros.
        std::memmove(m_accum, m_accum + step, N * sizeof(double));
        std::memmove(m_inFifo, m_inFifo + step, latency * sizeof(double));
        if (progress)
            progress->Step(step);
    }
}

} // namespace DSP
