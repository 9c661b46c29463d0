/*
 * Tests the message box, the file dialogs and the recent-file list against the texts, return codes
 * and files they should produce. Some tests install a chooser, a callback that receives the
 * request and answers in place of the user, so no window is needed. Others let the real Qt dialog
 * open and drive it from a polling timer, because DoModal blocks and only callbacks run by its
 * event loop can act meanwhile. The choosers are shared by the whole process, so Seams clears them
 * when a test ends. The recent-file tests need no dialog: they check order, path normalisation,
 * the profile on disk and the menu texts.
 */
#include "TestSupport.h"

#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalLoops.h"
#include "platform/ui/RecentFileList.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

using testing_support::EnsureApp;

namespace {

// Puts the real dialogs back however a test ends.
struct Seams {
    // The choosers installed below capture locals of their test by reference. One left in place
    // would be called by a later test after those locals are gone. As a destructor this also runs
    // when an ASSERT returns early.
    ~Seams()
    {
        platform::ui::SetMessageBoxChooser(nullptr);
        platform::ui::SetFileDialogChooser(nullptr);
    }
};

} // namespace

TEST(MessageBox, ButtonsAndWhatTheChooserMayPress)
{
    Seams seams;
    // pressed is what the chooser returns and result is what MessageBox must make of it. A button
    // the type does not offer is never passed on: MB_YESNO answered with IDCANCEL gives 0, as that
    // box has no Cancel, while MB_YESNOCANCEL answered with IDOK gives IDCANCEL.
    struct Case {
        UINT type;
        int pressed;
        int result;
    } cases[] = {
        {MB_OK, IDOK, IDOK},
        // Not offered: the box is closed, which is its Cancel answer (OK alone, or none).
        {MB_OK, IDCANCEL, IDOK},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDYES, IDYES},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDNO, IDNO},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL, IDCANCEL},
        {MB_YESNO, IDCANCEL, 0},
        {MB_YESNOCANCEL, IDOK, IDCANCEL},
        {MB_OKCANCEL | MB_ICONINFORMATION, IDCANCEL, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY, IDRETRY},
        {MB_ABORTRETRYIGNORE, IDIGNORE, IDIGNORE},
    };
    CWnd owner;
    owner.Create(nullptr, RECT{0, 0, 10, 10});
    platform::ui::MessageBoxRequest seen;
    for (const auto& c : cases) {
        int pressed = c.pressed;
        // Installed anew for each case because it captures this pass's local by reference.
        platform::ui::SetMessageBoxChooser([&](const platform::ui::MessageBoxRequest& r) {
            seen = r;
            return pressed;
        });
        EXPECT_EQ(MessageBox(&owner, L"text", L"caption", c.type), c.result) << c.type << " " << c.pressed;
        EXPECT_EQ(seen.type, c.type);
        EXPECT_EQ(seen.owner, &owner);
    }
    EXPECT_EQ(platform::ui::MessageBoxButtons(MB_YESNOCANCEL), (std::vector<int>{IDYES, IDNO, IDCANCEL}));
    // AfxMessageBox takes no caption, so the request must carry the application name in its place.
    // The Japanese text checks that wide characters arrive unchanged.
    platform::ui::SetApplicationName(L"Korvex");
    platform::ui::SetMessageBoxChooser([&](const platform::ui::MessageBoxRequest& r) {
        seen = r;
        return IDOK;
    });
    EXPECT_EQ(AfxMessageBox(L"連続録音を終了しました。", MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(seen.caption, L"Korvex");
    EXPECT_EQ(seen.text, L"連続録音を終了しました。");
}

TEST(FileDialog, FilterTexts)
{
    using platform::ui::FileFilter;
    // Names and patterns alternate between the bars, and a semicolon splits several patterns, with
    // the blank after it dropped: "*.wav; *.mp3" gives two. One closing bar serves as well as two,
    // and a name with no pattern after it yields no filter at all.
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::vector<std::string>>> filters;
    } cases[] = {
        {"Wave Files (*.wav)|*.wav|All Files (*.*)|*.*||",
         {{"Wave Files (*.wav)", {"*.wav"}}, {"All Files (*.*)", {"*.*"}}}},
        {"Sound|*.wav; *.mp3|", {{"Sound", {"*.wav", "*.mp3"}}}},
        {"", {}},
        {"Name only", {}},
    };
    for (const auto& c : cases) {
        const auto parsed = platform::ui::ParseFileFilter(c.text);
        // Must be an ASSERT: the loop below indexes both vectors by the size of one.
        ASSERT_EQ(parsed.size(), c.filters.size()) << c.text;
        for (size_t i = 0; i < parsed.size(); ++i) {
            EXPECT_EQ(parsed[i].name, c.filters[i].first);
            EXPECT_EQ(parsed[i].patterns, c.filters[i].second);
        }
    }
}

