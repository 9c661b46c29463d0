// Text in a movable global block, the form the clipboard takes it in, and
// guards that free or unlock such blocks.
#pragma once

#include "platform/ui/GlobalMemory.h"

#include <string>
#include <utility>

namespace GenericUtility {

// A block holding the text and its NUL (UTF-8, the platform's ANSI text);
// null when it cannot be had. The caller owns it until the clipboard does.
HGLOBAL AllocGlobalText(const std::string& text);

class CGlobalMemory {
public:
    explicit CGlobalMemory(HGLOBAL h = nullptr) : handle(h) {}
    ~CGlobalMemory()
    {
        if (handle)
            GlobalFree(handle);
    }
    CGlobalMemory(const CGlobalMemory&) = delete;
    CGlobalMemory& operator=(const CGlobalMemory&) = delete;
    // Gives the block away (to the clipboard): the guard no longer frees it.
    HGLOBAL Detach() { return std::exchange(handle, nullptr); }

    HGLOBAL handle;
};

class CGlobalLock {
public:
    explicit CGlobalLock(HGLOBAL h) : handle(h), pointer(GlobalLock(h)) {}
    ~CGlobalLock()
    {
        if (pointer)
            GlobalUnlock(handle);
    }
    CGlobalLock(const CGlobalLock&) = delete;
    CGlobalLock& operator=(const CGlobalLock&) = delete;

    HGLOBAL handle;
    void* pointer;
};

} // namespace GenericUtility
