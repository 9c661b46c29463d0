/*
 * Reads and writes RIFF WAVE data through one object that is either reading, writing, serving a
 * caller's memory block, or idle. Opening for reading walks the chunks once and keeps the format
 * record and the position of the samples, from which Read then copies in sequence. Opening for
 * writing emits a header with placeholder sizes; Write collects samples in a buffer, and Close
 * patches the sizes and commits the output. The memory flag is tested before the mode in the
 * public calls, so each open call first ends the previous use and sets both.
 */
#include "common/DSP/WaveFile.h"

#include "platform/core/Resource.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace DSP {
namespace {

constexpr std::size_t kWriteBufferSize = 256 * 1024;
// The fact chunk's frame count until the file is closed and the count known.
constexpr std::uint32_t kFactFramesUnknown = 0xFFFFFFFFu;

std::uint32_t GetU32(const std::uint8_t* p)
{
    // Each byte is widened to unsigned before the shift; a byte promoted to int and shifted by 24
    // could reach the sign bit.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

void PutU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// The array of 5 is a four-letter literal with its terminator, so a tag of another length does not
// compile. Only the four letters are compared.
bool IsTag(const std::uint8_t* p, const char (&tag)[5]) { return std::memcmp(p, tag, 4) == 0; }

// Size of the "fmt " chunk body this class writes for a format.
std::uint32_t FmtChunkSize(const WAVEFORMATEX& format)
{
    if (format.wFormatTag == WAVE_FORMAT_PCM) {
        // The 16 bytes end just before cbSize, which a PCM record therefore does not store.
        return 16;
    }
    return static_cast<std::uint32_t>(sizeof(WAVEFORMATEX)) + format.cbSize;
}

// Bytes before the samples: RIFF header, "fmt " (padded to even), "fact",
// "data" header.
std::uint32_t HeaderSize(const WAVEFORMATEX& format)
{
    const std::uint32_t fmt = FmtChunkSize(format);
    // For PCM this is 12 + 8 + 16 + 0 + 12 + 8 = 56. It must stay in step with what WriteHeader
    // appends, since MaxDataSize derives its limit from it.
    return 12 + 8 + fmt + (fmt & 1) + 12 + 8;
}

void AppendTag(fast_stl::fast_vector<std::uint8_t>& out, const char (&tag)[5])
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(tag);
    out.insert(out.end(), p, p + 4);
}

void AppendU32(fast_stl::fast_vector<std::uint8_t>& out, std::uint32_t v)
{
    std::uint8_t b[4];
    PutU32(b, v);
    out.insert(out.end(), b, b + 4);
}

} // namespace

CWaveFile::CWaveFile() = default;

CWaveFile::~CWaveFile()
{
    // Close would commit a half-written file over the target, so a write still open here is
    // discarded instead.
    if (m_mode == Mode::Write) {
        DiscardWrite();
    } else {
        Close();
    }
}

std::uint64_t CWaveFile::MaxDataSize(const WAVEFORMATEX& format)
{
    // RIFF size = header - 8 + data + pad <= 0xFFFFFFFF; an odd count needs
    // its pad byte to fit as well, so the limit is even.
    const std::uint64_t room = 0xFFFFFFFFull - (HeaderSize(format) - 8);
    // Clearing the lowest bit rounds down to even. For PCM, room is 4294967295 - 48 = 4294967247
    // and the limit 4294967246, which gives a RIFF size of 4294967294.
    return room & ~std::uint64_t{1};
}

HRESULT CWaveFile::Open(const char* path, const WAVEFORMATEX* format, DWORD mode)
{
    if (m_mode == Mode::Write) {
        DiscardWrite();
    } else if (m_mode == Mode::Read) {
        CloseRead();
    }
    // Left set, the memory flag would take precedence over the new mode in Read, Write, ResetFile
    // and Close.
    m_memoryMode = false;
    m_memoryStart = m_memoryPos = nullptr;
    m_memorySize = 0;
    m_dataSize = 0;
    if (mode == WAVEFILE_READ) {
        return OpenRead(path);
    }
    return OpenWrite(path, format);
}

