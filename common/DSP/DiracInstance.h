// One use of the time-stretch library: an instance of it and the stream of
// one channel at a time, read and written in the channel's own storage.
#pragma once

#include "common/DSP/DiracLibrary.h"
#include "common/DSP/IProgress.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace DSP {

class CDiracInstance {
public:
    // Frames asked of the library per call.
    static constexpr std::int32_t kTransferFrames = 16384;

    // lambda and quality as the library takes them (200... and 300...).
    CDiracInstance(const CDiracLibrary& library, std::int32_t lambda, std::int32_t quality, float sampleRate);
    ~CDiracInstance();
    CDiracInstance(const CDiracInstance&) = delete;
    CDiracInstance& operator=(const CDiracInstance&) = delete;

    bool IsValid() const { return m_handle != nullptr; }

    // Stretches count samples at data into outLen samples written from data
    // on; the storage must hold max(count, outLen) samples. Returns the number
    // written, which falls short of outLen when the library stops producing.
    std::uint64_t ProcessChannel(double* data, std::uint64_t count, std::uint64_t outLen, float time, float pitch,
                                 IProgress* progress);

    // The library's read callback: the next frames of input, silence past the end.
    static std::int32_t ReadInput(float* buffer, std::int32_t frames, void* userData);

private:
    const CDiracLibrary& m_library;
    void* m_handle = nullptr;
    const double* m_inputEnd = nullptr;
    const double* m_read = nullptr;
    double* m_write = nullptr;
    std::deque<float> m_queue;
    std::vector<float> m_transfer;
};

} // namespace DSP