// The type list shows each pattern once, whether or not the name already holds it.
TEST(FileDialog, TypeListEntries)
{
    using platform::ui::FileFilter;
    // Parentheses that list the filter's own patterns are rewritten, not repeated, so "Sound
    // (*.wav; *.mp3)" and plain "Sound" give the same entry, with a blank in place of the "; ".
    // "*.*" turns into "*", since as a plain wildcard it would miss names without a dot.
    struct Case {
        FileFilter filter;
        std::string shown;
    } cases[] = {
        {{"CSV Files (*.csv)", {"*.csv"}}, "CSV Files (*.csv)"},
        {{"All Files (*.*)", {"*.*"}}, "All Files (*)"},
        {{"Sound (*.wav; *.mp3)", {"*.wav", "*.mp3"}}, "Sound (*.wav *.mp3)"},
        {{"Sound", {"*.wav", "*.mp3"}}, "Sound (*.wav *.mp3)"},
        // Parentheses that are not the patterns stay part of the name.
        {{"Wave (PCM)", {"*.wav"}}, "Wave (PCM) (*.wav)"},
        {{"Text (*.txt)", {"*.csv"}}, "Text (*.txt) (*.csv)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ui::NameFilterText(c.filter), c.shown) << c.filter.name;
}

// The file dialog the layer opens speaks Japanese like the rest of the interface.
TEST(FileDialog, QtsOwnTextsAreJapanese)
{
    EnsureApp();
    Seams seams;
    std::map<std::string, QString> seen;
    QTimer poll;
    // No chooser is set here, so DoModal opens a real QFileDialog and this callback runs inside
    // its event loop. The child names looked up are the object names Qt gives its own widgets, so
    // they exist only while the dialog is Qt's and not a native one.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                if (auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name)))
                    seen[name] = label->text();
            if (auto* box = dialog->findChild<QDialogButtonBox*>())
                for (auto [button, name] :
                     {std::pair{QDialogButtonBox::Save, "save"}, {QDialogButtonBox::Cancel, "cancel"}})
                    if (QPushButton* b = box->button(button))
                        seen[name] = b->text();
            // Comes after the texts are read, since it ends DoModal with IDCANCEL. Without it the
            // test would wait for a user.
            dialog->reject();
        }
    });
    poll.start(10);
    CFileDialog dialog(false, "csv", "a.csv", 0, "CSV Files (*.csv)|*.csv||");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Qt's untranslated texts. The test asks only that each shown text differs from these, so the
    // Japanese wording can change without breaking it.
    const std::map<std::string, QString> english = {{"lookInLabel", "Look in:"},
                                                    {"fileNameLabel", "File name:"},
                                                    {"fileTypeLabel", "Files of type:"},
                                                    {"save", "&Save"},
                                                    {"cancel", "Cancel"}};
    for (const auto& [name, text] : english) {
        // Checked before the lookups below, because operator[] on the map would insert an empty
        // text for a missing name.
        ASSERT_TRUE(seen.count(name)) << name;
        EXPECT_FALSE(seen[name].isEmpty()) << name;
        EXPECT_NE(seen[name], text) << name;
    }
}

