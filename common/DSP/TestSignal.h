// The test-signal generator: sines and linear or exponential chirps.
#pragma once

#include "common/fast_stl/fast_vector.h"
#include "platform/core/WinTypes.h"

#include <cstdint>
#include <vector>

namespace DSP {

// One channel of `samples` samples at t = i / samplesPerSec:
//   (f0 = 0 or ratio = 0) and chirp = 0: 1.0 throughout;
//   ratio = 1: sin(2 pi f0 t + pi chirp t^2);
//   otherwise: sin(2 pi f0 ratio^t / ln(ratio) + pi chirp t^2).
// The format becomes MakeWaveFormat(1, samplesPerSec, bits). False, outputs
// untouched, for 0 samples, an unsupported format or rate 0, and for a
// negative ratio or ratio 0 with a chirp (no exponential sweep exists there).
bool GenerateSweep(double f0, double ratio, double chirp, std::uint64_t samples, std::uint32_t samplesPerSec,
                   unsigned bitsPerSample, WAVEFORMATEX& format, std::vector<fast_stl::fast_vector<double>>& channels);

} // namespace DSP
