// Handing a link to the desktop (the browser or the mail program). Only
// web and mail addresses are handed over: a text from outside must not
// start a program or open a local file.
#pragma once

#include <functional>
#include <string>

namespace platform::ui {

// True for an absolute http:// or https:// address with a host, or a
// mailto: address; no white space or control characters anywhere.
bool IsDesktopLink(const std::wstring& text);

// Opens the link with the desktop's handler; false when it is refused or cannot be opened.
bool OpenWithDesktop(const std::wstring& text);

// Test seam: links that pass the check go to the opener instead of the
// desktop. An empty function restores the desktop. Returns the previous one.
using DesktopOpener = std::function<bool(const std::wstring& link)>;
DesktopOpener SetDesktopOpener(DesktopOpener opener);

} // namespace platform::ui
