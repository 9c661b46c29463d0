// Wave items to and from their outside forms: RIFF WAVE files and PCM blocks
// in named shared memory. Samples move in blocks of 1024 frames through one
// reused buffer.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "common/DSP/WaveFile.h"
#include "common/DSP/WaveFormat.h"
#include "common/Utils/PcmBlock.h"
#include "common/Utils/SharedMemory.h"
#include "common/WaveUtil/BackgroundJob.h"
#include "common/WaveUtil/PrefaultAhead.h"
#include "common/WaveUtil/WaveFileEx.h"
#include "common/WaveUtil/WaveIO.h"

namespace WaveUtil {

// ---------------------------------------------------------------- reading

namespace {

// A long sound (LongSoundFrames) has its buffers prepared by this many other
// threads. Shorter ones fill their buffers faster than the threads start and
// would only contend with them for the same pages.
constexpr std::size_t PrefaultThreads = 4;

} // namespace

CReadData::CReadData(CWaveFileEx& target, std::uint64_t totalBytes)
    : m_totalBytes(totalBytes), m_target(&target),
      m_blockBytes(static_cast<std::uint64_t>(target.format.nBlockAlign) * FramesPerBlock)
{
}

bool CReadData::ReadAll(DSP::IProgress* progress)
{
    const WAVEFORMATEX& f = m_target->format;
    const unsigned align = f.nBlockAlign;
    if (align == 0 || f.nChannels == 0 || f.nChannels > 2)
        return false;
    CWaveFileEx::ChannelList channels(f.nChannels);
    const std::uint64_t expected = (m_totalBytes + align - 1) / align;
    for (CWaveFileEx::Channel& ch : channels)
        ch.reserve(expected);
    // The page faults of a long sound's fresh buffers cost more than its
    // conversion: they are taken ahead on other threads while this one
    // converts.
    CPrefaultAhead prefault;
    if (expected >= LongSoundFrames) {
        std::vector<CPrefaultAhead::Range> ranges;
        for (CWaveFileEx::Channel& ch : channels)
            ranges.push_back({ch.data(), expected * sizeof(double)});
        prefault.Start(std::move(ranges), true, PrefaultThreads);
    }
    for (;;) {
        if (!FillBlock()) {
            prefault.Stop();
            return false;
        }
        const std::size_t frames = static_cast<std::size_t>(m_bytesInBlock / align);
        if (frames != 0) {
            // Grow by doubling beyond the reserved size (a block that
            // delivers more than its size word promised); never under the
            // other threads' feet.
            for (CWaveFileEx::Channel& ch : channels) {
                const std::size_t need = ch.size() + frames;
                if (need > ch.capacity()) {
                    prefault.Stop();
                    ch.reserve(std::max<std::size_t>(need, ch.capacity() * 2));
                }
            }
            const std::size_t at = channels[0].size();
            for (CWaveFileEx::Channel& ch : channels)
                ch.resize(at + frames);
            DSP::DecodePCMChannels(f, m_blockData, frames * align, channels[0].data() + at,
                                   channels.size() > 1 ? channels[1].data() + at : nullptr, frames);
        }
        if (m_bytesInBlock < m_blockBytes)
            break;
        if (progress)
            progress->Step(m_bytesInBlock);
    }
    prefault.Stop();
    m_target->channels.swap(channels);
    return true;
}

namespace {

bool IsLongSound(const WAVEFORMATEX& format, std::uint64_t bytes)
{
    return format.nBlockAlign != 0 && bytes / format.nBlockAlign >= LongSoundFrames;
}

} // namespace

CReadFile::CReadFile(CWaveFileEx& target, DSP::CWaveFile& file)
    : CReadFile(target, file, IsLongSound(target.format, file.GetSize()))
{
}

CReadFile::CReadFile(CWaveFileEx& target, DSP::CWaveFile& file, bool readAhead)
    : CReadData(target, file.GetSize()), m_file(&file)
{
    if (readAhead) {
        m_ahead = std::make_unique<CBackgroundJob>();
        for (Stage& stage : m_stages)
            stage.bytes.resize(m_blockBytes * BlocksPerRead);
    } else {
        m_stages[0].bytes.resize(m_blockBytes * BlocksPerShortRead);
    }
}

void CReadFile::ReadStage(Stage& stage)
{
    const std::size_t want = stage.bytes.size();
    stage.got = 0;
    stage.ok = true;
    // DWORD-sized reads; the buffer is a few MiB at most.
    while (stage.got < want) {
        DWORD n = 0;
        if (FAILED(m_file->Read(stage.bytes.data() + stage.got, static_cast<DWORD>(want - stage.got), &n))) {
            stage.ok = false;
            return;
        }
        if (n == 0)
            break;
        stage.got += n;
    }
}

bool CReadFile::FillStage()
{
    m_stagePos = 0;
    if (!m_ahead) {
        ReadStage(m_stages[0]);
        return m_stages[0].ok;
    }
    if (!m_started) {
        ReadStage(m_stages[0]);
        m_started = true;
        m_current = 0;
    } else {
        m_ahead->Wait();
        m_current ^= 1;
    }
    const Stage& stage = m_stages[m_current];
    // Only after a full read can more follow; otherwise the next stage is
    // the empty one that ends the reading.
    Stage& next = m_stages[m_current ^ 1];
    if (stage.ok && stage.got == stage.bytes.size()) {
        m_ahead->Start([this, &next] { ReadStage(next); });
    } else {
        next.got = 0;
        next.ok = true;
    }
    return stage.ok;
}

bool CReadFile::FillBlock()
{
    if (m_stagePos == m_stages[m_current].got && !FillStage())
        return false;
    const Stage& stage = m_stages[m_current];
    // A read holds whole blocks, so only its last block can be short.
    const std::size_t got = std::min<std::size_t>(stage.got - m_stagePos, m_blockBytes);
    m_blockData = stage.bytes.data() + m_stagePos;
    m_stagePos += got;
    m_bytesInBlock = got;
    const unsigned align = m_target->format.nBlockAlign;
    return got == m_blockBytes || got % align == 0;
}

CReadRawMemory::CReadRawMemory(CWaveFileEx& target, const unsigned char* begin, std::uint64_t size)
    : CReadData(target, size), m_current(begin), m_end(begin + size)
{
}

bool CReadRawMemory::FillBlock()
{
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(m_end - m_current, m_blockBytes));
    m_blockData = m_current;
    m_current += n;
    m_bytesInBlock = n;
    return n == m_blockBytes || n % m_target->format.nBlockAlign == 0;
}