TEST(FileDialog, WhatTheDialogIsAskedAndWhatItGives)
{
    Seams seams;
    platform::ui::FileDialogRequest seen;
    // What the chooser hands back; no value stands for a cancelled dialog. The chooser reads it by
    // reference at each call, so assigning it before a DoModal is enough to script that dialog.
    std::optional<std::vector<std::string>> answer;
    platform::ui::SetFileDialogChooser([&](const platform::ui::FileDialogRequest& r) {
        seen = r;
        return answer;
    });

    // A proposed name holding a folder starts there, not in the initial folder.
    CFileDialog save(false, "wav", "/data/takes/take1", OFN_OVERWRITEPROMPT, "Wave (*.wav)|*.wav||");
    save.m_ofn.lpstrInitialDir = "/elsewhere/";
    save.m_ofn.lpstrTitle = L"保存";
    answer = std::vector<std::string>{"/data/takes/take2"};
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(seen.kind, platform::ui::FileDialogKind::Save);
    // The proposed path is split after its last slash: "/data/takes/take1" becomes the folder
    // "/data/takes/", slash included, and the name "take1".
    EXPECT_EQ(seen.folder, "/data/takes/");
    EXPECT_EQ(seen.fileName, "take1");
    EXPECT_EQ(seen.title, L"保存");
    EXPECT_TRUE(seen.overwritePrompt);
    EXPECT_EQ(save.GetPathName(), "/data/takes/take2.wav"); // the default extension added
    EXPECT_EQ(save.GetFileName(), "take2.wav");
    EXPECT_EQ(save.GetFolderPath(), "/data/takes/");

    // A plain name keeps the initial folder; a multiple selection comes in order.
    CFileDialog open(true, nullptr, "x.wav", OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    open.m_ofn.lpstrInitialDir = "/music/";
    answer = std::vector<std::string>{"/music/a.wav", "/music/b.wav"};
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(seen.folder, "/music/");
    EXPECT_TRUE(seen.multiple);
    std::vector<std::string> all;
    // GetNextPathName moves pos on and makes it null after the last file, which ends the loop.
    for (POSITION pos = open.GetStartPosition(); pos;)
        all.push_back(open.GetNextPathName(pos));
    EXPECT_EQ(all, *answer);
    EXPECT_EQ(open.GetPathName(), "/music/a.wav");

    // The same object is run again after a successful pick, so this shows that a cancel drops the
    // earlier paths and does not fall back on the proposed "x.wav".
    answer = std::nullopt;
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_EQ(open.GetPathName(), "");
    EXPECT_EQ(open.GetStartPosition(), nullptr);

    // The folder picker goes through the same chooser and is told apart by its kind. Its start
    // folder is passed on as written, with no slash added.
    CFolderPickerDialog picker("/start/here");
    answer = std::vector<std::string>{"/picked"};
    EXPECT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(seen.kind, platform::ui::FileDialogKind::Folder);
    EXPECT_EQ(seen.folder, "/start/here");
    EXPECT_EQ(picker.GetPathName(), "/picked");
}

// A program that must close cancels its file dialog; a Return the dialog
// reads after that (typed as the signal came) must not ask whether to replace
// the file: nothing would cancel that question.
TEST(FileDialog, AReturnReadAfterTheCancelAsksNothing)
{
    EnsureApp();
    Seams seams;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file has to exist, or accepting its name would raise no replace question and the test
    // would prove nothing.
    const QString existing = folder.filePath("exists.csv");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // cancelled makes the cancel run once although the poll keeps firing; asked records that a
    // message box turned up.
    bool cancelled = false, asked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (qobject_cast<QMessageBox*>(w)) {
                asked = true;
                // Closes the unwanted question so that the test fails on asked and does not hang.
                static_cast<QDialog*>(w)->reject();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && !cancelled) {
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                cancelled = true;
                // Outside the poll, so that it sees a question this opens.
                QTimer::singleShot(0, name, [name] {
                    // The cancel and the key press share one callback, so the Return reaches the
                    // name box after the cancel but before the dialog's event loop has had a
                    // chance to return. In two separate callbacks the dialog might already be
                    // gone.
                    platform::ui::EndModalLoopsAbove(nullptr, {});
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    // sendEvent delivers the key at once, where a posted event would wait for the
                    // loop that is being ended.
                    QApplication::sendEvent(name, &press);
                });
            }
        }
    });
    poll.start(10);
    // The full path is proposed, so the name box already holds the existing file and Return alone
    // would accept it.
    CFileDialog dialog(false, "csv", existing.toStdString().c_str(), OFN_OVERWRITEPROMPT, "CSV Files (*.csv)|*.csv||");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(asked) << "the replace question came after the cancel";
    // The close's last step is posted: a dialog opened before it ran would not open.
    EXPECT_TRUE(platform::ui::PumpUntil([] { return !platform::ui::ModalLoopsClosing(); }, 5000));
}

