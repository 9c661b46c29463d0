// Preparing large blocks of memory before they are filled, and giving back
// the memory of bytes no longer needed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Bytes of physical memory of the machine; 0 when the system does not tell.
std::uint64_t GetPhysicalMemorySize();

// Makes the system back [begin, begin + bytes) of a block the caller owns
// with memory now (the contents stay as they are), so that filling it later
// takes no page faults. Done on another thread while this one fills the
// block from the front, the faults of hundreds of megabytes no longer hold
// up the filling. Only a preparation: false (and nothing changed) when the
// system cannot do it.
bool PrefaultPages(void* begin, std::size_t bytes);

// Blocks of at least this many bytes are worth backing with large pages.
constexpr std::size_t LargePageBlockBytes = std::size_t{4} << 20;

// Blocks of LargePageBlockBytes and more, mapped on their own and backed by
// large pages where the system has them. Under a hypervisor every small page
// of fresh memory costs a fault in the guest and one in the host, so that
// filling a few hundred megabytes takes seconds; large pages take a
// five-hundredth of those faults. The advice covers each whole mapping, so a
// block grows by remapping its pages, never by copying them. Null when the
// system has no memory; a failed resize leaves the block as it was. bytes
// must be the size the block was allocated or last resized with.
void* AllocateLargeBlock(std::size_t bytes);
void* ResizeLargeBlock(void* block, std::size_t oldBytes, std::size_t newBytes);
void FreeLargeBlock(void* block, std::size_t bytes);

// Returns the physical pages lying wholly inside [begin, begin + bytes) to
// the system; the range stays mapped and reads as zero afterwards. Partial
// pages at either end are left alone, so any block of this process may be
// passed. Only for bytes that are no longer needed; when the system refuses,
// the pages simply stay in use.
void ReleasePages(void* begin, std::size_t bytes);

} // namespace platform
