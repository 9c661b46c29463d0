#include "platform/core/Memory.h"

#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

bool PrefaultPages(void* begin, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    // madvise wants a page-aligned start; the partial first page is left to
    // the ordinary fault.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    if (page == 0 || bytes == 0 || from > UINTPTR_MAX - bytes)
        return false;
    const std::uintptr_t first = (from + page - 1) & ~(page - 1);
    const std::uintptr_t end = from + bytes;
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

void AdviseLargePages(void* begin, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    if (page == 0 || bytes == 0 || from > UINTPTR_MAX - bytes)
        return;
    // Whole pages inside the block only: the advice covers the mapping's
    // pages, and the neighbours of a heap block are not ours to change.
    const std::uintptr_t first = (from + page - 1) & ~(page - 1);
    const std::uintptr_t end = (from + bytes) & ~(page - 1);
    if (end > first)
        (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

void ReleasePages(void* begin, std::size_t bytes)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    if (page == 0 || bytes == 0 || from > UINTPTR_MAX - bytes)
        return;
    const std::uintptr_t first = (from + page - 1) & ~(page - 1);
    const std::uintptr_t end = (from + bytes) & ~(page - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

} // namespace platform
