// Movable global memory blocks: the currency of the clipboard and of drag
// and drop. A handle stays valid until GlobalFree; a handle that was freed
// (or never existed) is refused by every call instead of being dereferenced.
#pragma once

#include "platform/core/WinTypes.h"

#include <cstddef>

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;

// Null when the memory cannot be had. The contents start zeroed.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's bytes, or null for an unknown handle. Locks are counted.
void* GlobalLock(HGLOBAL block);
// False when the block is no longer locked afterwards (or unknown).
bool GlobalUnlock(HGLOBAL block);
// Null on success, the handle itself when it is unknown.
HGLOBAL GlobalFree(HGLOBAL block);
// 0 for an unknown handle.
std::size_t GlobalSize(HGLOBAL block);
