/*
 * Asks the kernel to back, resize or give back memory in whole pages. The block functions keep no
 * record of a block: they work out its mapped length again from the caller's byte count through
 * MappingBytes, so resizing and freeing depend on being given the right size. The page functions
 * first fit the caller's range to page boundaries.
 */
#include "platform/core/Memory.h"

#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

std::uint64_t GetPhysicalMemorySize()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

bool PrefaultPages(void* begin, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    // madvise wants a page-aligned start; the partial first page is left to
    // the ordinary fault.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    // The last test keeps from + bytes from wrapping round the address space.
    if (page == 0 || bytes == 0 || from > UINTPTR_MAX - bytes)
        return false;
    const std::uintptr_t first = (from + page - 1) & ~(page - 1);
    const std::uintptr_t end = from + bytes;
    // The range ends inside its partial first page, so there is nothing to populate.
    if (end <= first)
        return true;
    int rc;
    do
        rc = ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
#else
    (void)begin;
    (void)bytes;
    return false;
#endif
}

namespace {

// Mappings are whole large pages, so that the system can place them on a
// large-page boundary and back every part with large pages.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t MappingBytes(std::size_t bytes)
{
    // Rounds up to 2 MiB: 5 MiB becomes 6 MiB. Both a zero count and one too big to round give 0,
    // which callers take as failure.
    return bytes > SIZE_MAX - (kLargePage - 1) ? 0 : (bytes + kLargePage - 1) & ~(kLargePage - 1);
}

} // namespace

void* AllocateLargeBlock(std::size_t bytes)
{
    const std::size_t length = MappingBytes(bytes);
    if (length == 0)
        return nullptr;
    void* block = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
#ifdef MADV_HUGEPAGE
    (void)::madvise(block, length, MADV_HUGEPAGE);
#endif
    return block;
}

void* ResizeLargeBlock(void* block, std::size_t oldBytes, std::size_t newBytes)
{
    const std::size_t oldLength = MappingBytes(oldBytes);
    const std::size_t newLength = MappingBytes(newBytes);
    if (newLength == 0)
        return nullptr;
    // Growing from 5 to 6 MiB stays within the same 6 MiB mapping.
    if (newLength == oldLength)
        return block;
    // The block may move, so after success only the returned address is valid.
    void* moved = ::mremap(block, oldLength, newLength, MREMAP_MAYMOVE);
    return moved == MAP_FAILED ? nullptr : moved;
}

void FreeLargeBlock(void* block, std::size_t bytes)
{
    if (block != nullptr)
        ::munmap(block, MappingBytes(bytes));
}

void ReleasePages(void* begin, std::size_t bytes)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    if (page == 0 || bytes == 0 || from > UINTPTR_MAX - bytes)
        return;
    const std::uintptr_t first = (from + page - 1) & ~(page - 1);
    // Rounded down, unlike in PrefaultPages, because dropping a shared last page would zero a
    // neighbour's bytes. With 4096-byte pages, 0x2000 bytes from 0x1800 release only 0x2000 to
    // 0x3000.
    const std::uintptr_t end = (from + bytes) & ~(page - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

} // namespace platform
