#include "platform/ui/FileDialog.h"

#include "platform/ui/KeyboardOwner.h"
#include "platform/ui/ModalLoops.h"
#include "platform/ui/WindowRecord.h"

#include <QChildEvent>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QWidget>

namespace {

platform::ui::FileDialogChooser g_chooser;

std::string Trimmed(const std::string& s)
{
    const size_t b = s.find_first_not_of(' ');
    const size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A save dialog's name without an extension gets the default one.
std::string WithDefaultExtension(const std::string& path, const std::string& ext)
{
    if (ext.empty() || NameOf(path).find('.') != std::string::npos)
        return path;
    return path + "." + ext;
}

// The names the dialog's name box holds: one where its whole text names a
// file or does not begin with a '"', else a list of names each between a
// '"' that opens it (at the start or after a space) and one that closes it
// (before a space or at the end). A name may hold a '"' itself.
QStringList NamesInBox(const QString& text, const QDir& folder)
{
    if (text.isEmpty())
        return {};
    if (!text.startsWith(u'"') || QFileInfo::exists(folder.absoluteFilePath(text)))
        return {text};
    QStringList names;
    for (qsizetype open = 0; (open = text.indexOf(u'"', open)) >= 0;) {
        qsizetype close = open;
        do
            close = text.indexOf(u'"', close + 1);
        while (close >= 0 && close + 1 < text.size() && text[close + 1] != u' ');
        if (close < 0)
            close = text.size();
        names.push_back(text.mid(open + 1, close - open - 1));
        open = close + 1;
    }
    return names;
}

// Qt's file dialog as the program asks it. An open dialog's default extension
// goes to a typed name only where that name, as typed, names no file. The
// questions the dialog asks of its own (replace a file? no such file) run
// loops of their own: they go with it when the program must close.
class ProgramFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    QString openExtension;

    // The paths chosen: Qt's, unless the save side had to read the name box itself.
    QStringList Chosen() const { return typedSave.isEmpty() ? selectedFiles() : QStringList{typedSave}; }

    void accept() override
    {
        if (acceptMode() == AcceptSave && AcceptTypedSaveName())
            return;
        if (acceptMode() == AcceptOpen && !openExtension.isEmpty()) {
            const QStringList files = selectedFiles();
            if (files.size() == 1) {
                const QFileInfo typed(files.front());
                const QString extended = files.front() + '.' + openExtension;
                if (!typed.exists() && !typed.fileName().contains('.') && QFileInfo::exists(extended)) {
                    // Qt leaves the name field alone while it has the keyboard.
                    QWidget* typing = focusWidget();
                    if (typing)
                        typing->clearFocus();
                    selectFile(extended);
                    if (typing)
                        typing->setFocus();
                }
            }
        }
        QFileDialog::accept();
    }
    void Cancel()
    {
        for (QDialog* question : findChildren<QDialog*>())
            if (question->isVisible())
                question->reject();
        // A key read after the cancel (a Return typed as the signal came)
        // must not ask a new question that nothing would cancel.
        setEnabled(false);
        reject();
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        ReadNameBoxAsTheProgram();
        QFileDialog::showEvent(e);
    }
    void childEvent(QChildEvent* e) override
    {
        if (e->polished())
            if (auto* question = qobject_cast<QDialog*>(e->child()); question && question->isWindow())
                question->installEventFilter(this);
        QFileDialog::childEvent(e);
    }
    // A question that goes gives the keyboard back to the dialog, as a box
    // of the program's gives it back to its owner: without a window manager
    // the server would hand it to the window under the pointer, or none.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && watched != this && isVisible() && qobject_cast<QDialog*>(watched) &&
            static_cast<QWidget*>(watched)->isWindow())
            platform::ui::RequestActivation(this);
        return QFileDialog::eventFilter(watched, e);
    }

