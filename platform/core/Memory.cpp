#include "platform/core/Memory.h"

#include "platform/core/SharedMemory.h"

#include <cstdint>

#include <sys/mman.h>

namespace platform {

namespace {

// Advice for the whole pages inside the range; failure leaves things as they
// were, which is always correct.
void Advise(void* begin, std::size_t bytes, int advice)
{
    const std::uintptr_t page = PageSize();
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (from + page - 1) / page * page;
    const std::uintptr_t end = (from + bytes) / page * page;
    if (bytes == 0 || end <= first)
        return;
    madvise(reinterpret_cast<void*>(first), end - first, advice);
}

} // namespace

void ReleasePages(void* begin, std::size_t bytes)
{
    Advise(begin, bytes, MADV_DONTNEED);
}

void PrefaultPages(void* begin, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    Advise(begin, bytes, MADV_POPULATE_WRITE); // older kernels refuse it: the copy then faults as usual
#else
    (void)begin;
    (void)bytes;
#endif
}

} // namespace platform
