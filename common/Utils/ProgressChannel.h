// The progress channel a child program writes into: a block of 2048 data
// bytes holding one NUL-terminated ASCII record, rewritten in place. Every
// record is written and read under the channel's lock; writers set the write
// event before the lock is released.
#pragma once

#include "common/Utils/SharedMemory.h"
#include "platform/core/System.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Utils {

namespace ProgressChannel {
constexpr std::uint32_t kDataBytes = 2048;

// Creates the channel (2048 data bytes, extra 0, writable).
bool Create(CSharedMemory& channel, const wchar_t* name);

// A child's wait for its reader's acknowledgement (the read event), without
// limit while someone can still give it. True when acknowledged (also at
// once without an open channel: nobody to wait for); false once the
// channel's creator has gone or the process that started this one has,
// which is checked every `pollMs`.
bool WaitForReader(CSharedMemory& channel, const platform::ParentProcess& parent, unsigned pollMs = 200);
} // namespace ProgressChannel

// The command processor's record: "%15d %15d %15d %s" = command count, index
// of the command now starting (= count in the final record), percent (-1 when
// unknown) and the command's first word ("$" in the final record).
struct EditProgressRecord {
    int count = 0;
    int index = 0;
    int percent = -1;
    std::string word;

    bool IsFinal() const { return index == count; }

    // Writes the whole record (cut to the size word) and sets the write event.
    static bool Write(CSharedMemory& channel, int count, int index, int percent, std::string_view word);
    // Writes the final record (count, count, -1, "$") and sets the write event.
    static bool WriteFinal(CSharedMemory& channel, int count);
    // Rewrites only the percent field ("%15d" at data offset 32, byte 47 back
    // to a blank) and sets the write event.
    static bool WritePercent(CSharedMemory& channel, int percent);
    // Scans "%d %d %d %255s"; false unless all four fields are read.
    static bool Read(CSharedMemory& channel, EditProgressRecord& record);
};

// The converter's record: "0 %d" with the percent while converting, "1 100"
// when done.
struct ConvertProgressRecord {
    int done = 0;
    int percent = 0;

    static bool WritePercent(CSharedMemory& channel, int percent);
    static bool WriteFinal(CSharedMemory& channel);
    // Scans "%d %d"; false unless both fields are read.
    static bool Read(CSharedMemory& channel, ConvertProgressRecord& record);
};

} // namespace Utils
