#include "platform/ui/GlobalMemory.h"

#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <vector>

struct GlobalBlock {
    std::vector<unsigned char> bytes;
    int locks = 0;
};

namespace {

// Blocks alive. Handles cross threads (a worker may fill a block the UI
// thread hands to the clipboard), so the set is guarded.
std::mutex g_mutex;
std::set<HGLOBAL> g_blocks;

bool Known(HGLOBAL block) { return block && g_blocks.count(block) != 0; }

} // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes)
{
    try {
        auto* block = new GlobalBlock;
        block->bytes.assign(bytes, 0);
        std::lock_guard lock(g_mutex);
        g_blocks.insert(block);
        return block;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

void* GlobalLock(HGLOBAL block)
{
    std::lock_guard lock(g_mutex);
    if (!Known(block))
        return nullptr;
    ++block->locks;
    // A block of 0 bytes still gives a usable, distinct pointer.
    return block->bytes.empty() ? static_cast<void*>(block) : block->bytes.data();
}

bool GlobalUnlock(HGLOBAL block)
{
    std::lock_guard lock(g_mutex);
    if (!Known(block) || block->locks == 0)
        return false;
    return --block->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    {
        std::lock_guard lock(g_mutex);
        if (!Known(block))
            return block;
        g_blocks.erase(block);
    }
    delete block;
    return nullptr;
}

std::size_t GlobalSize(HGLOBAL block)
{
    std::lock_guard lock(g_mutex);
    return Known(block) ? block->bytes.size() : 0;
}