HRESULT CWaveFile::OpenRead(const char* path)
{
    if (path == nullptr) {
        return E_INVALIDARG;
    }
    // The old record is released here, so a format pointer obtained from an earlier read is no
    // longer valid, even if this open fails later.
    m_format = nullptr;
    m_formatBlock.reset();

    // Only regular files are read (a FIFO of that name cannot hang the
    // caller); any other name may be a resource's.
    if (m_file.Open(path) == platform::OpenFileResult::Opened) {
        m_sourceSize = m_file.Size();
        m_fromResource = false;
    } else {
        std::span<const std::uint8_t> resource = platform::FindResource("WAVE", path);
        if (resource.empty()) {
            resource = platform::FindResource("WAV", path);
        }
        if (resource.empty()) {
            return E_FAIL;
        }
        // From here on the reads are served from this copy, and ReadAt does not touch m_file while
        // m_fromResource is set.
        m_resourceCopy.assign(resource.data(), resource.data() + resource.size());
        m_sourceSize = m_resourceCopy.size();
        m_fromResource = true;
    }
    // Set before the header is parsed, because ResetFile below accepts only an open mode.
    m_mode = Mode::Read;

    HRESULT hr = ReadHeader();
    if (SUCCEEDED(hr)) {
        hr = ResetFile();
    }
    if (FAILED(hr)) {
        CloseRead();
        // CloseRead keeps the format and data size, so a failed open has to clear them itself.
        m_format = nullptr;
        m_formatBlock.reset();
        m_dataSize = 0;
        return hr;
    }
    return S_OK;
}

// Reads from whichever source is open. For a resource, reaching the end is not an error: the call
// returns true with a smaller got, possibly 0, so callers must compare got with the size they
// asked for.
bool CWaveFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& got) const
{
    got = 0;
    if (m_fromResource) {
        if (offset < m_resourceCopy.size()) {
            got = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_resourceCopy.size() - offset));
            std::memcpy(buffer, m_resourceCopy.data() + offset, got);
        }
        return true;
    }
    return m_file.ReadAt(offset, buffer, size, got);
}

// Finds the format and sample chunks, checks them, and sets m_format, m_dataStart and m_dataSize
// only at the very end. Until then the results live in locals, and fail drops a record already
// allocated.
HRESULT CWaveFile::ReadHeader()
{
    auto fail = [this] {
        m_format = nullptr;
        m_formatBlock.reset();
        return E_FAIL;
    };
    auto readExact = [this](std::uint64_t offset, void* buffer, std::size_t size) {
        std::size_t got = 0;
        return ReadAt(offset, buffer, size, got) && got == size;
    };

    std::uint8_t riff[12];
    if (!readExact(0, riff, sizeof riff) || !IsTag(riff, "RIFF") || !IsTag(riff + 8, "WAVE")) {
        return fail();
    }
    // Chunks must lie inside both the form and the file.
    const std::uint64_t formEnd = std::min<std::uint64_t>(8ull + GetU32(riff + 4), m_sourceSize);

    bool haveFmt = false;
    bool haveData = false;
    std::uint64_t fmtStart = 0;
    std::uint32_t fmtSize = 0;
    std::uint64_t dataStart = 0;
    std::uint32_t dataSize = 0;
    // The walk stops once both chunks are known, so damage behind them goes unnoticed. The first
    // chunk of each kind counts; a later duplicate is skipped like an unknown chunk.
    for (std::uint64_t pos = 12; pos + 8 <= formEnd && !(haveFmt && haveData);) {
        std::uint8_t head[8];
        if (!readExact(pos, head, sizeof head)) {
            return fail();
        }
        const std::uint32_t size = GetU32(head + 4);
        const std::uint64_t body = pos + 8;
        const bool inside = body + size <= formEnd;
        if (IsTag(head, "fmt ") && !haveFmt) {
            if (!inside) {
                return fail();
            }
            haveFmt = true;
            fmtStart = body;
            fmtSize = size;
        } else if (IsTag(head, "data") && !haveData) {
            if (!inside) {
                return fail();
            }
            haveData = true;
            dataStart = body;
            dataSize = size;
        } else if (!inside) {
            break; // a chunk cut short: nothing after it can be found
        }
        // Chunk bodies are padded to an even length that the size field leaves out: a 5-byte body
        // starting at 20 puts the next chunk at 26.
        pos = body + size + (size & 1);
    }
    if (!haveFmt || !haveData || fmtSize < 16) {
        return fail();
    }

    WAVEFORMATEX head{};
    if (!readExact(fmtStart, &head, 16)) {
        return fail();
    }
    std::uint16_t extra = 0;
    // Extra bytes are read only for other tags than PCM. A PCM chunk longer than 16 bytes is
    // accepted, but its record gets cbSize 0, as does a record of 16 or 17 bytes that has no
    // complete cbSize field.
    if (head.wFormatTag != WAVE_FORMAT_PCM && fmtSize >= 18) {
        std::uint8_t cb[2];
        if (!readExact(fmtStart + 16, cb, 2)) {
            return fail();
        }
        extra = static_cast<std::uint16_t>(cb[0] | cb[1] << 8);
        if (18ull + extra > fmtSize) {
            return fail();
        }
    }
    head.cbSize = extra;
    // One allocation holds the record and its extra bytes back to back, since users of the format
    // find the extra bytes directly behind the structure.
    m_formatBlock = std::make_unique<std::uint8_t[]>(sizeof(WAVEFORMATEX) + extra);
    std::memcpy(m_formatBlock.get(), &head, sizeof head);
    if (extra != 0 && !readExact(fmtStart + 18, m_formatBlock.get() + sizeof head, extra)) {
        return fail();
    }

    // Records that give no usable frame are refused here so that no reader
    // divides by a zero frame size or rate. Which formats can be processed is
    // the caller's decision.
    if (head.nChannels == 0 || head.nBlockAlign == 0 || head.nSamplesPerSec == 0) {
        return fail();
    }
    if (head.wFormatTag == WAVE_FORMAT_PCM || head.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        const std::uint32_t bits = head.wBitsPerSample;
        // For 16-bit stereo this requires 4 * 8 == 16 * 2. The products are 32-bit, so large
        // header values cannot wrap into a match.
        if (bits == 0 || bits % 8 != 0 || std::uint32_t{head.nBlockAlign} * 8 != bits * head.nChannels) {
            return fail();
        }
    }
    if (dataSize % head.nBlockAlign != 0) {
        return fail();
    }

    m_format = reinterpret_cast<const WAVEFORMATEX*>(m_formatBlock.get());
    m_dataStart = dataStart;
    m_dataSize = dataSize;
    return S_OK;
}

