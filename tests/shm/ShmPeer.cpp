// The child's side of the shared-memory protocols, for the cross-process
// tests. Usage:
//   ShmPeer edit <channel> <commands> <input block> <output block>
//   ShmPeer convert <channel> <output block> <expected bytes> <decoded bytes>
//   ShmPeer hold <block>        takes the block's lock, signals, sleeps
//   ShmPeer create <block>      creates the block, signals, sleeps
//   ShmPeer wait-read <block>   marks the block, waits without limit for the read event
// Exit codes: 0 done, 2 bad use or missing block, 3 the wait was abandoned,
// 4 another wait result.
#include "common/Utils/PcmBlock.h"
#include "common/Utils/ProgressChannel.h"
#include "common/Utils/SharedMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Runs as a child process that takes the other side of a shared-memory exchange with its parent.
// Edit and Convert put PCM data in an output block and signal it; if the channel opened, they also
// report progress there and wait for its read event before they exit. The remaining modes bring
// about one state, such as an owned mutex or a pending wait, and leave the parent to act on it.
std::wstring Wide(const char* s) { return std::wstring(s, s + std::strlen(s)); }

int WaitResult(DWORD r) { return r == WAIT_OBJECT_0 ? 0 : r == WAIT_ABANDONED ? 3 : 4; }

int Edit(const std::wstring& channelName, int count, const std::wstring& inputName, const std::wstring& outputName)
{
    Utils::CSharedMemory channel;
    const bool reporting = channel.Open(channelName.c_str(), true); // a failure only means no records
    std::vector<unsigned char> pcm;
    Utils::PcmBlockHeader header{};
    Utils::CSharedMemory output;
    for (int k = 0; k < count; ++k) {
        if (reporting) {
            Utils::EditProgressRecord::Write(channel, count, k, -1, "cmd" + std::to_string(k));
            Utils::EditProgressRecord::WritePercent(channel, 50);
        }
        // The input is read once, with the first command. A count of 0, which atoi also gives for
        // text that is not a number, skips it and leaves a zeroed header and no bytes.
        if (k == 0) {
            Utils::CSharedMemory input;
            if (!input.Open(inputName.c_str(), false))
                return 1;
            {
                Utils::CSharedMemory::Lock lock(input);
                const unsigned char* bytes = nullptr;
                std::uint32_t n = 0;
                if (!Utils::PcmBlock::Read(input, header, bytes, n))
                    return 1;
                pcm.assign(bytes, bytes + n);
                // Set only after the bytes are copied out, so whoever waits on it knows the input
                // has been taken.
                input.GetReadEvent().Set();
            }
        }
    }
    // The output is the input with every byte inverted, so the parent can
    // tell that it went through this process.
    for (auto& b : pcm)
        b = static_cast<unsigned char>(~b);
    if (!Utils::PcmBlock::Create(output, outputName.c_str(), header, pcm.data(), pcm.size()))
        return 1;
    output.GetWriteEvent().Set();
    if (!reporting)
        return 0;
    Utils::EditProgressRecord::WriteFinal(channel, count);
    return WaitResult(channel.GetReadEvent().Wait(INFINITE));
}

// Sizes the block for `expected` bytes but writes `decoded` bytes, so an estimate that is too low
// or too high can be played through.
int Convert(const std::wstring& channelName, const std::wstring& outputName, std::uint32_t expected,
            std::uint32_t decoded)
{
    Utils::CSharedMemory channel;
    const bool reporting = channel.Open(channelName.c_str(), true);
    Utils::CSharedMemory output;
    std::uint32_t sizeWord = 0;
    if (!Utils::PcmBlock::SizeWordFor(expected, sizeWord))
        return 1;
    const std::uint32_t extra = std::max<std::uint32_t>(platform::PageSize(), expected / 128);
    if (!output.Create(outputName.c_str(), sizeWord, extra, true))
        return 1;
    {
        Utils::CSharedMemory::Lock lock(output);
        const Utils::PcmBlockHeader header{2, 44100, 16};
        std::memcpy(output.GetData(), &header, sizeof header);
    }
    if (reporting)
        Utils::ConvertProgressRecord::WritePercent(channel, 0);
    std::uint32_t position = 8;
    const std::uint32_t piece = 1000;
    int lastPercent = 0;
    for (std::uint32_t done = 0; done < decoded;) {
        const std::uint32_t n = std::min(piece, decoded - done);
        {
            Utils::CSharedMemory::Lock lock(output);
            std::uint32_t size = 0;
            output.ReadSizeWord(size);
            // The first piece ends at 8 + 1000 = 1008 and the second at 2008; the block grows only
            // when such an end passes the size word.
            if (position + n > size && !output.Grow(position + n))
                return 1;
            // The values run from 1 to 251 and repeat, so no written byte is zero. They follow the
            // overall offset: the second piece starts at 1000 % 251 + 1 = 248.
            for (std::uint32_t i = 0; i < n; ++i)
                output.GetData()[position + i] = static_cast<unsigned char>((done + i) % 251 + 1);
            position += n;
        }
        done += n;
        // The product is 64-bit because 32 bits would overflow above 42949672 bytes. With 4000
        // expected, 1000 done gives 25 and 5000 done is held at 100; an expected size of 0 divides
        // by 1.
        const int percent = static_cast<int>(
            std::min<std::uint64_t>(std::uint64_t(done) * 100 / std::max<std::uint32_t>(expected, 1), 100));
        if (reporting && percent != lastPercent) {
            Utils::ConvertProgressRecord::WritePercent(channel, percent);
            lastPercent = percent;
        }
    }
    output.GetWriteEvent().Set();
    if (!reporting)
        return 0;
    // Fewer decoded bytes than expected can leave the last percentage below 100, so it is
    // completed here before the final record.
    if (lastPercent != 100)
        Utils::ConvertProgressRecord::WritePercent(channel, 100);
    Utils::ConvertProgressRecord::WriteFinal(channel);
    return WaitResult(channel.GetReadEvent().Wait(INFINITE));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    const std::wstring name = Wide(argv[2]);
    // A wrong argument count for edit or convert matches none of the modes below either, and ends
    // in the last return with 2.
    if (mode == "edit" && argc == 6)
        return Edit(name, std::atoi(argv[3]), Wide(argv[4]), Wide(argv[5]));
    if (mode == "convert" && argc == 6)
        return Convert(name, Wide(argv[3]), static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)),
                       static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10)));
    Utils::CSharedMemory block;
    if (mode == "hold") {
        if (!block.Open(name.c_str(), true))
            return 2;
        block.GetMutex().Wait(INFINITE);
        std::memcpy(block.GetData(), "held", 5);
        block.GetWriteEvent().Set();
        // pause returns after a handled signal, hence the loop. The mutex is never released here,
        // so it is still owned when the process is killed.
        for (;;)
            pause();
    }
    if (mode == "create") {
        if (!block.Create(name.c_str(), 64, 0, true))
            return 2;
        std::memcpy(block.GetData(), "peer", 5);
        for (;;)
            pause();
    }
    if (mode == "wait-read") {
        if (!block.Open(name.c_str(), true))
            return 2;
        // The mark comes before the wait, so it says that the wait is about to start, not that it
        // has.
        std::memcpy(block.GetData(), "waiting", 8);
        return WaitResult(block.GetReadEvent().Wait(INFINITE));
    }
    return 2;
}
