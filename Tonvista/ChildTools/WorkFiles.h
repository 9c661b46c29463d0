// The work folder at each use, and files of it dragged out of a window.
#pragma once

#include "platform/ui/Window.h"

#include <functional>
#include <string>

namespace Utils {

// Makes the work folder again when it has gone. Empty when it is there;
// otherwise the message that it cannot be made, naming it.
std::string PrepareWorkFolder(const std::string& folder);

// Empty when a file can be written into the work folder now (a small one is
// written and removed); otherwise the message that the folder, named, could
// not be written: full, or refusing writes.
std::string CheckWorkFolderTakesFiles(const std::string& folder);

// Drags a file of the work folder out of the owner window: `name` made a
// valid file name and, when the file system would refuse it, shortened,
// then `extension`. write(path) makes the file just before the drop; when
// the folder or the file cannot be made, the drop is refused (the target
// receives nothing) and a box tells why. True when a target took the file.
bool DragWorkFileOut(CWnd* owner, const std::string& name, const std::string& extension,
                     const std::function<bool(const std::string& path)>& write);

} // namespace Utils