// Releases the source but leaves m_format, m_formatBlock and m_dataSize alone, so the format stays
// usable after the file is closed.
void CWaveFile::CloseRead()
{
    m_file.Close();
    m_resourceCopy = fast_stl::fast_vector<std::uint8_t>();
    m_fromResource = false;
    m_sourceSize = 0;
    m_dataLeft = 0;
    m_mode = Mode::None;
}

// Leaves m_mode at None and m_formatBlock in place, so the format passed in may be the record of
// the file just closed. A null block is accepted here and reported by Read as CO_E_NOTINITIALIZED.
HRESULT CWaveFile::OpenFromMemory(const void* data, std::uint64_t size, const WAVEFORMATEX* format)
{
    if (m_mode == Mode::Write) {
        DiscardWrite();
    } else if (m_mode == Mode::Read) {
        CloseRead();
    }
    m_format = format;
    m_memoryMode = true;
    m_memoryStart = m_memoryPos = static_cast<const std::uint8_t*>(data);
    m_memorySize = size;
    m_dataSize = size;
    return S_OK;
}

HRESULT CWaveFile::ResetFile()
{
    if (m_memoryMode) {
        m_memoryPos = m_memoryStart;
        return S_OK;
    }
    switch (m_mode) {
    case Mode::Read:
        m_readPos = m_dataStart;
        m_dataLeft = m_dataSize;
        return S_OK;
    case Mode::Write:
        // Before the first sample there is nothing to rewind, so the call succeeds; afterwards
        // samples already accepted cannot be taken back.
        return m_dataWritten == 0 ? S_OK : E_NOTIMPL; // the data chunk was begun by Open
    default:
        return CO_E_NOTINITIALIZED;
    }
}

