// Giving memory pages back to the system while keeping the addresses.
#pragma once

#include <cstddef>

namespace platform {

// Returns the physical pages lying wholly inside [begin, begin + bytes) to
// the system; the range stays mapped and reads as zero afterwards. Partial
// pages at either end are left alone, so any block of this process may be
// passed. Only for bytes that are no longer needed.
void ReleasePages(void* begin, std::size_t bytes);

// Backs the whole pages inside the range with memory in one go, ahead of a
// large copy into a fresh block: far cheaper than taking a fault per page.
// The contents are unchanged. Advice only; a system without it does nothing.
void PrefaultPages(void* begin, std::size_t bytes);

} // namespace platform
