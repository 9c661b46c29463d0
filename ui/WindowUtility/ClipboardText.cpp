/*
 * Puts a bitmap or text on the clipboard and reads text back. Each function holds a local
 * CClipboard, whose destructor closes the clipboard on every return path. Text is converted to
 * UTF-8 on the way in and back to wide characters on the way out.
 */
#include "ui/WindowUtility/ClipboardText.h"

#include "common/GenericUtility/Utf8.h"
#include "common/ui/GenericUtility/GlobalText.h"

#include <cstring>

namespace WindowUtility {

bool CClipboard::Open(bool empty)
{
    Close();
    isOpen = OpenClipboard(nullptr);
    if (isOpen && empty)
        EmptyClipboard();
    return isOpen;
}

void CClipboard::Close()
{
    // The flag limits closing to an open made by this object, so repeated calls and the destructor
    // do no harm.
    if (isOpen)
        CloseClipboard();
    isOpen = false;
}

bool SetClipboardBitmap(CBitmap* bitmap)
{
    CClipboard clipboard;
    // The tests run left to right, so a null bitmap leaves the clipboard's present content alone.
    return bitmap && clipboard.Open(true) && SetClipboardData(CF_BITMAP, bitmap);
}

bool SetClipboardText(const std::wstring& text)
{
    CClipboard clipboard;
    if (!clipboard.Open(true))
        return false;
    GenericUtility::CGlobalMemory block(GenericUtility::AllocGlobalText(GenericUtility::WideToUtf8(text)));
    if (!block.handle || !SetClipboardData(CF_TEXT, block.handle))
        return false; // the guard frees a block the clipboard did not take
    // After a successful SetClipboardData the system owns the block; without the detach the guard
    // would free memory the clipboard still uses.
    block.Detach();
    return true;
}

std::wstring GetClipboardText()
{
    CClipboard clipboard;
    if (!clipboard.Open(false))
        return {};
    const HGLOBAL block = GetClipboardData(CF_TEXT);
    if (!block)
        return {};
    // Declared after the clipboard guard, so the block is unlocked before the clipboard closes.
    // The block stays the clipboard's property and is not freed here.
    GenericUtility::CGlobalLock lock(block);
    if (!lock.pointer)
        return {};
    // The text ends at the first NUL, and never past the block.
    const auto* bytes = static_cast<const char*>(lock.pointer);
    const std::size_t size = GlobalSize(block);
    const std::size_t length = strnlen(bytes, size);
    return GenericUtility::Utf8ToWide(std::string(bytes, length));
}

} // namespace WindowUtility
