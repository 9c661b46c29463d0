/*
 * Copies a string into a new global block that a guard frees on failure.
 */
#include "common/ui/GenericUtility/GlobalText.h"

#include <cstring>

namespace GenericUtility {

HGLOBAL AllocGlobalText(const std::string& text)
{
    CGlobalMemory block(GlobalAlloc(GMEM_MOVEABLE, text.size() + 1));
    if (!block.handle)
        return nullptr;
    {
        CGlobalLock lock(block.handle);
        if (!lock.pointer)
            return nullptr;
        std::memcpy(lock.pointer, text.c_str(), text.size() + 1);
    }
    // The lock's scope has closed, so the block leaves here unlocked.
    return block.Detach();
}

} // namespace GenericUtility