HRESULT CWaveFile::Read(void* buffer, DWORD size, DWORD* bytesRead)
{
    if (m_memoryMode) {
        if (m_memoryPos == nullptr) {
            return CO_E_NOTINITIALIZED;
        }
        const std::uint64_t left = m_memorySize - static_cast<std::uint64_t>(m_memoryPos - m_memoryStart);
        // The minimum with a DWORD size always fits a DWORD, so the cast loses nothing even when
        // the block is larger than 4 GiB.
        const auto count = static_cast<DWORD>(std::min<std::uint64_t>(size, left));
        if (count != 0) {
            if (buffer == nullptr) {
                return E_INVALIDARG;
            }
            std::memcpy(buffer, m_memoryPos, count);
            m_memoryPos += count;
        }
        if (bytesRead != nullptr) {
            *bytesRead = count;
        }
        return S_OK;
    }
    if (m_mode != Mode::Read) {
        return CO_E_NOTINITIALIZED;
    }
    if (buffer == nullptr || bytesRead == nullptr) {
        return E_INVALIDARG;
    }
    *bytesRead = 0;
    const auto count = static_cast<DWORD>(std::min<std::uint64_t>(size, m_dataLeft));
    if (count == 0) {
        return S_OK;
    }
    std::size_t got = 0;
    const bool ok = ReadAt(m_readPos, buffer, count, got);
    // The position moves by what was really read, even on a short read, while *bytesRead stays 0
    // in that case.
    m_readPos += got;
    m_dataLeft -= got;
    if (!ok || got != count) {
        return E_FAIL; // the file ends before its data chunk does
    }
    *bytesRead = count;
    return S_OK;
}

HRESULT CWaveFile::SetReadOffset(std::uint64_t offset)
{
    if (!m_memoryMode) {
        return E_NOTIMPL;
    }
    // Clamping keeps the pointer at most one past the block, so the subtraction for the remaining
    // bytes in Read cannot wrap.
    m_memoryPos = m_memoryStart + std::min(offset, m_memorySize);
    return S_OK;
}

HRESULT CWaveFile::OpenWrite(const char* path, const WAVEFORMATEX* format)
{
    if (path == nullptr || format == nullptr) {
        return E_INVALIDARG;
    }
    // The target's rules (links followed, read-only and non-regular
    // targets refused) are those of every whole-file replacement.
    if (!m_output.Begin(path)) {
        return E_FAIL;
    }
    m_mode = Mode::Write;
    m_writeFailed = false;
    m_dataWritten = 0;
    m_format = format;

    const HRESULT hr = WriteHeader(format);
    if (FAILED(hr)) {
        DiscardWrite();
        return hr;
    }
    return S_OK;
}

// Appends the chunks in file order and notes where the fields patched by FinishWrite lie: for PCM
// the fact value is at 44 and the data chunk header at 48.
HRESULT CWaveFile::WriteHeader(const WAVEFORMATEX* format)
{
    const std::uint32_t fmtSize = FmtChunkSize(*format);
    fast_stl::fast_vector<std::uint8_t> header;
    header.reserve(HeaderSize(*format));
    AppendTag(header, "RIFF");
    AppendU32(header, 0); // sizes are written by Close
    AppendTag(header, "WAVE");
    AppendTag(header, "fmt ");
    AppendU32(header, fmtSize);
    // The structure's memory is copied as it stands, which matches the file layout only on a
    // little-endian host with the record packed.
    const auto* record = reinterpret_cast<const std::uint8_t*>(format);
    header.insert(header.end(), record, record + fmtSize);
    if (fmtSize & 1) {
        header.push_back(0);
    }
    AppendTag(header, "fact");
    AppendU32(header, 4);
    m_factOffset = static_cast<std::uint32_t>(header.size());
    AppendU32(header, kFactFramesUnknown);
    m_dataHeaderOffset = static_cast<std::uint32_t>(header.size());
    AppendTag(header, "data");
    AppendU32(header, 0);

    m_maxData = MaxDataSize(*format);
    m_writeBuffer.reserve(kWriteBufferSize);
    m_writeBuffer.clear();
    // The header bypasses the sample buffer, so m_dataWritten counts sample bytes alone and can be
    // compared with m_maxData.
    if (!WriteAll(header.data(), header.size())) {
        return E_FAIL;
    }
    return S_OK;
}

bool CWaveFile::WriteAll(const void* data, std::size_t size) { return m_output.Write(data, size); }

HRESULT CWaveFile::Flush()
{
    if (!m_writeBuffer.empty()) {
        const bool ok = WriteAll(m_writeBuffer.data(), m_writeBuffer.size());
        // Cleared on failure as well; the failure flag then stops further writes and keeps
        // FinishWrite from committing a file with a gap.
        m_writeBuffer.clear();
        if (!ok) {
            m_writeFailed = true;
            return E_FAIL;
        }
    }
    return S_OK;
}

