// A sound held in memory: a wave format record and one buffer of doubles per
// channel. Samples are nominally in [-1, 1]; values outside are kept until
// the sound is written or normalised. Items are values: copying copies all
// samples, Swap exchanges contents in constant time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/DSP/IProgress.h"
#include "common/fast_stl/fast_vector.h"
#include "platform/core/WinTypes.h"

namespace Utils {
class CSharedMemory;
}

namespace DSP {
class CFIRFilter;
class IIIRFilter;
class CFrequencyFilter;
} // namespace DSP

namespace WaveUtil {

class CWaveFileEx {
public:
    using Channel = fast_stl::fast_vector<double>;
    using ChannelList = std::vector<Channel>;

    // Read directly by the analyser: the format record and the channels, one
    // buffer per channel, all of one length. Invariant after every successful
    // operation: format.nChannels == channels.size() and the format passes
    // DSP::IsSupportedWaveFormat; an empty item has an all-zero format.
    WAVEFORMATEX format{};
    ChannelList channels;

    const WAVEFORMATEX& GetFormat() const { return format; }
    const ChannelList& GetChannels() const { return channels; }
    ChannelList& GetChannels() { return channels; }
    // Samples in the first channel; 0 without channels.
    std::uint64_t GetLength() const;

    // --- model ---
    void Clear();
    void Swap(CWaveFileEx& other) noexcept;
    // Peak normalisation: scales by 1 / peak when peak > 1, or with always
    // set when peak > 1e-16.
    void Normalize(bool always);
    // Clips every sample to [-1, 1]; NaN becomes -1.
    void Clip();
    void Scale(double factor);
    bool Add(const CWaveFileEx& other);
    bool Multiply(const CWaveFileEx& other);
    // Appends other's single channel (other may be *this).
    bool AppendChannel(const CWaveFileEx& other);
    // Keeps one channel; a negative index counts from the end.
    bool GetCh(std::int64_t index);
    bool Concatenate(const CWaveFileEx& other);
    void Truncate(std::uint64_t front, std::uint64_t back);
    // Changes the written sample width (8, 16 PCM; 32, 64 float).
    bool SetBitsPerSample(std::uint16_t bits);
    void Reverse();
    // Exchanges the first two channels; false for fewer than two.
    bool SwapChannels();
    // Sets the sample rate without touching the samples.
    bool SetSamplesPerSec(std::uint32_t samplesPerSec);

    // --- analyser helpers ---
    // Takes a copy of 1 or 2 equally long channels as 32-bit float.
    bool SetFloatChannels(const ChannelList& source, std::uint32_t samplesPerSec);
    // Interleaved PCM bytes in the item's format.
    bool ToPCMBytes(fast_stl::fast_vector<unsigned char>& bytes) const;

    // --- input and output ---
    bool Read(const std::string& path, DSP::IProgress* progress = nullptr);
    bool Write(const std::string& path, DSP::IProgress* progress = nullptr) const;
    // Creates the block called name (not yet existing) and writes the item.
    bool Serialize(Utils::CSharedMemory& block, const std::wstring& name, DSP::IProgress* progress = nullptr) const;
    // Reads an already opened block; sets its read event on success.
    bool Deserialize(Utils::CSharedMemory& block, DSP::IProgress* progress = nullptr);

    // --- resampling (cubic spline, unit spacing) ---
    bool ResampleByFactor(std::uint64_t factor, bool down, DSP::IProgress* progress = nullptr);
    bool ResampleByRatio(double ratio, DSP::IProgress* progress = nullptr);
    // New sample rate keeping the duration.
    bool Resample(std::uint64_t samplesPerSec);

    // --- generators (mono) ---
    // type: 0 sine, 1 triangle, 2 square, 3 sawtooth, 4 reverse sawtooth.
    bool GeneratePulse(int type, double frequency, double ratio, double chirp, std::uint64_t samples,
                       std::uint64_t samplesPerSec, std::uint64_t bitsPerSample, DSP::IProgress* progress = nullptr);
    bool GenerateImpulse(double width, double frequency, double ratio, double chirp, std::uint64_t samples,
                         std::uint64_t samplesPerSec, std::uint64_t bitsPerSample, DSP::IProgress* progress = nullptr);
    // Normal deviates of standard deviation sigma, redrawn while |x| > 1.
    // Seeded with the calendar time unless a seed is given.
    bool GenerateWhiteNoise(double sigma, std::uint64_t samples, std::uint64_t samplesPerSec,
                            std::uint64_t bitsPerSample, DSP::IProgress* progress = nullptr);
    bool GenerateWhiteNoise(double sigma, std::uint64_t samples, std::uint64_t samplesPerSec,
                            std::uint64_t bitsPerSample, DSP::IProgress* progress, std::uint32_t seed);

    // --- signal processing: correlation, filters, pitch and time ---
    // Each channel becomes its unbiased autocorrelation (32-bit float item).
    void AutoCorrelation(DSP::IProgress* progress = nullptr);
    // Cross-correlation of each channel pair: this item keeps the lags where
    // other is moved forward (0, 1, ...), other the lags -(n-1) ... 0. False
    // unless both have the same channels and rate.
    bool CrossCorrelation(CWaveFileEx& other, DSP::IProgress* progress = nullptr);
    // Centred (delay-free) FIR filtering of every channel, directly or by FFT.
    void ApplyFIRFilter(DSP::CFIRFilter& filter);
    void ApplyFIRFilterFFT(DSP::CFIRFilter& filter, DSP::IProgress* progress = nullptr);
    // Causal recursive filtering of every channel from a fresh state.
    void ApplyIIRFilter(DSP::IIIRFilter& filter, DSP::IProgress* progress = nullptr);
    // Zero-phase filtering of every channel by one transform each.
    void ApplyFrequencyFilter(DSP::CFrequencyFilter& filter, DSP::IProgress* progress = nullptr);
    // Phase-vocoder pitch change keeping length and timing, one pool job per
    // channel when there are two channels and two processors. False when the
    // frame size cannot be allocated.
    bool PitchShift(double pitch, std::uint64_t frameSize, std::uint64_t oversampling,
                    DSP::IProgress* progress = nullptr);
    // Time stretch by time and pitch change by pitch through the time-stretch
    // library beside the program; lambda 0...5, quality 0...3.
    bool Dirac(double time, double pitch, std::int64_t lambda, std::int64_t quality,
               DSP::IProgress* progress = nullptr);

    // Largest sigma for which the redraw loop still ends in reasonable time.
    static constexpr double MaxNoiseSigma = 100.0;
};

} // namespace WaveUtil
