// Files dropped onto a window: WM_DROPFILES with a drop handle.
//
// A window that calls DragAcceptFiles takes drops of text/uri-list; the
// local files among the URLs reach it as one WM_DROPFILES whose wParam is
// the drop handle, with the names in the order they were dropped. Names may
// be of any length: read them with DragQueryFileString, or ask
// DragQueryFile for the length first. The handle lives until DragFinish or,
// at the latest, until the message returns; a handle used after that is
// refused, not dereferenced.
#pragma once

#include "platform/ui/Window.h"

#include <string>
#include <vector>

class QDropEvent;
class QMimeData;

// Accepts (or stops accepting) files dropped onto the window.
void DragAcceptFiles(CWnd* wnd, bool accept);

// With index 0xFFFFFFFF: the number of names. Otherwise, with no buffer:
// the length of name `index` in characters. With a buffer: copies the name
// and its NUL and returns its length; a buffer too small for the whole name
// receives an empty string and 0 is returned, since a cut name would point
// at another file.
UINT DragQueryFile(HDROP drop, UINT index, wchar_t* buffer, UINT size);
// The name, UTF-8; empty for an unknown handle or index.
std::string DragQueryFileString(HDROP drop, UINT index);
// Where the drop happened, in the client coordinates of the window; false
// for an unknown handle.
bool DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);

namespace platform::ui {

// The local file names of text/uri-list data, in order; other URLs left out.
std::vector<std::string> DroppedFileNames(const QMimeData& data);
// Sends WM_DROPFILES with the names to the window, as a drop at `point`
// (client coordinates) does. False when there is no name or no window.
bool DeliverDroppedFiles(CWnd* wnd, const std::vector<std::string>& names, POINT point);
// The window host's drag enter, move and drop events: files are taken only
// by a window that accepts them, and only when the data holds a local file.
void HandleFileDrag(HWND window, QDropEvent* event);

} // namespace platform::ui
