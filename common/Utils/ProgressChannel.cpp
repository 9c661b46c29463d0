/*
 * Passes progress between processes as one text record in shared memory. A writer takes the
 * block's lock, formats over the previous record and sets the write event while still holding the
 * lock; a reader copies the text out under the same lock and parses the copy after letting go.
 * Records overwrite one another, so a slow reader sees the latest state, not each step.
 * EditProgressRecord::WritePercent patches a single field and relies on the fixed columns that
 * Write laid down before.
 */
#include "common/Utils/ProgressChannel.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Utils {
namespace {

// Room for writing: the size word, limited to what is mapped here.
std::uint32_t WritableBytes(const CSharedMemory& channel)
{
    std::uint32_t size = 0;
    if (!channel.GetData() || !channel.IsWritable() || !channel.ReadSizeWord(size))
        return 0;
    return size;
}

template <typename... Args>
bool WriteRecord(CSharedMemory& channel, const char* format, Args... args)
{
    CSharedMemory::Lock lock(channel);
    const std::uint32_t room = WritableBytes(channel);
    if (room == 0)
        return false;
    // snprintf cuts a record that does not fit and still terminates it inside `room`, so a long
    // command word loses its tail but the numbers before it survive.
    std::snprintf(reinterpret_cast<char*>(channel.GetData()), room, format, args...);
    channel.GetWriteEvent().Set();
    return true;
}

// A terminated copy of the record: the peer's bytes are never scanned past
// the size word or the mapping.
std::string RecordText(const CSharedMemory& channel)
{
    std::uint32_t size = 0;
    if (!channel.GetData() || !channel.ReadSizeWord(size))
        return {};
    const char* data = reinterpret_cast<const char*>(channel.GetData());
    return std::string(data, strnlen(data, size));
}

} // namespace

bool ProgressChannel::Create(CSharedMemory& channel, const wchar_t* name)
{
    return channel.Create(name, kDataBytes, 0, true);
}

bool ProgressChannel::WaitForReader(CSharedMemory& channel, const platform::ParentProcess& parent, unsigned pollMs)
{
    if (!channel.GetData())
        return true;
    for (;;) {
        const DWORD result = channel.GetReadEvent().Wait(pollMs);
        if (result == WAIT_OBJECT_0)
            return true;
        // WAIT_ABANDONED: the channel's creator is gone; WAIT_FAILED: no event.
        if (result != WAIT_TIMEOUT || !parent.IsAlive())
            return false;
    }
}

bool EditProgressRecord::Write(CSharedMemory& channel, int count, int index, int percent, std::string_view word)
{
    // A string_view need not end in a NUL, which %s requires, hence the copy.
    const std::string text(word);
    return WriteRecord(channel, "%15d %15d %15d %s", count, index, percent, text.c_str());
}

bool EditProgressRecord::WriteFinal(CSharedMemory& channel, int count) { return Write(channel, count, count, -1, "$"); }

bool EditProgressRecord::WritePercent(CSharedMemory& channel, int percent)
{
    CSharedMemory::Lock lock(channel);
    // Three fields of 15 characters, each followed by a blank, take bytes 0 to 47; a smaller block
    // cannot hold the percent column.
    if (WritableBytes(channel) < 48)
        return false;
    char* data = reinterpret_cast<char*>(channel.GetData());
    std::snprintf(data + 32, 16, "%15d", percent);
    // snprintf has just put its NUL at 32 + 15 = 47. Left there, it would end the record before
    // the word, and Read would find three fields instead of four.
    data[47] = ' ';
    channel.GetWriteEvent().Set();
    return true;
}

bool EditProgressRecord::Read(CSharedMemory& channel, EditProgressRecord& record)
{
    std::string text;
    {
        CSharedMemory::Lock lock(channel);
        text = RecordText(channel);
    }
    int count = 0, index = 0, percent = 0;
    char word[256] = {};
    if (std::sscanf(text.c_str(), "%d %d %d %255s", &count, &index, &percent, word) != 4)
        return false;
    // Reached only after a full parse, so a failed Read leaves the caller's record as it was.
    record.count = count;
    record.index = index;
    record.percent = percent;
    record.word = word;
    return true;
}

bool ConvertProgressRecord::WritePercent(CSharedMemory& channel, int percent)
{
    return WriteRecord(channel, "0 %d", percent);
}

bool ConvertProgressRecord::WriteFinal(CSharedMemory& channel) { return WriteRecord(channel, "%d %d", 1, 100); }

bool ConvertProgressRecord::Read(CSharedMemory& channel, ConvertProgressRecord& record)
{
    std::string text;
    {
        CSharedMemory::Lock lock(channel);
        text = RecordText(channel);
    }
    int done = 0, percent = 0;
    if (std::sscanf(text.c_str(), "%d %d", &done, &percent) != 2)
        return false;
    record.done = done;
    record.percent = percent;
    return true;
}

} // namespace Utils
