/*
 * Implements a named block shared between processes: a mapping that starts with a 4-byte size
 * word, guarded by a mutex and paired with two events whose names are the block's name plus a
 * suffix. Creating any of these succeeds only for a fresh object, so a name already in use makes
 * Create fail. The creator may grow the block; a process that opened it cannot. Current sizes come
 * from ReadSizeWord, because the cached size_ does not follow what another process writes. Offsets
 * given by callers count from the data, 4 bytes past the start of the view.
 */
#include "common/Utils/SharedMemory.h"

#include <algorithm>
#include <cstring>

namespace Utils {

bool IsBlockName(std::wstring_view name) { return !name.empty() && name.find(L'/') == std::wstring_view::npos; }

void JoinObjectName(wchar_t* buffer, std::size_t length, const wchar_t* base, const wchar_t* suffix)
{
    if (!buffer || length == 0)
        return;
    std::size_t n = 0;
    for (const wchar_t* part : {base, suffix}) {
        if (!part)
            continue;
        // The test on n + 1 keeps one place free for the terminator: with length 4, "ab" and "cd"
        // give "abc".
        for (; *part && n + 1 < length; ++part)
            buffer[n++] = *part;
    }
    buffer[n] = L'\0';
}

namespace {
std::wstring Joined(const wchar_t* base, const wchar_t* suffix)
{
    wchar_t buffer[kObjectNameLength];
    JoinObjectName(buffer, kObjectNameLength, base, suffix);
    return buffer;
}
} // namespace

// --- CMutexHandle ---------------------------------------------------------

bool CMutexHandle::Create(const wchar_t* name)
{
    return name && mutex_.Create(Joined(name, nullptr)) == platform::CreateResult::Created;
}

bool CMutexHandle::Open(const wchar_t* name) { return name && mutex_.Open(Joined(name, nullptr)); }

DWORD CMutexHandle::Wait(DWORD milliseconds) { return mutex_.Wait(milliseconds); }

bool CMutexHandle::Release() { return mutex_.Release(); }

void CMutexHandle::ReleaseAll()
{
    // A mutex can be taken several times by one thread, and each take needs its own release; the
    // loop ends when Release reports that nothing is left to give back.
    while (mutex_.Release()) {
    }
}

void CMutexHandle::Close() { mutex_.Close(); }

// --- CEventHandle ---------------------------------------------------------

bool CEventHandle::Create(const wchar_t* name)
{
    return name && event_.Create(Joined(name, nullptr)) == platform::CreateResult::Created;
}

bool CEventHandle::Open(const wchar_t* name) { return name && event_.Open(Joined(name, nullptr)); }

bool CEventHandle::CreateSuffixed(const wchar_t* base, const wchar_t* suffix)
{
    return base && event_.Create(Joined(base, suffix)) == platform::CreateResult::Created;
}

bool CEventHandle::OpenSuffixed(const wchar_t* base, const wchar_t* suffix)
{
    return base && event_.Open(Joined(base, suffix));
}

bool CEventHandle::Set() { return event_.Set(); }

bool CEventHandle::Reset() { return event_.Reset(); }

DWORD CEventHandle::Wait(DWORD milliseconds) { return event_.Wait(milliseconds); }

void CEventHandle::Close() { event_.Close(); }

// --- CFileMapping ---------------------------------------------------------

std::uint64_t CFileMapping::MappingBytes(std::uint64_t size, std::uint64_t extra)
{
    // In 64 bits: sizes near 4 GiB must not wrap into a small mapping.
    const std::uint64_t page = platform::PageSize();
    // The + 3 and + 1 together round size + extra + 4 up to whole pages, the 4 being the size
    // word. With 4096-byte pages, 4092 data bytes give 4095 / 4096 + 1 = 1 page, and 4093 give 2.
    const std::uint64_t bytes = page * ((size + extra + 3) / page + 1);
    return bytes > 0xFFFFFFFFull ? 0 : bytes;
}

std::uint64_t CFileMapping::FitExtraRoom(std::uint64_t size, std::uint64_t extra)
{
    if (MappingBytes(size, extra) != 0)
        return extra;
    // Spare room is only a convenience: near the 32-bit limit it shrinks so
    // that the data itself still fits.
    const std::uint64_t page = platform::PageSize();
    const std::uint64_t limit = 0xFFFFFFFFull / page * page;
    // The largest extra that still fits: size + extra + 3 becomes limit - 1, which MappingBytes
    // rounds to exactly `limit`. A size that leaves no such room gets 0, and MappingBytes then
    // decides whether the size alone fits.
    return size + 4 >= limit ? 0 : limit - 4 - size;
}

bool CFileMapping::Create(const wchar_t* name, std::uint32_t size, std::uint32_t extra, bool writable)
{
    return Map(name, size, extra, writable, true);
}

bool CFileMapping::Open(const wchar_t* name, bool writable) { return Map(name, 0, 0, writable, false); }

bool CFileMapping::Map(const wchar_t* name, std::uint32_t size, std::uint32_t extra, bool writable, bool create)
{
    // This is CFileMapping's own Close, which is not virtual, so the mutex and events that
    // CSharedMemory has set up just before calling here stay open.
    Close();
    if (!name || !IsBlockName(name))
        return false;
    const std::wstring joined = Joined(name, nullptr);
    if (create) {
        const std::uint64_t bytes = MappingBytes(size, FitExtraRoom(size, extra));
        if (bytes == 0 || mapping_.Create(joined, bytes, size, writable) != platform::CreateResult::Created)
            return false;
        size_ = size;
        capacity_ = static_cast<std::uint32_t>(bytes - 4);
    } else {
        if (!mapping_.Open(joined, writable))
            return false;
        std::uint32_t word = 0;
        // A block whose size word claims more than this process has mapped is refused at once, so
        // size_ starts out within the view.
        if (!ReadSizeWord(word)) {
            mapping_.Close();
            return false;
        }
        size_ = word;
        capacity_ = 0;
    }
    name_ = joined;
    writable_ = writable;
    return true;
}

void CFileMapping::Close()
{
    mapping_.Close();
    size_ = 0;
    capacity_ = 0;
    name_.clear();
    writable_ = true;
}

unsigned char* CFileMapping::GetData() const
{
    auto* view = static_cast<unsigned char*>(mapping_.View());
    return view ? view + 4 : nullptr;
}

std::uint64_t CFileMapping::GetMappedDataBytes() const { return mapping_.View() ? mapping_.ViewSize() - 4 : 0; }

bool CFileMapping::ReadSizeWord(std::uint32_t& value) const
{
    const void* view = mapping_.View();
    if (!view)
        return false;
    std::uint32_t word;
    std::memcpy(&word, view, sizeof word);
    if (word > GetMappedDataBytes())
        return false;
    // Assigned only on success; on failure the caller's variable keeps its value. The word is
    // copied out once, so the value tested is the value returned even if a peer changes it
    // meanwhile.
    value = word;
    return true;
}

// Leaves size_ alone; Resize brings it up to date itself.
bool CFileMapping::WriteSizeWord(std::uint32_t value)
{
    void* view = mapping_.View();
    if (!view || !mapping_.IsWritable() || value > GetMappedDataBytes())
        return false;
    std::memcpy(view, &value, sizeof value);
    return true;
}

bool CFileMapping::WriteData(std::uint64_t offset, const void* bytes, std::uint64_t size)
{
    // An empty write succeeds on an open block, whatever its offset, and fails on a closed one.
    if (!mapping_.View() || size == 0)
        return size == 0 && mapping_.View();
    // The offset is compared before 4 is added, so a huge offset cannot wrap round to the start of
    // the block.
    return offset <= GetMappedDataBytes() && mapping_.WriteAt(4 + offset, bytes, size);
}

bool CFileMapping::Resize(std::uint32_t newSize, std::uint32_t extra)
{
    if (!mapping_.View() || !mapping_.IsCreator() || !mapping_.IsWritable())
        return false;
    // A size within capacity_ changes only the size word, so shrinking keeps the mapping and its
    // room for later growth.
    if (newSize > capacity_) {
        const std::uint64_t bytes = MappingBytes(newSize, FitExtraRoom(newSize, extra));
        // The object grows in place, keeping its name and the bytes in use.
        if (bytes == 0 || !mapping_.Grow(bytes))
            return false;
        capacity_ = static_cast<std::uint32_t>(bytes - 4);
    }
    // Comes after the growth because WriteSizeWord rejects a value larger than the current view.
    if (!WriteSizeWord(newSize))
        return false;
    size_ = newSize;
    return true;
}

// --- CSharedMemory --------------------------------------------------------

bool CSharedMemory::Create(const wchar_t* name, std::uint32_t size, std::uint32_t extra, bool writable)
{
    Close();
    if (!name || !IsBlockName(name))
        return false;
    // Stops at the first object that exists or fails; what was made before
    // stays held until Close.
    return mutex_.Create(Joined(name, L"$Mutex").c_str()) && writeEvent_.CreateSuffixed(name, L"$WriteEvent") &&
           readEvent_.CreateSuffixed(name, L"$ReadEvent") && CFileMapping::Create(name, size, extra, writable);
}

bool CSharedMemory::Open(const wchar_t* name, bool writable)
{
    Close();
    if (!name || !IsBlockName(name))
        return false;
    const bool ok = mutex_.Open(Joined(name, L"$Mutex").c_str()) && writeEvent_.OpenSuffixed(name, L"$WriteEvent") &&
                    readEvent_.OpenSuffixed(name, L"$ReadEvent") && CFileMapping::Open(name, writable);
    // Unlike Create, a partly successful Open gives back what it had opened.
    if (!ok)
        Close();
    return ok;
}

void CSharedMemory::Close()
{
    // Ownership is dropped before the handle goes, so a thread that closes the block while holding
    // its mutex does not leave the others waiting.
    if (!mutex_.IsNull()) {
        mutex_.ReleaseAll();
        mutex_.Close();
    }
    writeEvent_.Close();
    readEvent_.Close();
    CFileMapping::Close();
}

bool CSharedMemory::Grow(std::uint32_t newSize)
{
    // Growing in proportion to the size keeps appending writers from enlarging the mapping on each
    // call. With 4096-byte pages the share overtakes the page size above 512 KiB; a block of 1 GiB
    // gets 8 MiB spare.
    const std::uint32_t extra = std::max(platform::PageSize(), GetSize() / 128);
    return Resize(newSize, extra);
}

CSharedMemory::Lock::Lock(CSharedMemory& block) : block_(&block)
{
    // Without a mutex the lock owns nothing, the destructor releases nothing, and the scope runs
    // unguarded.
    if (block.mutex_.IsNull())
        return;
    const DWORD r = block.mutex_.Wait(INFINITE);
    locked_ = r == WAIT_OBJECT_0;
    owned_ = locked_ || r == WAIT_ABANDONED;
}

CSharedMemory::Lock::~Lock()
{
    if (owned_)
        block_->mutex_.Release();
}

} // namespace Utils
