// Hints about how the program will use large blocks of memory.
#pragma once

#include <cstddef>

namespace platform {

// Asks for large pages behind the whole 2 MiB pieces of [begin, begin + bytes)
// of a block that is about to be filled: one page fault then brings in 2 MiB
// instead of 4 KiB, which dominates the time of filling hundreds of megabytes
// once. Only a hint: nothing changes when the system declines or the block is
// small.
void AdviseLargePages(void* begin, std::size_t bytes);

} // namespace platform
