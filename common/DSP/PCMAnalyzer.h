#pragma once
// A view over the PCM bytes of one sound lying in up to three stretches,
// presented as one sequence of frames: decoded doubles (one per frame, by the
// options' channel mode) and minimum/maximum over any frame range, read from
// the bytes or from a cache of the whole sound decoded once.

#include <cstddef>
#include <cstdint>

#include "common/DSP/AnalysisOptions.h"
#include "common/fast_stl/fast_vector.h"
#include "platform/core/WinTypes.h"

namespace DSP {

// Decodes the whole frames of one segment into vector (cleared, reserved to
// the next power of two of the frame count).
void DecodeOneSegment(const AnalysisOptions& options, const WAVEFORMATEX& format, const void* bytes, std::size_t size,
                      fast_stl::fast_vector<double>& vector);

// Three segments one after the other into vector, reserved likewise.
void DecodeThreeSegments(const AnalysisOptions& options, const WAVEFORMATEX& format, const void* bytes1,
                         std::size_t size1, const void* bytes2, std::size_t size2, const void* bytes3,
                         std::size_t size3, fast_stl::fast_vector<double>& vector);

// Extremes over two segments; false when the first has no frame. When only
// the second is empty the first one's extremes are the result.
bool GetTwoSegmentMinMax(const AnalysisOptions& options, const WAVEFORMATEX& format, const void* bytes1,
                         std::size_t size1, const void* bytes2, std::size_t size2, double& minimum, double& maximum);

// A plain record filled by its owner. Segment 2 continues segment 1 and
// segment 3 continues segment 2; segment 3 counts only when segment 2 is not
// empty. The segments are read, never written, and must outlive the record.
// GetData and GetMinMax only read, so several threads may call them at once;
// Cache (and moving the cache out) must not overlap any other call.
struct CPCMAnalyzer {
    const AnalysisOptions* options = nullptr;
    const WAVEFORMATEX* format = nullptr;
    const BYTE* data1 = nullptr;
    std::uint64_t size1 = 0;
    const BYTE* data2 = nullptr;
    std::uint64_t size2 = 0; // 0: not used
    const BYTE* data3 = nullptr;
    std::uint64_t size3 = 0; // 0: not used
    bool cached = false;
    fast_stl::fast_vector<double> cache; // one value per frame once cached

    // Decodes the whole sound into the cache once.
    void Cache();

    // The decoded frames [first, end) into vector, its capacity reserved to
    // the next power of two of the count. The range is clamped to the frames
    // there are.
    void GetData(fast_stl::fast_vector<double>& vector, std::uint64_t first, std::uint64_t end) const;

    // Extremes of the decoded frames [first, end); false, outputs untouched,
    // for an empty range.
    bool GetMinMax(double& minimum, double& maximum, std::uint64_t first, std::uint64_t end) const;

    // Frames of the used segments together.
    std::uint64_t FrameCount() const;
};

} // namespace DSP