// A file whose name holds a '"' is picked as any other: chosen in the list
// (beside files named by pieces of it, which Qt took for further names),
// typed into the name box, or chosen with another.
TEST(FileDialog, ANameHoldingAQuoteIsPicked)
{
    EnsureApp();
    Seams seams;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"a\"b.wav", "b.wav", "a", "plain.wav"}) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Each case either selects names in the list or, when typed is set, fills the name box. picked
    // must be in sorted order, as the result is sorted before the comparison.
    const struct {
        const char* how;
        std::vector<std::string> chosen; // in the list
        const char* typed;               // into the name box
        std::vector<std::string> picked;
    } cases[] = {
        {"chosen in the list", {"a\"b.wav"}, nullptr, {"a\"b.wav"}},
        {"typed", {}, "a\"b.wav", {"a\"b.wav"}},
        {"chosen with another", {"a\"b.wav", "plain.wav"}, nullptr, {"a\"b.wav", "plain.wav"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        bool tried = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                if (!w->isVisible() || qobject_cast<QMessageBox*>(w)) {
                    if (w->isVisible())
                        static_cast<QDialog*>(w)->reject(); // no such file
                    continue;
                }
                if (!dialog)
                    continue;
                // Still open at a later poll means that accept did not close it. Rejecting lets
                // DoModal return with no files, so the comparison fails and the test does not
                // hang.
                if (tried) {
                    dialog->reject(); // the names were refused
                    continue;
                }
                auto* list = dialog->findChild<QListView*>("listView");
                auto* box = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_TRUE(list && box);
                auto* files = qobject_cast<QFileSystemModel*>(list->model());
                ASSERT_NE(files, nullptr);
                // QFileSystemModel reads a folder in the background, so early polls may find it
                // incomplete. The 4 is the number of files created above and must change with
                // them; tried stays false until then, so the next poll tries again.
                if (files->rowCount(list->rootIndex()) < 4)
                    return; // the folder is still being read
                tried = true;
                if (c.typed) {
                    box->setFocus();
                    box->setText(QString::fromUtf8(c.typed));
                } else {
                    // As a click does: the list takes the keyboard, and Qt
                    // writes the names chosen into the box.
                    QAbstractItemView* view = list;
                    // The dialog shows either the list or the detail tree. The visible one gets
                    // the focus, while the selection is made through the list's selection model in
                    // both cases.
                    if (!view->isVisible())
                        view = dialog->findChild<QTreeView*>("treeView");
                    view->setFocus();
                    // Select adds to what is already selected, so the second name of a case joins
                    // the first instead of replacing it.
                    for (const std::string& name : c.chosen)
                        list->selectionModel()->select(files->index(folder.filePath(QString::fromStdString(name))),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    ASSERT_FALSE(box->text().isEmpty()) << "the box shows no name chosen";
                }
                // accept is protected in QFileDialog, so it is invoked by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept"); // as its open button does
            }
        });
        poll.start(10);
        CFileDialog dialog(true, "wav", nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, "All Files (*.*)|*.*||");
        dialog.m_ofn.lpstrInitialDir = folder.path().toStdString() + "/";
        // The return code is not needed: a refused or cancelled dialog leaves no paths, and the
        // comparison below shows it.
        dialog.DoModal();
        std::vector<std::string> picked;
        for (POSITION pos = dialog.GetStartPosition(); pos;)
            picked.push_back(std::filesystem::path(dialog.GetNextPathName(pos)).filename().string());
        std::sort(picked.begin(), picked.end());
        EXPECT_EQ(picked, c.picked);
    }
}

