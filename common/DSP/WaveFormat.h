// The wave format record and the elementary sample operations.
//
// Sound travels as PCM bytes in the layout of a WAVEFORMATEX and as doubles in
// [-1, 1]. Supported formats: integer PCM (tag 1) of 8 bits (unsigned, 128 =
// silence) or 16 bits (signed little-endian), IEEE float (tag 3) of 32 or 64
// bits, 1 or 2 channels, stereo frames interleaved left then right.
//
// Conversions of one sample:
//   8 bits   (b - 128) / 128        clamp(round(x * 128), -128, 127) + 128
//   16 bits  s / 32768              clamp(round(x * 32768), -32768, 32767)
//   32 bits  widened                narrowed (round to nearest)
//   64 bits  as is                  as is
// round() is half away from zero. Float samples are never scaled or clipped.
//
// All functions are stateless and may be called from any thread on data the
// caller owns. The sample functions trust their format: check formats that
// come from outside with IsSupportedExternalWaveFormat first. Sizes are in
// bytes; a trailing part of a frame is never decoded.
#pragma once

#include "common/fast_stl/fast_vector.h"
#include "platform/core/WinTypes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace DSP {

// How a stereo frame becomes one double (the "stereo operation"). Any value
// other than Left, Right and HalfDifference acts as Mean. Mono data ignores it.
namespace ChannelMode {
constexpr int Left = 0;
constexpr int Right = 1;
constexpr int Mean = 2;           // (L + R) / 2
constexpr int HalfDifference = 3; // (L - R) / 2
} // namespace ChannelMode

// A record with all 18 bytes set: tag 3 for 32 or 64 bits, else 1;
// nBlockAlign = bits * channels / 8; cbSize 0. Does not validate.
WAVEFORMATEX MakeWaveFormat(unsigned channels, DWORD samplesPerSec, unsigned bitsPerSample);

// True for the formats above with a consistent nBlockAlign and
// nAvgBytesPerSec. cbSize and the sample rate's value are not examined, so a
// format the program builds itself before its rate is known still passes.
bool IsSupportedWaveFormat(const WAVEFORMATEX& format);

// IsSupportedWaveFormat plus a sample rate other than 0. Use it wherever a
// format comes from outside the process (WAV files, shared memory, other
// programs): a rate of 0 would later divide by zero.
bool IsSupportedExternalWaveFormat(const WAVEFORMATEX& format);

// Tags 1 and 3: the first 16 bytes are equal (cbSize ignored). Other tags:
// cbSize and the cbSize extra bytes that follow each record must match too.
bool IsSameWaveFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b);

// ceil(nSamplesPerSec * seconds) frames, times nBlockAlign. Negative or NaN
// seconds give 0.
std::uint64_t SecondsToBytes(const WAVEFORMATEX& format, double seconds);

// Time step between successive analysis blocks of blockSamples frames:
//   blockMs = blockSamples / rate * 1000 - 1e-8 (a whole number of ms counts
//             as the one below it);
//   stepMs  = trunc((1 - overlap) * blockMs), clamped to [1, 1000];
//   blockMs = max(blockMs, stepMs);
//   overlap = 1 - stepMs / blockMs (the effective overlap written back).
void ComputeColumnStep(const WAVEFORMATEX& format, std::uint32_t blockSamples, double& overlap, std::uint32_t& stepMs,
                       double& blockMs);

// Smallest power of two >= n; 0 for 0. Blocks destined for an FFT are
// reserved to this so that zero padding does not reallocate.
std::uint64_t CeilPowerOfTwo(std::uint64_t n);

// Decodes min(whole frames in size, maxFrames) frames into one double each by
// the channel mode; returns the count. Widths other than 8, 32 and 64 bits
// are read as 16-bit samples.
std::size_t DecodePCM(const WAVEFORMATEX& format, const void* bytes, std::size_t size, double* output,
                      std::size_t maxFrames, int channelMode);

// Like DecodePCM with the channels kept apart. Mono data fills left only and
// leaves right untouched (right may then be null).
std::size_t DecodePCMChannels(const WAVEFORMATEX& format, const void* bytes, std::size_t size, double* left,
                              double* right, std::size_t maxFrames);

// Decodes two byte segments, one after the other, into values: cleared,
// reserved to CeilPowerOfTwo(frames), sized to the frames of both segments.
void DecodeTwoSegments(const WAVEFORMATEX& format, const void* bytes1, std::size_t size1, const void* bytes2,
                       std::size_t size2, fast_stl::fast_vector<double>& values, int channelMode);

// Smallest and largest decoded value over the frames. False, outputs
// untouched, when there is no whole frame.
bool GetPCMMinMax(const WAVEFORMATEX& format, const void* bytes, std::size_t size, double& minimum, double& maximum,
                  int channelMode);

// Largest absolute decoded value per channel; both start at 0 and mono leaves
// right at 0. The 8-bit byte 0 and the 16-bit sample -32768 give 1.0.
void GetPeakLevels(const WAVEFORMATEX& format, const void* bytes, std::size_t size, double& left, double& right);

// Byte offset of the first frame whose decoded value (by the channel mode)
// has an absolute value >= threshold; else the offset where the scan stopped
// (size rounded down to whole frames).
std::size_t FindLevel(const WAVEFORMATEX& format, const void* bytes, std::size_t size, int channelMode,
                      double threshold);

// Minimum and maximum of count >= 1 values; the first seeds both.
void GetMinMax(const double* values, std::size_t count, double& minimum, double& maximum);

// One sample to PCM by the rule above. NaN becomes silence. Inline: the
// writers of long sounds call them once per sample.
inline std::uint8_t EncodeSample8(double x)
{
    double y = x * 128.0;
    if (std::isnan(y)) {
        return 128;
    }
    y = std::min(std::max(y, -128.0), 127.0);
    return static_cast<std::uint8_t>(static_cast<int>(y + std::copysign(0.5, y)) + 128);
}

inline std::int16_t EncodeSample16(double x)
{
    double y = x * 32768.0;
    if (std::isnan(y)) {
        return 0;
    }
    y = std::min(std::max(y, -32768.0), 32767.0);
    return static_cast<std::int16_t>(static_cast<int>(y + std::copysign(0.5, y)));
}

// Encodes count interleaved samples (frames * channels) into out by the
// format's sample width; returns the bytes written (0 for a width other than
// 8, 16, 32 or 64 bits, nothing written then).
std::size_t EncodePCM(const WAVEFORMATEX& format, const double* samples, std::size_t count, void* out);

// Encodes frames frames from one array per channel (format.nChannels arrays)
// into interleaved PCM; returns the bytes written (frames * nBlockAlign), 0
// for an unsupported width.
std::size_t EncodePCMChannels(const WAVEFORMATEX& format, const double* const* channels, std::size_t frames, void* out);

} // namespace DSP