// ---------------------------------------------------------------- writing

CWriteFile::CWriteFile(const WAVEFORMATEX& format, DSP::CWaveFile& file, DSP::IProgress* progress)
    : CWriteData(format), m_file(&file), m_progress(progress)
{
}

bool CWriteFile::Flush()
{
    DWORD written = 0;
    if (FAILED(m_file->Write(static_cast<DWORD>(filled), blockData, &written)) || written != filled)
        return false;
    if (m_progress)
        m_progress->Step(filled);
    return true;
}

CWriteRawMemory::CWriteRawMemory(const WAVEFORMATEX& format, unsigned char* begin, std::uint64_t size,
                                 DSP::IProgress* progress)
    : CWriteData(format), m_current(begin), m_end(begin + size), m_progress(progress)
{
}

bool CWriteRawMemory::Flush()
{
    const std::uint64_t room = static_cast<std::uint64_t>(m_end - m_current);
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(room, filled));
    std::memcpy(m_current, blockData, n);
    m_current += n;
    if (n != filled)
        return false;
    if (m_progress)
        m_progress->Step(filled);
    return true;
}

// ---------------------------------------------------------------- item operations

namespace {

bool IsWritable(const CWaveFileEx& wave)
{
    return !wave.channels.empty() && !wave.channels.front().empty() && wave.channels.size() == wave.format.nChannels &&
           DSP::IsSupportedWaveFormat(wave.format);
}

} // namespace

