// Calling convention of the time-stretch library's five entry points. The
// library is loaded at run time; these types are what the binding casts the
// looked-up symbols to, and what the project's own library exports.
#pragma once

#include <cstdint>

namespace DSP {

// Fills frames values per channel (interleaved) of input and returns frames.
using DiracReadCallback = std::int32_t (*)(float* data, std::int32_t frames, void* userData);

using DiracCreateInterleavedFn = void* (*)(std::int32_t lambda, std::int32_t quality, std::int32_t channels,
                                           float sampleRate, DiracReadCallback read);
using DiracSetPropertyFn = std::int32_t (*)(std::int32_t property, double value, void* handle);
using DiracResetFn = void (*)(bool clear, void* handle);
// Writes up to frames output frames into data and returns how many it wrote.
using DiracProcessInterleavedFn = std::int32_t (*)(float* data, std::int32_t frames, void* userData, void* handle);
using DiracDestroyFn = void (*)(void* handle);

// Properties of DiracSetProperty.
inline constexpr std::int32_t kDiracPropertyPitchFactor = 100;
inline constexpr std::int32_t kDiracPropertyTimeFactor = 101;

// Ranges of the creation arguments.
inline constexpr std::int32_t kDiracLambdaFirst = 200, kDiracLambdaLast = 205;
inline constexpr std::int32_t kDiracQualityFirst = 300, kDiracQualityLast = 303;

} // namespace DSP
