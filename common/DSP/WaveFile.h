// RIFF WAVE files: reading, writing, and a block of PCM in memory read like a
// file.
//
// Layout written (little-endian): "RIFF" size "WAVE", "fmt " with the first
// 16 bytes of the format record for PCM (tag 1) or the whole record plus its
// cbSize extra bytes for other tags, "fact" of 4 bytes holding 0, "data" with
// the interleaved samples and one pad byte 0 after an odd data size (counted
// in the RIFF size only).
//
// Reading finds "fmt " and "data" among the chunks of the RIFF form in any
// order and skips every other chunk. Malformed input fails Open with E_FAIL:
// no RIFF/WAVE form, "fmt " missing, shorter than 16 bytes or holding fewer
// extra bytes than its cbSize says, "data" missing, "fmt " or "data" running
// past the end of the file or placed after a chunk that does (the RIFF size
// may exceed the file), a frame size, channel count or sample rate of 0, a PCM
// or float record whose nBlockAlign does not match channels and bits, or a
// data size that is not whole frames. Open does not decide which formats the
// program can process: callers check GetFormat() with
// DSP::IsSupportedExternalWaveFormat. When no file of the name can be opened,
// reading falls back to the program's compiled-in resource of that name and
// type "WAVE", then "WAV".
//
// Writing never harms an existing file of the same name: the bytes go to a
// temporary file in the same folder, and only a successful Close renames it
// over the target. A failed Write, Abort, a new Open, or destroying the
// object before a successful Close discards the temporary file and leaves the
// target as it was. A file that would exceed the 32-bit RIFF sizes is refused
// at the Write that would overflow them. A symbolic link is written through
// (the link stays), the replaced file's permission bits are kept, and a
// target that exists but is not a regular, writable file is refused.
//
// Results: S_OK; E_FAIL for any file or format failure; E_INVALIDARG for a
// missing argument; E_NOTIMPL for writing in memory mode;
// CO_E_NOTINITIALIZED when nothing is open. One thread at a time.
#pragma once

#include "common/fast_stl/fast_vector.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileReader.h"
#include "platform/core/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace DSP {

constexpr DWORD WAVEFILE_READ = 1;
constexpr DWORD WAVEFILE_WRITE = 2;

class CWaveFile {
public:
    CWaveFile();
    // Closes a file open for reading; an unfinished write is discarded.
    ~CWaveFile();
    CWaveFile(const CWaveFile&) = delete;
    CWaveFile& operator=(const CWaveFile&) = delete;

    // mode WAVEFILE_READ: opens path (format unused); the format block then
    // belongs to this object. Any other mode writes a new file with format,
    // which is borrowed and must stay valid until Close. Whatever was open is
    // closed first (an unfinished write discarded).
    HRESULT Open(const char* path, const WAVEFORMATEX* format, DWORD mode);
    HRESULT Open(const std::string& path, const WAVEFORMATEX* format, DWORD mode)
    {
        return Open(path.c_str(), format, mode);
    }

    // Wraps size bytes of PCM in format (both borrowed) for ResetFile,
    // SetReadOffset and Read.
    HRESULT OpenFromMemory(const void* data, std::uint64_t size, const WAVEFORMATEX* format);

    // Bytes of samples: the data chunk size when reading, the block size in
    // memory mode, 0 otherwise.
    std::uint64_t GetSize() const { return m_dataSize; }
    // The format record (18 + cbSize bytes), null when none.
    const WAVEFORMATEX* GetFormat() const { return m_format; }

    // Rewinds reading to the first sample.
    HRESULT ResetFile();

    // Copies up to size bytes of samples, never past the data chunk; 0 at its
    // end. E_FAIL when the file ends before its data chunk does. In memory
    // mode bytesRead may be null.
    HRESULT Read(void* buffer, DWORD size, DWORD* bytesRead);

    // Memory mode only: the next Read starts offset bytes into the block
    // (at most its end); E_NOTIMPL otherwise.
    HRESULT SetReadOffset(std::uint64_t offset);

    // Appends size bytes of samples. A failure (also a file growing past the
    // 32-bit sizes, which writes nothing) makes the following Close fail.
    HRESULT Write(DWORD size, const void* data, DWORD* bytesWritten);

    // Writing: completes the chunk sizes, sets "fact" to 0, flushes the file
    // to disk and renames it over the target; on any failure the target is
    // untouched and the temporary file removed. Reading: closes the file.
    HRESULT Close();

    // Writing: discards everything written; the target stays as it was.
    // Otherwise the same as Close.
    HRESULT Abort();

    // The largest data chunk a file of this format can hold with 32-bit RIFF
    // sizes (the RIFF size counts the header chunks and the pad byte).
    static std::uint64_t MaxDataSize(const WAVEFORMATEX& format);

private:
    HRESULT OpenRead(const char* path);
    HRESULT OpenWrite(const char* path, const WAVEFORMATEX* format);
    HRESULT ReadHeader();
    HRESULT WriteHeader(const WAVEFORMATEX* format);
    HRESULT Flush();
    HRESULT FinishWrite();
    void DiscardWrite();
    void CloseRead();
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& got) const;
    bool WriteAll(const void* data, std::size_t size);

    enum class Mode { None, Read, Write };

    const WAVEFORMATEX* m_format = nullptr;
    // The format read last; kept until the next read or destruction, so it
    // may serve as the borrowed format of a following write or memory mode.
    std::unique_ptr<std::uint8_t[]> m_formatBlock;
    platform::CFileReader m_file;
    Mode m_mode = Mode::None;
    std::uint64_t m_dataSize = 0;

    // reading: a file or the copy of a resource
    std::uint64_t m_sourceSize = 0;
    std::uint64_t m_dataStart = 0;
    std::uint64_t m_readPos = 0;
    std::uint64_t m_dataLeft = 0;
    fast_stl::fast_vector<std::uint8_t> m_resourceCopy;
    bool m_fromResource = false;

    // writing: into a temporary file that replaces the target on Close
    platform::CAtomicFile m_output;
    fast_stl::fast_vector<std::uint8_t> m_writeBuffer;
    std::uint64_t m_dataWritten = 0;
    std::uint64_t m_maxData = 0;
    std::uint32_t m_factOffset = 0;
    std::uint32_t m_dataHeaderOffset = 0;
    bool m_writeFailed = false;

    // memory mode
    bool m_memoryMode = false;
    const std::uint8_t* m_memoryStart = nullptr;
    const std::uint8_t* m_memoryPos = nullptr;
    std::uint64_t m_memorySize = 0;
};

} // namespace DSP
