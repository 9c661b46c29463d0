// The file and folder choices of the analyser: they start in the folder
// last chosen and remember the one chosen now.
#pragma once

#include "platform/ui/FileDialog.h"

#include <functional>
#include <string>
#include <vector>

namespace Dialog {

// Where the last visited folder is kept between runs (the settings' System
// section); the program connects it at start-up. Unconnected, the folder is
// kept for the run only. `store` receives the folder as chosen; the store
// ends it with "/".
struct LastVisitedFolder {
    std::function<std::string()> load;
    std::function<void(const std::string&)> store;
};
void SetLastVisitedFolder(LastVisitedFolder where);
std::string GetLastVisitedFolder();

// A file dialog that starts in `folder` (or in the folder of a file name
// that holds one) and, after OK, takes the folder of the first chosen file.
class CFileDialogEx : public CFileDialog {
public:
    CFileDialogEx(const std::string& initialFolder, bool openDialog, const char* defaultExtension, const char* fileName,
                  DWORD flags, const char* filter, CWnd* parent);
    INT_PTR DoModal() override;
    // The folder, ending with "/".
    const std::string& GetFolder() const { return folder; }

protected:
    std::string folder;
};

// A file dialog in the last visited folder; OK stores the new one.
class CFileDialogEx2 : public CFileDialogEx {
public:
    CFileDialogEx2(bool openDialog, const char* defaultExtension, const char* fileName, DWORD flags, const char* filter,
                   CWnd* parent);
    INT_PTR DoModal() override;
};

class CFolderDialogVista : public CFolderPickerDialog {
public:
    CFolderDialogVista(const char* folder, CWnd* parent);

    std::wstring title;
};

// The folder picker; OK stores the chosen folder as the last visited one.
class CFolderDialogVistaEx : public CFolderDialogVista {
public:
    CFolderDialogVistaEx(const char* folder, CWnd* parent);
    INT_PTR DoModal() override;
};

// The paths chosen in an open dialog in the last visited folder: files of
// one extension ("Wave Files (*.wav)" for "wav", "Wave"), or any file when
// the extension is null or empty.
std::vector<std::string> ChooseFilesToOpen(CWnd* parent, const char* extension, const char* typeName, bool multiSelect);

// Lets the user choose a folder, starting at `folder` (anywhere when it is
// empty). On OK the choice, as the picker gives it, replaces `folder`.
bool SelectFolder(std::string& folder, CWnd* parent);

} // namespace Dialog
