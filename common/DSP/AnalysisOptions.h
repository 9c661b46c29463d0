#pragma once

namespace DSP {

// The two analysis choices that travel together (settings keys
// StereoOperation and WindowFunction).
struct AnalysisOptions {
    int stereoOperation; // channel mode: 0 left, 1 right, 2 (L+R)/2, 3 (L-R)/2
    int windowFunction;  // 0 rectangular, 1 Hanning, 2 Hamming, 3 Blackman, 4 flat top
};

} // namespace DSP
