/*
 * Opens file and folder dialogs and carries the last chosen folder from one to the next. The
 * folder sits behind a single load and store pair, which callers may replace. A file dialog loads
 * it when constructed; each DoModal layer runs its base first and, on IDOK, passes the result on,
 * from chosen path to folder to store. The folder picker stores its choice too, but starts where
 * its caller says.
 */
#include "ui/Dialog/FileDialogEx.h"

#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"

namespace Dialog {

namespace {

constexpr UINT kFolderTitle = 168; // "フォルダ選択"

// Until another pair is set, the folder lives in a static string. The default store adds the
// closing slash only where it is missing: "a/b" is kept as "a/b/", while "a/b/" and an empty
// string stay as they are.
LastVisitedFolder& Where()
{
    static std::string remembered;
    static LastVisitedFolder where{
        [] { return remembered; },
        [](const std::string& f) { remembered = f.empty() || f.back() == '/' ? f : f + "/"; }};
    return where;
}

std::string FolderOf(const std::string& path)
{
    // Only the forward slash separates: "a/b.wav" gives "a/", and a bare "b.wav" gives an empty
    // folder.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

void SetLastVisitedFolder(LastVisitedFolder where)
{
    // A pair with either function empty is ignored, so load and store can be called without a
    // check.
    if (where.load && where.store)
        Where() = std::move(where);
}

std::string GetLastVisitedFolder() { return Where().load(); }

CFileDialogEx::CFileDialogEx(const std::string& initialFolder, bool openDialog, const char* defaultExtension,
                             const char* fileName, DWORD flags, const char* filter, CWnd* parent)
    : CFileDialog(openDialog, defaultExtension, fileName, flags, filter, parent), folder(initialFolder)
{
    m_ofn.lpstrInitialDir = folder;
}

INT_PTR CFileDialogEx::DoModal()
{
    const INT_PTR r = CFileDialog::DoModal();
    if (r == IDOK) {
        POSITION pos = GetStartPosition();
        folder = FolderOf(GetNextPathName(pos));
    }
    return r;
}

CFileDialogEx2::CFileDialogEx2(bool openDialog, const char* defaultExtension, const char* fileName, DWORD flags,
                               const char* filter, CWnd* parent)
    : CFileDialogEx(GetLastVisitedFolder(), openDialog, defaultExtension, fileName, flags, filter, parent)
{
}

INT_PTR CFileDialogEx2::DoModal()
{
    // The base call comes first: it sets the folder that is stored here.
    const INT_PTR r = CFileDialogEx::DoModal();
    if (r == IDOK)
        Where().store(folder);
    return r;
}

CFolderDialogVista::CFolderDialogVista(const char* folder, CWnd* parent)
    : CFolderPickerDialog(folder, OFN_HIDEREADONLY | OFN_ENABLESIZING, parent, 0, false),
      title(GenericUtility::Utf8ToWide(GenericUtility::LoadResourceString(kFolderTitle)))
{
    m_ofn.lpstrTitle = title;
}

CFolderDialogVistaEx::CFolderDialogVistaEx(const char* folder, CWnd* parent) : CFolderDialogVista(folder, parent) {}

INT_PTR CFolderDialogVistaEx::DoModal()
{
    const INT_PTR r = CFolderDialogVista::DoModal();
    if (r == IDOK)
        Where().store(GetPathName());
    return r;
}

bool SelectFolder(std::string& folder, CWnd* parent)
{
    CFolderDialogVistaEx dialog(folder.empty() ? nullptr : folder.c_str(), parent);
    if (dialog.DoModal() != IDOK)
        return false;
    folder = dialog.GetPathName();
    return true;
}

std::vector<std::string> ChooseFilesToOpen(CWnd* parent, const char* extension, const char* typeName, bool multiSelect)
{
    std::string filter;
    if (extension && *extension) {
        // Without a type name the extension stands in: "wav" alone gives "wav Files (*.wav)".
        const std::string name = typeName && *typeName ? typeName : extension;
        filter = name + " Files (*." + extension + ")|*." + extension + "|";
    }
    filter += "All Files (*.*)|*.*||";
    DWORD flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;
    if (multiSelect)
        flags |= OFN_ALLOWMULTISELECT;
    CFileDialogEx2 dialog(true, extension, nullptr, flags, filter.c_str(), parent);
    std::vector<std::string> paths;
    if (dialog.DoModal() != IDOK)
        return paths;
    for (POSITION pos = dialog.GetStartPosition(); pos;)
        paths.push_back(dialog.GetNextPathName(pos));
    return paths;
}

} // namespace Dialog
