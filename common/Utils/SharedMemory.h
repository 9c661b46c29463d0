// A named shared-memory block with its mutex and two auto-reset events, the
// channel through which the analyser and its child programs exchange sound and
// progress. The same class serves every program.
//
// Layout of a block: a little-endian 32-bit size word (data bytes in use),
// then the data, then unused room up to the end of the mapping.
#pragma once

#include "platform/core/SharedMemory.h"
#include "platform/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Utils {

// Room for an object name, terminator included; longer names are cut.
constexpr std::size_t kObjectNameLength = 260;

// The rule for the name of a block, the same for every program: not empty
// and without "/" (that would make it a path, not a name). Blocks are created
// and opened only under such names.
bool IsBlockName(std::wstring_view name);

// Copies `base` and appends `suffix` into `buffer` of `length` characters,
// cutting silently so that the result is always terminated.
void JoinObjectName(wchar_t* buffer, std::size_t length, const wchar_t* base, const wchar_t* suffix);

class CMutexHandle {
public:
    bool Create(const wchar_t* name);
    bool Open(const wchar_t* name);
    // WAIT_OBJECT_0, WAIT_ABANDONED (the previous holder died; the caller owns
    // the mutex now), WAIT_TIMEOUT or WAIT_FAILED (also without a mutex).
    DWORD Wait(DWORD milliseconds);
    bool Release();
    // Drops every ownership the calling thread has.
    void ReleaseAll();
    void Close();
    bool IsNull() const { return !mutex_.IsOpen(); }

private:
    platform::SharedMutex mutex_;
};

class CEventHandle {
public:
    bool Create(const wchar_t* name);
    bool Open(const wchar_t* name);
    bool CreateSuffixed(const wchar_t* base, const wchar_t* suffix);
    bool OpenSuffixed(const wchar_t* base, const wchar_t* suffix);
    // Both do nothing (and give false) without an event.
    bool Set();
    bool Reset();
    // WAIT_OBJECT_0 consumes the signal; WAIT_ABANDONED when the creator has
    // gone and nobody can set the event any more.
    DWORD Wait(DWORD milliseconds);
    // A 0 ms test that consumes the signal.
    bool Test() { return Wait(0) == WAIT_OBJECT_0; }
    void Close();
    bool IsNull() const { return !event_.IsOpen(); }

private:
    platform::SharedEvent event_;
};

// The mapping half of a block.
class CFileMapping {
public:
    CFileMapping() = default;
    CFileMapping(const CFileMapping&) = delete;
    CFileMapping& operator=(const CFileMapping&) = delete;
    ~CFileMapping() { Close(); }

    // Creates the mapping for `size` data bytes plus `extra` room: pageSize ×
    // (⌊(size + extra + 3) / pageSize⌋ + 1) bytes, at most 4 GiB − 1; sets the
    // size word to `size`.
    bool Create(const wchar_t* name, std::uint32_t size, std::uint32_t extra, bool writable);
    bool Open(const wchar_t* name, bool writable);
    bool Map(const wchar_t* name, std::uint32_t size, std::uint32_t extra, bool writable, bool create);
    void Close();

    // The data (view + 4); null when not mapped.
    unsigned char* GetData() const;
    // The size word as it was when created or opened (or last grown).
    std::uint32_t GetSize() const { return size_; }
    // Data bytes the mapping holds (mapping size − 4) for the creator; 0 for
    // a process that opened the block.
    std::uint32_t GetCapacity() const { return capacity_; }
    const std::wstring& GetName() const { return name_; }
    bool IsWritable() const { return writable_; }

    // Data bytes this process has mapped (view size − 4), 0 when closed.
    std::uint64_t GetMappedDataBytes() const;
    // The current size word; false when closed or when it claims more bytes
    // than this process has mapped (a peer's word is never trusted further).
    bool ReadSizeWord(std::uint32_t& value) const;
    // Writes the size word (writable views only, and never beyond the view).
    bool WriteSizeWord(std::uint32_t value);
    // Copies bytes into the data at offset (writable views only, never
    // beyond the view); the quick way for large blocks.
    bool WriteData(std::uint64_t offset, const void* bytes, std::uint64_t size);

    // The mapping size for `size` + `extra` data bytes; 0 when it exceeds
    // the 32-bit limit of a block.
    static std::uint64_t MappingBytes(std::uint64_t size, std::uint64_t extra);
    // `extra`, or less where size + extra would pass the 32-bit limit of a
    // block while size alone still fits.
    static std::uint64_t FitExtraRoom(std::uint64_t size, std::uint64_t extra);

protected:
    // Creator only: makes room for `newSize` data bytes, growing the mapping
    // with `extra` spare room when it does not fit, and sets the size word.
    bool Resize(std::uint32_t newSize, std::uint32_t extra);

private:
    platform::SharedMapping mapping_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    std::wstring name_;
    bool writable_ = true;
};

class CSharedMemory : public CFileMapping {
public:
    CSharedMemory() = default;
    ~CSharedMemory() { Close(); }

    // Creates the mutex (not owned), the two events (auto reset, not
    // signalled) and the mapping; false when any of them already exists or
    // cannot be made.
    bool Create(const wchar_t* name, std::uint32_t size, std::uint32_t extra, bool writable);
    bool Open(const wchar_t* name, bool writable);
    void Close();

    // Creator only, for writers that append: makes the size word `newSize`,
    // growing the block by max(page size, old size / 128) spare bytes when it
    // does not fit. Other processes must open the block only afterwards.
    bool Grow(std::uint32_t newSize);

    CMutexHandle& GetMutex() { return mutex_; }
    CEventHandle& GetWriteEvent() { return writeEvent_; }
    CEventHandle& GetReadEvent() { return readEvent_; }

    // Holds the block's mutex for a scope. `IsLocked` is true only for a
    // clean take; when the previous holder died the mutex is owned all the
    // same and released at the end of the scope, so it never stays taken.
    class Lock {
    public:
        explicit Lock(CSharedMemory& block);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        bool IsLocked() const { return locked_; }

    private:
        CSharedMemory* block_;
        bool locked_ = false;
        bool owned_ = false;
    };

private:
    CMutexHandle mutex_;
    CEventHandle writeEvent_;
    CEventHandle readEvent_;
};

} // namespace Utils
