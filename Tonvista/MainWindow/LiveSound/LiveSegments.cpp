/*
 * Selects which captured bytes stay in use between ticks. CutNewest and HistoryBytes keep no
 * state, while PreTriggerBuffer carries bytes from one Feed to the next until a trigger is found.
 */
#include "MainWindow/LiveSound/LiveSegments.h"

#include "common/DSP/WaveFormat.h"

#include <algorithm>

namespace Dialog {

std::vector<ByteSegment> CutNewest(const std::vector<ByteSegment>& segments, std::size_t bytes)
{
    std::vector<ByteSegment> out;
    for (auto it = segments.rbegin(); it != segments.rend() && bytes > 0; ++it) {
        if (it->size == 0)
            continue;
        const std::size_t take = std::min(bytes, it->size);
        // The results point into the caller's memory. Asking for 8 bytes of segments sized 4 and 6
        // gives the last 2 of the first, then all 6.
        out.insert(out.begin(), ByteSegment{it->data + (it->size - take), take});
        bytes -= take;
    }
    return out;
}

std::uint64_t HistoryBytes(const WAVEFORMATEX& format, double blockMs, double intervalMs)
{
    const std::uint64_t block = DSP::SecondsToBytes(format, blockMs / 1000.0);
    const std::uint64_t step = DSP::SecondsToBytes(format, intervalMs / 1000.0);
    return block > step ? block - step : 0;
}

bool PreTriggerBuffer::Feed(const unsigned char* chunk, std::size_t size, std::size_t preBytes, std::size_t trigger,
                            std::vector<unsigned char>& out)
{
    trigger = std::min(trigger, size);
    // The chunk alone covers the pre-trigger length: with preBytes 100 and trigger 500, the bytes
    // from offset 400 on are kept.
    if (preBytes <= trigger) {
        bytes.assign(chunk + (trigger - preBytes), chunk + size);
    } else {
        // Keep the newest preBytes - trigger bytes of earlier chunks.
        const std::size_t keep = preBytes - trigger;
        if (bytes.size() > keep)
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() - keep));
        bytes.insert(bytes.end(), chunk, chunk + size);
    }
    if (trigger >= size)
        return false;
    out.swap(bytes);
    bytes.clear();
    return true;
}

} // namespace Dialog