private:
    // Qt cuts a typed name that names no file at every '"' (new"name saved
    // as name.wav, my"keep asked about keep.wav): a name holding a '"' is
    // read as NamesInBox reads it and saved as Qt saves any other. False
    // leaves the name to Qt.
    bool AcceptTypedSaveName()
    {
        auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* list = findChild<QListView*>(QStringLiteral("listView"));
        if (!box || !box->text().contains(u'"') || (list && list->selectionModel()->hasSelection()))
            return false;
        const QStringList names = NamesInBox(box->text(), directory());
        if (names.isEmpty() || names.front().isEmpty())
            return false;
        QString path = directory().absoluteFilePath(names.front());
        const QFileInfo typed(path);
        if (typed.isDir()) {
            setDirectory(path);
            return true;
        }
        if (!defaultSuffix().isEmpty() && !typed.fileName().contains(u'.'))
            path += u'.' + defaultSuffix();
        const QFileInfo file(path);
        if (file.exists() && !testOption(DontConfirmOverwrite) &&
            QMessageBox::warning(this, windowTitle(),
                                 tr("%1 already exists.\nDo you want to replace it?").arg(file.fileName()),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return true;
        typedSave = path;
        QDialog::accept();
        return true;
    }

    // Qt selects what the name box names by splitting it at every '"', also
    // the name it wrote there itself for a file chosen in the list: a"b.wav
    // chosen beside b.wav selected b.wav too, and a"b.wav typed named
    // nothing. The box is read as NamesInBox reads it instead.
    void ReadNameBoxAsTheProgram()
    {
        auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const char* qtSelects = SLOT(_q_autoCompleteFileName(QString));
        if (!box || boxRead || metaObject()->indexOfSlot(qtSelects + 1) < 0 ||
            !disconnect(box, SIGNAL(textChanged(QString)), this, qtSelects))
            return;
        boxRead = true;
        connect(box, &QLineEdit::textChanged, this, [this, box](const QString& text) { SelectNamed(text, box); });
    }
    // Selects in the list the files the box names; while a person types in
    // the box, the files it no longer names are let go.
    void SelectNamed(const QString& text, const QLineEdit* box)
    {
        auto* list = findChild<QListView*>(QStringLiteral("listView"));
        auto* files = qobject_cast<QFileSystemModel*>(list ? list->model() : nullptr);
        if (!files)
            return;
        QItemSelectionModel* selection = list->selectionModel();
        if (text.startsWith(QStringLiteral("//")) || text.startsWith(u'\\')) {
            selection->clearSelection();
            return;
        }
        const QDir folder = directory();
        QModelIndexList before = selection->selectedRows();
        for (const QString& name : NamesInBox(text, folder)) {
            const QModelIndex file = files->index(folder.absoluteFilePath(name));
            if (file.isValid() && before.removeAll(file) == 0)
                selection->select(file, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        if (box->hasFocus())
            for (const QModelIndex& left : before)
                selection->select(left, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }

    bool boxRead = false;
    QString typedSave;
};

std::optional<std::vector<std::string>> RunDialog(const platform::ui::FileDialogRequest& r)
{
    using platform::ui::FileDialogKind;
    platform::ui::EnsureApplication();
    // The window the run holds (the parent's, or the innermost modal run's)
    // owns the dialog, which is transient for it.
    const HWND held = platform::ui::ModalOwnerOf(r.parent);
    const platform::ui::WindowRecord* owner = platform::ui::Lookup(held);
    QWidget* parent = owner ? platform::ui::Outer(owner) : nullptr;
    ProgramFileDialog dialog(parent, QString::fromStdWString(r.title), QString::fromStdString(r.folder));
    // The run holds the owner's window alone, as every modal run does: Qt's
    // window modality would also block the owner's tool windows, which are
    // transient for it too. With no owner the whole program waits.
    dialog.setWindowModality(parent ? Qt::NonModal : Qt::ApplicationModal);
    if (r.kind == FileDialogKind::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setAcceptMode(r.kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(r.kind == FileDialogKind::Save ? QFileDialog::AnyFile
                           : r.multiple                   ? QFileDialog::ExistingFiles
                                                          : QFileDialog::ExistingFile);
        QStringList filters;
        for (const auto& f : r.filters)
            filters << QString::fromStdString(platform::ui::NameFilterText(f));
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            if (r.filterIndex >= 0 && r.filterIndex < filters.size())
                dialog.selectNameFilter(filters[r.filterIndex]);
        }
        if (!r.defaultExtension.empty() && r.kind == FileDialogKind::Save)
            dialog.setDefaultSuffix(QString::fromStdString(r.defaultExtension));
        else if (!r.defaultExtension.empty())
            dialog.openExtension = QString::fromStdString(r.defaultExtension);
        if (!r.overwritePrompt)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!r.fileName.empty())
            dialog.selectFile(QString::fromStdString(r.fileName));
    }
    platform::ui::ModalLoopScope scope(nullptr, held, [&dialog] { dialog.Cancel(); });
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    if (parent)
        platform::ui::MarkModal(&dialog);
    dialog.show();
    scope.TakeKeyboard(&dialog);
    loop.exec();
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    std::vector<std::string> paths;
    for (const QString& p : dialog.Chosen())
        paths.push_back(p.toStdString());
    return paths;
}

} // namespace

namespace platform::ui {

std::string NameFilterText(const FileFilter& f)
{
    std::string patterns;
    for (const std::string& p : f.patterns)
        patterns += (patterns.empty() ? "" : " ") + (p == "*.*" ? std::string("*") : p);
    // Names such as "Wave Files (*.wav)" already end in their patterns: the
    // list shows them once, and with "*.*" as "*" so that files without a dot
    // are listed too.
    std::string name = f.name;
    const size_t open = name.rfind('(');
    if (open != std::string::npos && !name.empty() && name.back() == ')') {
        std::vector<std::string> listed;
        for (const std::string& part : Split(name.substr(open + 1, name.size() - open - 2), ';'))
            for (const std::string& word : Split(part, ' '))
                if (!word.empty())
                    listed.push_back(word);
        if (listed == f.patterns)
            name = Trimmed(name.substr(0, open));
    }
    return name + " (" + patterns + ")";
}

std::vector<FileFilter> ParseFileFilter(const std::string& filter)
{
    std::vector<FileFilter> out;
    const std::vector<std::string> parts = Split(filter, '|');
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break; // the "||" that ends the list
        FileFilter f{parts[i], {}};
        for (const std::string& p : Split(parts[i + 1], ';')) {
            if (!Trimmed(p).empty())
                f.patterns.push_back(Trimmed(p));
        }
        out.push_back(std::move(f));
    }
    return out;
}

void SetFileDialogChooser(FileDialogChooser chooser) { g_chooser = std::move(chooser); }

} // namespace platform::ui

CFileDialog::CFileDialog(bool open, const char* defExt, const char* name, DWORD flags, const char* filterText,
                         CWnd* parentWnd)
    : openDialog(open), defaultExtension(defExt ? defExt : ""), fileName(name ? name : ""),
      filter(filterText ? filterText : ""), parent(parentWnd)
{
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal()
{
    using platform::ui::FileDialogKind;
    platform::ui::FileDialogRequest r;
    r.kind = folderOnly ? FileDialogKind::Folder : openDialog ? FileDialogKind::Open : FileDialogKind::Save;
    r.parent = parent;
    r.title = m_ofn.lpstrTitle;
    r.folder = m_ofn.lpstrInitialDir;
    r.fileName = fileName;
    // A proposed name that holds a folder starts the dialog there.
    if (!folderOnly && fileName.find('/') != std::string::npos) {
        r.folder = FolderOf(fileName);
        r.fileName = NameOf(fileName);
    }
    r.defaultExtension = defaultExtension;
    r.filters = platform::ui::ParseFileFilter(filter);
    r.filterIndex = m_ofn.nFilterIndex > 0 ? static_cast<int>(m_ofn.nFilterIndex) - 1 : 0;
    r.multiple = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    r.overwritePrompt = (m_ofn.Flags & OFN_OVERWRITEPROMPT) != 0;
    // A program that is closing asks nobody, nor whoever answers in a person's place.
    std::optional<std::vector<std::string>> result;
    if (!platform::ui::ModalLoopsClosing())
        result = g_chooser ? g_chooser(r) : RunDialog(r);
    chosen.clear();
    if (!result || result->empty())
        return IDCANCEL;
    for (const std::string& p : *result)
        chosen.push_back(r.kind == FileDialogKind::Save ? WithDefaultExtension(p, defaultExtension) : p);
    if (!r.multiple)
        chosen.resize(1);
    return IDOK;
}

std::string CFileDialog::GetPathName() const { return chosen.empty() ? std::string() : chosen.front(); }
std::string CFileDialog::GetFileName() const { return NameOf(GetPathName()); }
std::string CFileDialog::GetFolderPath() const { return FolderOf(GetPathName()); }

POSITION CFileDialog::GetStartPosition() const { return chosen.empty() ? nullptr : &chosen.front(); }

std::string CFileDialog::GetNextPathName(POSITION& pos) const
{
    if (!pos || chosen.empty())
        return {};
    const auto* at = static_cast<const std::string*>(pos);
    const size_t i = static_cast<size_t>(at - chosen.data());
    if (i >= chosen.size()) {
        pos = nullptr;
        return {};
    }
    pos = i + 1 < chosen.size() ? &chosen[i + 1] : nullptr;
    return *at;
}

CFolderPickerDialog::CFolderPickerDialog(const char* folder, DWORD flags, CWnd* parentWnd, DWORD, bool)
    : CFileDialog(true, nullptr, nullptr, flags, nullptr, parentWnd)
{
    folderOnly = true;
    m_ofn.lpstrInitialDir = folder ? folder : "";
}