// A name typed into the save dialog is saved as typed, a '"' in it too: Qt
// cut it at the quote and saved, or asked to replace, the file named by the
// piece after it.
TEST(FileDialog, ASaveNameHoldingAQuoteIsSavedAsTyped)
{
    EnsureApp();
    Seams seams;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // "name.wav" and "keep.wav" are what would be left of new"name and my"keep if they were cut at
    // the quote. Because they exist, such a cut would raise a replace question, which those cases
    // forbid.
    for (const char* name : {"name.wav", "keep.wav", "keep\".wav"}) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The default extension is added after the quote is dealt with: keep" becomes keep".wav, which
    // exists and is the one case that must ask. A name wholly enclosed in quotes loses them, so
    // "quoted" is saved as quoted.wav.
    const struct {
        const char* typed;
        const char* saved;
        const char* asked; // the file the replace question names, if any
    } cases[] = {
        {"new\"name", "new\"name.wav", nullptr},
        {"my\"keep", "my\"keep.wav", nullptr},
        {"keep\"", "keep\".wav", "keep\".wav"},
        {"\"quoted\"", "quoted.wav", nullptr}, // a quoted list, as the open side reads it
        {"plain", "plain.wav", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        bool typed = false;
        // Starts empty for each case, so an empty text after DoModal means that nothing was asked.
        QString question;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                if (auto* box = qobject_cast<QMessageBox*>(w)) {
                    question = box->text();
                    // Yes lets the save go ahead, so the case that asks also ends in IDOK.
                    box->button(QMessageBox::Yes)->click();
                    continue;
                }
                auto* dialog = qobject_cast<QFileDialog*>(w);
                if (!dialog)
                    continue;
                if (typed) {
                    dialog->reject(); // the name was refused
                    continue;
                }
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                // Set before accept is queued, so that the name is entered only once.
                typed = true;
                name->setFocus();
                name->setText(QString::fromUtf8(c.typed));
                // Outside the poll, so that it answers the question this may ask.
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection); // as its save button does
            }
        });
        poll.start(10);
        CFileDialog dialog(false, "wav", nullptr, OFN_OVERWRITEPROMPT, "Wave Files (*.wav)|*.wav||");
        dialog.m_ofn.lpstrInitialDir = folder.path().toStdString() + "/";
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetPathName(), folder.filePath(QString::fromUtf8(c.saved)).toStdString());
        if (c.asked)
            EXPECT_TRUE(question.contains(QString::fromUtf8(c.asked))) << question.toStdString();
        else
            EXPECT_TRUE(question.isEmpty()) << question.toStdString();
    }
}

TEST(RecentFileList, OrderLimitAndRefusals)
{
    // The arguments are the command of the first menu entry, the profile section, the key pattern,
    // the number of entries held and the longest path shown in the menu.
    CRecentFileList list(57616, "RecentFileList", "File%d", 3, 128);
    for (const char* p : {"/a.wav", "/b.wav", "/c.wav", "/d.wav"})
        EXPECT_TRUE(list.Add(p));
    EXPECT_EQ(list[0], "/d.wav");
    EXPECT_EQ(list[2], "/b.wav");    // "/a.wav" fell off
    // From d, c, b the list becomes b, d, c: the old entry is taken out before the new one goes in
    // front, so nothing falls off the end.
    EXPECT_TRUE(list.Add("/b.wav")); // moves to the front, no duplicate
    EXPECT_EQ(list[0], "/b.wav");
    EXPECT_EQ(list[1], "/d.wav");
    EXPECT_EQ(list[2], "/c.wav");
    EXPECT_TRUE(list.Add("/B.wav")); // another file on Linux
    EXPECT_EQ(list[1], "/b.wav");
    // Refused names leave the list as it was. A line break could not be kept in a profile that
    // holds one entry per line.
    EXPECT_FALSE(list.Add(""));
    EXPECT_FALSE(list.Add("/two\nlines.wav"));
    EXPECT_EQ(list[0], "/B.wav");
    // An index outside the list, negative or past the end, reads as an empty name.
    EXPECT_EQ(list[-1], "");
    EXPECT_EQ(list[3], "");
    // Later entries move up, so B, b, d becomes b, d and the last place is empty.
    list.Remove(0);
    EXPECT_EQ(list[0], "/b.wav");
    EXPECT_EQ(list[2], "");
}

// One file is one entry however its name was written, and an entry opens
// the file from any working folder.
TEST(RecentFileList, EntriesAreFullNormalisedNames)
{
    namespace fs = std::filesystem;
    QTemporaryDir dir;
    // The temporary folder may itself be reached through a link. Resolving it first keeps the
    // expected names equal to entries whose links are resolved.
    const fs::path root = fs::canonical(dir.path().toStdString());
    fs::create_directories(root / "sub");
    fs::create_directories(root / "deep" / "inner");
    for (const fs::path& f : {root / "a.wav", root / "deep" / "b.wav"})
        QFile(QString::fromStdString(f.string())).open(QIODevice::WriteOnly);
    // Points two levels down so that the two readings of ".." differ: link/../b.wav is deep/b.wav
    // through the target, but would be b.wav in the root if the text alone were shortened.
    fs::create_directory_symlink(root / "deep" / "inner", root / "link");
    // The working folder belongs to the whole process, so it is saved here and put back for the
    // tests that follow.
    const fs::path before = fs::current_path();
    fs::current_path(root / "sub");
    const std::string a = (root / "a.wav").string();
    const struct {
        std::string written, entry;
    } cases[] = {
        {"../a.wav", a},
        {"./../sub/../a.wav", a},
        {(root / "sub" / ".." / "a.wav").string(), a},
        {root.string() + "//sub/./../a.wav", a},
        {"new.wav", (root / "sub" / "new.wav").string()}, // not there (yet): named all the same
        // ".." after a link goes up from the link's target.
        {(root / "link" / ".." / "b.wav").string(), (root / "deep" / "b.wav").string()},
    };
    for (const auto& c : cases) {
        CRecentFileList list(57616, "RecentFileList", "File%d", 3, 128);
        EXPECT_TRUE(list.Add(c.written));
        EXPECT_EQ(list[0], c.entry) << c.written;
    }
    CRecentFileList list(57616, "RecentFileList", "File%d", 3, 128);
    // Three spellings, two files: the third is a.wav again, so it moves to the front and the list
    // ends as a.wav, deep/b.wav.
    for (const char* written : {"../a.wav", "../deep/b.wav", "../sub/../a.wav"})
        list.Add(written);
    // Put back before the entries are read, which shows that they were made absolute when added.
    fs::current_path(before);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], (root / "deep" / "b.wav").string());
    EXPECT_EQ(list[2], "") << "the same file twice";
}

