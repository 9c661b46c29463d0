// The clipboard for the windows' copy commands: a guard that keeps it open,
// bitmaps, and text (the platform's ANSI text, UTF-8 here).
#pragma once

#include "platform/ui/Clipboard.h"

#include <string>

namespace WindowUtility {

class CClipboard {
public:
    CClipboard() = default;
    ~CClipboard() { Close(); }
    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;

    // Closes first when open; with empty, takes everything off it once open.
    bool Open(bool empty);
    void Close();
    bool IsOpen() const { return isOpen; }

private:
    bool isOpen = false;
};

// The bitmap's pixels go to the clipboard, which owns them from then on (the
// bitmap is left empty); false when it could not be set.
bool SetClipboardBitmap(CBitmap* bitmap);
bool SetClipboardText(const std::wstring& text);
// Empty when the clipboard cannot be opened or holds no text.
std::wstring GetClipboardText();

} // namespace WindowUtility
