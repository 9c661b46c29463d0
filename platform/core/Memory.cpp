#include "platform/core/Memory.h"

#include <cstdint>
#include <sys/mman.h>

namespace platform {

void AdviseLargePages(void* begin, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    if (bytes < 2 * kLarge || from > UINTPTR_MAX - bytes)
        return;
    const std::uintptr_t first = (from + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t last = (from + bytes) & ~(kLarge - 1);
    if (last > first)
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

} // namespace platform