TEST(RecentFileList, KeptInTheProfileBesideOtherSettings)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("Korvex.ini").toStdString();
    {
        // The inner scope closes the file, so its text is on disk before the profile is read.
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; mine\n[RecentFileList]\nFile1=/old/one.wav\nFile2=/old/two.wav\nFile3=/old/three.wav\n"
                "[Capture]\nFFTLine=4096\n");
    }
    CRecentFileList list(57616, "RecentFileList", "File%d", 10, 128);
    list.ReadList(platform::CIniFile(path));
    EXPECT_EQ(list[1], "/old/two.wav");
    // Each removal takes the front entry, so one.wav and two.wav go and three.wav is left; the
    // name added next goes before it. Two entries remain where the profile had three.
    list.Remove(0);
    list.Remove(0);
    list.Add("/new/first & only.wav");
    // Loaded from the same file again before the list is written into it, so that the other
    // section is carried through Save.
    platform::CIniFile ini(path);
    list.WriteList(ini);
    ASSERT_TRUE(ini.Save());
    // A fresh object, so the checks see what reached the disk and not what ini holds in memory.
    const platform::CIniFile back(path);
    EXPECT_EQ(back.GetString("RecentFileList", "File1", ""), "/new/first & only.wav");
    EXPECT_EQ(back.GetString("RecentFileList", "File2", ""), "/old/three.wav");
    EXPECT_FALSE(back.Find("RecentFileList", "File3").has_value()); // an emptied entry's key is gone
    EXPECT_EQ(back.GetString("Capture", "FFTLine", ""), "4096");

    // Commands count up from the list's first one. In a menu text a single & marks the access key,
    // so the one in the file name is doubled to show as itself.
    CMenu menu;
    list.UpdateMenu(menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetMenuItemID(0), 57616u);
    EXPECT_EQ(menu.GetMenuItemID(1), 57617u);
    EXPECT_EQ(menu.GetItems()[0].text, L"&1 /new/first && only.wav");
}

TEST(RecentFileList, LongPathsAreShortenedKeepingTheName)
{
    CRecentFileList list(57616, "RecentFileList", "File%d", 10, 40);
    const std::string name = "take-of-the-day.wav";
    // The full path is 91 characters, 11 + 60 + 1 + 19, against a limit of 40, so the middle has
    // to give way to "..." while the start and the whole file name stay.
    list.Add("/home/user/" + std::string(60, 'x') + "/" + name);
    const std::wstring shown = list.GetDisplayName(0);
    EXPECT_EQ(shown.rfind(L"&1 /home/", 0), 0u);
    EXPECT_NE(shown.find(L"..."), std::wstring::npos);
    EXPECT_EQ(shown.substr(shown.size() - name.size()), std::wstring(name.begin(), name.end()));
    // The limit covers the path alone; the "&1 " in front adds three more.
    EXPECT_EQ(shown.size(), 3u + 40u);
    // Nine more entries push the long path to index 9. The tenth entry is numbered 10 with its
    // access key on the 0, since 1 already belongs to the first.
    for (int i = 1; i < 10; ++i)
        list.Add("/f" + std::to_string(i));
    EXPECT_EQ(list.GetDisplayName(9).rfind(L"1&0 ", 0), 0u);
}
