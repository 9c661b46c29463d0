/*
 * Gives decoded PCM one interface over two targets, a WAV file and a shared-memory block.
 * COutputSink::Open stores the chosen writer in a variant, Write passes the bytes to it, and Close
 * or Abort ends the run. The destructor calls Close, so after a failed write the caller must call
 * Abort first, or the partial output would be finished as if complete.
 */
#include "Quillet/OutputSink.h"

#include "common/GenericUtility/Utf8.h"
#include "common/Utils/PcmBlock.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::uint64_t kBlockLimit = 0xFFFFFFFFull;
}

bool CSharedMemoryWriter::Open(const std::wstring& name, const WAVEFORMATEX& format, std::uint64_t byteCount)
{
    writeOffset_ = 0;
    // Checked before the cast to 32 bits: with the 8 header bytes, the largest byteCount accepted
    // is 4294967287.
    if (byteCount + Utils::PcmBlock::kHeaderBytes > kBlockLimit)
        return false;
    const auto size = static_cast<std::uint32_t>(byteCount + Utils::PcmBlock::kHeaderBytes);
    // One page, or 1/128 of the data if that is more: 134217728 bytes give 1048576.
    const std::uint32_t extra =
        std::max<std::uint32_t>(platform::PageSize(), static_cast<std::uint32_t>(byteCount / 128));
    if (!block_.Create(name.c_str(), size, extra, true))
        return false;
    Utils::CSharedMemory::Lock lock(block_);
    unsigned char* data = block_.GetData();
    if (!data)
        return false;
    const Utils::PcmBlockHeader header{format.nChannels, format.nSamplesPerSec, format.wBitsPerSample};
    std::memcpy(data, &header, sizeof header);
    writeOffset_ = Utils::PcmBlock::kHeaderBytes;
    return true;
}

bool CSharedMemoryWriter::Append(std::uint64_t n, const void* bytes)
{
    Utils::CSharedMemory::Lock lock(block_);
    if (writeOffset_ + n > kBlockLimit)
        return false;
    const std::uint64_t end = writeOffset_ + n;
    if (end > block_.GetSize() && !block_.Grow(static_cast<std::uint32_t>(end)))
        return false;
    // Fetched after Grow, so that no pointer from before the growth is used.
    unsigned char* data = block_.GetData();
    if (!data)
        return false;
    std::memcpy(data + writeOffset_, bytes, n);
    // Moves only after the copy, so a failed call leaves the offset unchanged.
    writeOffset_ = end;
    return true;
}

COutputSink::~COutputSink() { Close(); }

bool COutputSink::Open(const std::string& name, const WAVEFORMATEX& format, std::uint64_t byteCount,
                       bool toSharedMemory)
{
    sink_ = Empty{};
    closed_ = false;
    format_ = format;
    if (toSharedMemory) {
        auto writer = std::make_shared<CSharedMemoryWriter>();
        if (!writer->Open(GenericUtility::Utf8ToWide(name), format, byteCount))
            return false;
        sink_ = writer;
        return true;
    }
    auto file = std::make_shared<DSP::CWaveFile>();
    // The format stays with the sink for as long as the file is open.
    if (FAILED(file->Open(name, &format_, DSP::WAVEFILE_WRITE)))
        return false;
    sink_ = file;
    return true;
}

bool COutputSink::Write(std::uint64_t n, const void* bytes)
{
    if (auto* writer = boost::get<std::shared_ptr<CSharedMemoryWriter>>(&sink_))
        return (*writer)->Append(n, bytes);
    if (auto* file = boost::get<std::shared_ptr<DSP::CWaveFile>>(&sink_)) {
        const unsigned char* p = static_cast<const unsigned char*>(bytes);
        while (n > 0) {
            // The file takes a 32-bit count, so larger requests are split: 3 GiB go out as three
            // chunks of 1 GiB.
            const DWORD chunk = static_cast<DWORD>(std::min<std::uint64_t>(n, 1u << 30));
            DWORD written = 0;
            if (FAILED((*file)->Write(chunk, p, &written)) || written != chunk)
                return false;
            p += chunk;
            n -= chunk;
        }
        return true;
    }
    return false;
}

bool COutputSink::Close()
{
    if (closed_)
        return true;
    // Set before the work, so the destructor does not repeat it. Only the first call reports a
    // failure.
    closed_ = true;
    if (auto* writer = boost::get<std::shared_ptr<CSharedMemoryWriter>>(&sink_)) {
        if ((*writer)->Block().GetData())
            (*writer)->Block().GetWriteEvent().Set();
        return true;
    }
    if (auto* file = boost::get<std::shared_ptr<DSP::CWaveFile>>(&sink_))
        return SUCCEEDED((*file)->Close());
    return false;
}

void COutputSink::Abort()
{
    if (auto* file = boost::get<std::shared_ptr<DSP::CWaveFile>>(&sink_))
        (*file)->Abort();
    // Turns the destructor's Close into a no-op; a block is then never announced.
    closed_ = true;
}