bool CWaveFileEx::Read(const std::string& path, DSP::IProgress* progress)
{
    Clear();
    DSP::CWaveFile file;
    if (FAILED(file.Open(path, nullptr, DSP::WAVEFILE_READ)) || !file.GetFormat() ||
        !DSP::IsSupportedExternalWaveFormat(*file.GetFormat())) {
        Clear();
        return false;
    }
    std::memcpy(&format, file.GetFormat(), sizeof(WAVEFORMATEX));
    if (progress) {
        progress->SetTotal(file.GetSize());
        progress->SetPos(0);
    }
    bool ok;
    {
        // The reader reads ahead on another thread: it is gone before the
        // file closes.
        CReadFile reader(*this, file);
        ok = reader.ReadAll(progress);
    }
    file.Close();
    if (!ok)
        Clear();
    return ok;
}

bool CWaveFileEx::Write(const std::string& path, DSP::IProgress* progress) const
{
    if (!IsWritable(*this))
        return false;
    const std::uint64_t bytes = GetLength() * format.nBlockAlign;
    if (progress) {
        progress->SetTotal(bytes);
        progress->SetPos(0);
    }
    // Only the 16 bytes every reader knows: the items this program makes
    // carry no extra format bytes.
    WAVEFORMATEX f = format;
    f.cbSize = 0;
    DSP::CWaveFile file;
    if (FAILED(file.Open(path, &f, DSP::WAVEFILE_WRITE)))
        return false;
    CWriteFile writer(f, file, progress);
    if (!writer.WriteChannels(channels)) {
        // Nothing reaches the target: the file writes into a temporary file
        // that only a successful Close puts in place.
        file.Abort();
        return false;
    }
    return SUCCEEDED(file.Close());
}

bool CWaveFileEx::ToPCMBytes(fast_stl::fast_vector<unsigned char>& bytes) const
{
    if (!IsWritable(*this))
        return false;
    bytes.clear();
    bytes.reserve(GetLength() * format.nBlockAlign);
    CWriteMemory writer(format, bytes);
    return writer.WriteChannels(channels);
}

bool CWaveFileEx::Serialize(Utils::CSharedMemory& block, const std::wstring& name, DSP::IProgress* progress) const
{
    if (!IsWritable(*this))
        return false;
    const std::uint64_t n = GetLength() * format.nBlockAlign;
    if (progress) {
        progress->SetTotal(n);
        progress->SetPos(0);
    }
    if (n + Utils::PcmBlock::kHeaderBytes > 0xFFFFFFFFu)
        return false;
    const std::uint32_t size = static_cast<std::uint32_t>(n + Utils::PcmBlock::kHeaderBytes);
    if (!block.Create(name.c_str(), size, 0, true))
        return false;
    Utils::CSharedMemory::Lock lock(block);
    unsigned char* data = block.GetData();
    if (!data || block.GetMappedDataBytes() < size)
        return false;
    Utils::PcmBlockHeader header{format.nChannels, format.nSamplesPerSec, format.wBitsPerSample};
    std::memcpy(data, &header, sizeof(header));
    CWriteRawMemory writer(format, data + Utils::PcmBlock::kHeaderBytes, n, progress);
    if (!writer.WriteChannels(channels))
        return false;
    block.GetWriteEvent().Set();
    return true;
}

bool CWaveFileEx::Deserialize(Utils::CSharedMemory& block, DSP::IProgress* progress)
{
    Clear();
    Utils::CSharedMemory::Lock lock(block);
    std::uint32_t word = 0;
    if (!block.ReadSizeWord(word) || word < Utils::PcmBlock::kHeaderBytes)
        return false;
    if (progress) {
        progress->SetTotal(word - Utils::PcmBlock::kHeaderBytes);
        progress->SetPos(0);
    }
    // Refuses a size word beyond what is mapped here: the block is never
    // read past its end, whatever its writer claimed.
    Utils::PcmBlockHeader header{};
    const unsigned char* pcm = nullptr;
    std::uint32_t pcmBytes = 0;
    if (!Utils::PcmBlock::Read(block, header, pcm, pcmBytes))
        return false;
    const WAVEFORMATEX f = DSP::MakeWaveFormat(header.channels, header.samplesPerSec, header.bitsPerSample);
    if (!DSP::IsSupportedExternalWaveFormat(f))
        return false;
    format = f;
    CReadRawMemory reader(*this, pcm, pcmBytes);
    if (!reader.ReadAll(progress)) {
        Clear();
        return false;
    }
    block.GetReadEvent().Set();
    return true;
}

} // namespace WaveUtil