HRESULT CWaveFile::Write(DWORD size, const void* data, DWORD* bytesWritten)
{
    if (m_memoryMode) {
        return E_NOTIMPL;
    }
    if (m_mode != Mode::Write) {
        return CO_E_NOTINITIALIZED;
    }
    if (data == nullptr || bytesWritten == nullptr) {
        return E_INVALIDARG;
    }
    *bytesWritten = 0;
    if (m_writeFailed) {
        return E_FAIL;
    }
    // m_dataWritten never passes m_maxData, so the subtraction cannot wrap. Adding size to the
    // count instead would not change the result, but the check must come before a byte is
    // buffered.
    if (size > m_maxData - m_dataWritten) {
        m_writeFailed = true; // the sizes would no longer fit the header
        return E_FAIL;
    }
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t left = size;
    while (left > 0) {
        const std::size_t room = kWriteBufferSize - m_writeBuffer.size();
        if (room == 0) {
            if (FAILED(Flush())) {
                return E_FAIL;
            }
            // The loop goes round again so that the now empty buffer lets a large remainder take
            // the direct path.
            continue;
        }
        // Only an empty buffer may be bypassed, or the new samples would land ahead of older ones.
        // With 100 KiB buffered, a write of 600 KiB first fills up 156 KiB, flushes, and sends the
        // other 444 KiB directly.
        if (m_writeBuffer.empty() && left >= kWriteBufferSize) {
            // Large blocks go straight to the file.
            if (!WriteAll(p, left)) {
                m_writeFailed = true;
                return E_FAIL;
            }
            m_dataWritten += left;
            *bytesWritten += static_cast<DWORD>(left);
            break;
        }
        const std::size_t take = std::min(room, left);
        m_writeBuffer.insert(m_writeBuffer.end(), p, p + take);
        p += take;
        left -= take;
        m_dataWritten += take;
        *bytesWritten += static_cast<DWORD>(take);
    }
    return S_OK;
}

// The order matters: the samples and pad byte have to be appended before the total is patched in,
// and the commit comes last because it makes the file visible under its target name. An early
// return leaves the output uncommitted for Close to discard.
HRESULT CWaveFile::FinishWrite()
{
    if (m_writeFailed || FAILED(Flush())) {
        return E_FAIL;
    }
    if (m_dataWritten & 1) {
        const std::uint8_t pad = 0;
        if (!WriteAll(&pad, 1)) {
            return E_FAIL;
        }
    }
    const std::uint32_t headerSize = m_dataHeaderOffset + 8;
    // For PCM with 5 sample bytes this is 48 + 5 + 1 = 54 in a file of 62 bytes. The limit
    // enforced by Write keeps the sum within 32 bits.
    const std::uint64_t riffSize = headerSize - 8 + m_dataWritten + (m_dataWritten & 1);
    std::uint8_t value[4];
    PutU32(value, static_cast<std::uint32_t>(riffSize));
    if (!m_output.WriteAt(4, value, 4)) {
        return E_FAIL;
    }
    PutU32(value, 0);
    if (!m_output.WriteAt(m_factOffset, value, 4)) {
        return E_FAIL;
    }
    // The data size is stored without the pad byte, unlike the RIFF size above.
    PutU32(value, static_cast<std::uint32_t>(m_dataWritten));
    if (!m_output.WriteAt(m_dataHeaderOffset + 4, value, 4)) {
        return E_FAIL;
    }
    // On disk before it replaces the old file, so that a crash leaves one
    // complete file of the two.
    if (!m_output.Commit()) {
        return E_FAIL;
    }
    return S_OK;
}

// Returns the write state to idle and gives the buffer's memory back. It serves failed and
// abandoned writes as well as the cleanup after a commit.
void CWaveFile::DiscardWrite()
{
    m_output.Discard();
    m_writeBuffer = fast_stl::fast_vector<std::uint8_t>();
    m_dataWritten = 0;
    m_writeFailed = false;
    m_mode = Mode::None;
}

HRESULT CWaveFile::Close()
{
    if (m_memoryMode) {
        // Nothing is owned in memory mode, and the flag stays set, so the block can still be
        // rewound and read after Close.
        return S_OK;
    }
    switch (m_mode) {
    case Mode::Read:
        CloseRead();
        return S_OK;
    case Mode::Write: {
        const HRESULT hr = FinishWrite();
        // Runs whatever FinishWrite returned, so a failed Close also ends the write and a second
        // Close reports CO_E_NOTINITIALIZED.
        DiscardWrite(); // after success only the state is left to clear
        return hr;
    }
    default:
        return CO_E_NOTINITIALIZED;
    }
}

HRESULT CWaveFile::Abort()
{
    if (m_mode == Mode::Write) {
        DiscardWrite();
        return S_OK;
    }
    return Close();
}

} // namespace DSP
