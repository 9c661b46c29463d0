// The clipboard: text and bitmaps, on QClipboard.
//
// CF_TEXT is the platform's ANSI text. On Linux that code page is UTF-8, so
// a CF_TEXT block holds NUL-terminated UTF-8; bytes that are not UTF-8 reach
// other programs as U+FFFD, the way characters outside a Windows code page
// become its substitutes. CF_BITMAP carries a CBitmap's pixels.
//
// As on Windows, data is put and read only between OpenClipboard and
// CloseClipboard, and only one opener holds the clipboard at a time.
#pragma once

#include "platform/ui/Gdi.h"
#include "platform/ui/GlobalMemory.h"

class CWnd;

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_HDROP = 15;

// False when the clipboard is already open.
bool OpenClipboard(CWnd* owner);
bool CloseClipboard();
// Takes everything off the clipboard; the caller becomes its owner.
bool EmptyClipboard();
// CF_TEXT: the block (NUL-terminated UTF-8; what follows the first NUL is
// not text) belongs to the clipboard from now on and is freed by it. Returns
// the block, or null when the clipboard is not open or the format is not
// text; the caller still owns the block then.
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);
// CF_BITMAP: the clipboard takes the bitmap's pixels and the bitmap is left
// empty, as a bitmap whose handle was given away. False when the clipboard
// is not open or the bitmap holds nothing.
bool SetClipboardData(UINT format, CBitmap* bitmap);
// CF_TEXT: a block owned by the clipboard, valid until it is closed or
// emptied; null when it holds no text or is not open.
HGLOBAL GetClipboardData(UINT format);
// CF_BITMAP: the clipboard's image into `out` (a 32-bit bitmap); false when
// it holds none or is not open.
bool GetClipboardBitmap(CBitmap& out);
bool IsClipboardFormatAvailable(UINT format);
