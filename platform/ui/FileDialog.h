// File open and save dialogs and the folder picker, on QFileDialog.
//
// Filters are written as the system's code writes them: pairs of a name
// and patterns separated by '|', patterns by ';', ending in "||"
// ("Wave Files (*.wav)|*.wav|All Files (*.*)|*.*||"); "*.*" matches every
// file. Paths are UTF-8.
#pragma once

#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// Position in a multiple selection; null after the last path.
using POSITION = const void*;

// The dialog's settings that callers change before DoModal.
struct OPENFILENAME {
    DWORD Flags = 0;
    std::string lpstrInitialDir;
    std::wstring lpstrTitle;
    DWORD nFilterIndex = 1; // 1-based
};

class CFileDialog {
public:
    CFileDialog(bool openDialog, const char* defaultExtension = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK or IDCANCEL.
    virtual INT_PTR DoModal();
    // The first chosen path (a save dialog adds the default extension to a
    // name without one).
    std::string GetPathName() const;
    std::string GetFileName() const;
    std::string GetFolderPath() const;
    POSITION GetStartPosition() const;
    std::string GetNextPathName(POSITION& pos) const;

    OPENFILENAME m_ofn;

protected:
    bool openDialog;
    bool folderOnly = false;
    std::string defaultExtension;
    std::string fileName;
    std::string filter;
    CWnd* parent;
    std::vector<std::string> chosen;
};

class CFolderPickerDialog : public CFileDialog {
public:
    explicit CFolderPickerDialog(const char* folder = nullptr, DWORD flags = 0, CWnd* parent = nullptr, DWORD size = 0,
                                 bool nonFileSystemFolders = false);
};

namespace platform::ui {

enum class FileDialogKind { Open, Save, Folder };

struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;
};

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    CWnd* parent = nullptr;
    std::wstring title;
    std::string folder;   // where the dialog starts; empty: wherever it likes
    std::string fileName; // the name proposed in the name box
    std::string defaultExtension;
    std::vector<FileFilter> filters;
    int filterIndex = 0; // 0-based
    bool multiple = false;
    bool overwritePrompt = false;
};

// "Name|*.a;*.b|All|*.*||" as name and pattern pairs.
std::vector<FileFilter> ParseFileFilter(const std::string& filter);
// The entry of the dialog's type list: the name, then the patterns in
// parentheses, where the dialog reads them.
std::string NameFilterText(const FileFilter& f);
// Test seam: when set, dialogs do not open; the chooser returns the chosen
// paths, or nothing for Cancel. Pass an empty function to restore them.
using FileDialogChooser = std::function<std::optional<std::vector<std::string>>(const FileDialogRequest& request)>;
void SetFileDialogChooser(FileDialogChooser chooser);

} // namespace platform::ui
