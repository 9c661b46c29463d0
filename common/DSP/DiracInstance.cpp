/*
 * Stretches one mono channel in place through a library whose functions are looked up at run time.
 * ProcessChannel asks for output block by block, and the library fetches its input through
 * ReadInput, which advances m_read. Output goes into the same storage behind m_read, and what does
 * not fit yet waits in m_queue. The library object is held by reference and must outlive the
 * instance, whose destructor still calls it.
 */
#include "common/DSP/DiracInstance.h"

#include "common/DSP/DiracApi.h"

#include <algorithm>

namespace DSP {

namespace {
template <class F>
F Entry(void* p)
{
    return reinterpret_cast<F>(p);
}
} // namespace

CDiracInstance::CDiracInstance(const CDiracLibrary& library, std::int32_t lambda, std::int32_t quality,
                               float sampleRate)
    : m_library(library)
{
    // Without a module the handle stays null, so IsValid is false and ProcessChannel returns 0.
    if (!library.module)
        return;
    m_handle = Entry<DiracCreateInterleavedFn>(library.createInterleaved)(lambda, quality, 1, sampleRate,
                                                                          &CDiracInstance::ReadInput);
}

CDiracInstance::~CDiracInstance()
{
    if (m_handle)
        Entry<DiracDestroyFn>(m_library.destroy)(m_handle);
}

std::int32_t CDiracInstance::ReadInput(float* buffer, std::int32_t frames, void* userData)
{
    auto* self = static_cast<CDiracInstance*>(userData);
    // Returned before the cast to unsigned below, which would turn a negative count into a huge
    // one.
    if (frames <= 0)
        return frames;
    const auto left = static_cast<std::uint64_t>(self->m_inputEnd - self->m_read);
    const std::uint64_t k = std::min<std::uint64_t>(static_cast<std::uint64_t>(frames), left);
    for (std::uint64_t i = 0; i < k; ++i)
        buffer[i] = static_cast<float>(self->m_read[i]);
    self->m_read += k;
    // With 1000 samples left and 16384 asked for, 15384 zeros follow and the full 16384 is still
    // reported.
    std::fill(buffer + k, buffer + frames, 0.0f);
    return frames;
}

std::uint64_t CDiracInstance::ProcessChannel(double* data, std::uint64_t count, std::uint64_t outLen, float time,
                                             float pitch, IProgress* progress)
{
    if (!m_handle)
        return 0;
    const std::uint64_t capacity = std::max(count, outLen);
    // Clears what the previous channel left in the instance, so one handle can serve several
    // channels in turn.
    Entry<DiracResetFn>(m_library.reset)(true, m_handle);
    const auto setProperty = Entry<DiracSetPropertyFn>(m_library.setProperty);
    setProperty(kDiracPropertyTimeFactor, static_cast<double>(time), m_handle);
    setProperty(kDiracPropertyPitchFactor, static_cast<double>(pitch), m_handle);

    m_inputEnd = data + count;
    m_read = data;
    m_write = data;
    m_queue.clear();
    m_transfer.resize(kTransferFrames);
    const auto process = Entry<DiracProcessInterleavedFn>(m_library.processInterleaved);

    std::uint64_t produced = 0;
    while (produced < outLen) {
        const auto want = static_cast<std::int32_t>(std::min<std::uint64_t>(outLen - produced, kTransferFrames));
        // Passing this as user data is what lets the static ReadInput find the stream.
        const std::int32_t h = process(m_transfer.data(), want, this, m_handle);
        // A library that stops producing (or answers nonsense) ends the
        // channel short, which the caller reports as a failure.
        if (h <= 0 || h > want)
            break;
        if (progress)
            progress->Step(static_cast<std::uint64_t>(h));
        // Output is written behind the read position only, so no input the
        // library has yet to read is overwritten.
        while (!m_queue.empty() && m_write < m_read) {
            *m_write++ = m_queue.front();
            m_queue.pop_front();
        }
        std::int32_t i = 0;
        // New frames may bypass the queue only when it is empty, or they would overtake older
        // ones. With 1000 free slots and 1600 new frames, 1000 are stored here and 600 queued.
        if (m_queue.empty())
            for (; i < h && m_write < m_read; ++i)
                *m_write++ = m_transfer[static_cast<std::size_t>(i)];
        m_queue.insert(m_queue.end(), m_transfer.begin() + i, m_transfer.begin() + h);
        produced += static_cast<std::uint64_t>(h);
    }
    // No more input will be read, so the queued rest may now overwrite the storage past m_read, up
    // to its capacity.
    double* const end = data + capacity;
    while (!m_queue.empty() && m_write < end) {
        *m_write++ = m_queue.front();
        m_queue.pop_front();
    }
    m_queue.clear();
    return static_cast<std::uint64_t>(m_write - data);
}

} // namespace DSP
