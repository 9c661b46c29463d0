// The byte bookkeeping of the capture tick: the pre-trigger buffer, the
// newest bytes cut across the history segments, and the history's size.
#pragma once

#include "platform/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Dialog {

struct ByteSegment {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// The last `bytes` bytes of the segments (oldest first), as segments again.
std::vector<ByteSegment> CutNewest(const std::vector<ByteSegment>& segments, std::size_t bytes);

// Bytes of one analysis block minus one analysis step: what the display must
// keep from earlier ticks. 0 when the block is not longer than the step.
std::uint64_t HistoryBytes(const WAVEFORMATEX& format, double blockMs, double intervalMs);

// Keeps at most the pre-trigger length of the newest bytes while a
// recording waits for its trigger.
class PreTriggerBuffer {
public:
    // One chunk while waiting. preBytes: the pre-trigger length; trigger: the
    // byte offset of the triggering frame in the chunk (size: none). True when
    // the trigger was found: out then holds the bytes to record (at most
    // preBytes before the trigger, then the rest of the chunk) and the buffer
    // is left empty.
    bool Feed(const unsigned char* chunk, std::size_t size, std::size_t preBytes, std::size_t trigger,
              std::vector<unsigned char>& out);
    void Clear() { bytes.clear(); }
    std::size_t GetSize() const { return bytes.size(); }

private:
    std::vector<unsigned char> bytes;
};

} // namespace Dialog
