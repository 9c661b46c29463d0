// A drop-down list from the keyboard in the places a program puts one: a
// modal dialog's own control, a page nested in a property sheet, a bar of
// controls over the window. Closed, the list's keys are the dialog's (Esc
// cancels, Return presses the default button); dropped, the list takes every
// key: Esc closes it as it was, Return, F4, Alt+Down and Alt+Up take the
// highlighted entry, Tab takes it and goes on, the arrows and letters move
// the highlight, and nothing reaches the dialog. A key that closed the list
// and is held down keeps its repeats there. Keys are sent once each, as Qt's
// X11 layer delivers them (to the window with the keyboard, which hands them
// to the dropped list while there is one), held keys repeated as it repeats
// them.
#include "TestSupport.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBar.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/PropertySheet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

using testing_support::EnsureApp;
using testing_support::Type;
using namespace platform::ui;

namespace {

constexpr UINT IDD_HOST = 300, IDD_PAGE = 301, IDD_BAR = 302;
constexpr UINT IDC_LIST = 1101, IDC_AFTER = 1102;
// What the test ends a dialog with that the keys left running.
constexpr int kStillThere = 42;

const char* kResources = R"(id IDD_HOST 300
id IDD_PAGE 301
id IDD_BAR 302
dialog IDD_HOST 0 0 300 200 "host"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control ComboBox 1101 7 30 60 80 "" CBS_DROPDOWNLIST|WS_TABSTOP
  control Edit 1102 70 30 40 12 "" WS_TABSTOP|WS_BORDER
  control Button 1 180 180 50 14 "&OK" BS_DEFPUSHBUTTON|WS_TABSTOP
  control Button 2 240 180 50 14 "Cancel" WS_TABSTOP
end
dialog IDD_PAGE 0 0 150 60 "page"
  font "MS UI Gothic" 9
  style WS_CHILD
  control ComboBox 1101 7 7 60 80 "" CBS_DROPDOWNLIST|WS_TABSTOP
  control Edit 1102 70 7 40 12 "" WS_TABSTOP|WS_BORDER
end
dialog IDD_BAR 0 0 200 24 ""
  font "MS UI Gothic" 9
  style WS_CHILD
  control ComboBox 1101 7 5 60 80 "" CBS_DROPDOWNLIST|WS_TABSTOP
  control Edit 1102 70 5 40 12 "" WS_TABSTOP|WS_BORDER
end
)";

const ResourceFile& Resources()
{
    static ResourceFile res = testing_support::ParseResources(kResources);
    return res;
}

enum class Place { Dialog, Page, Bar };

const char* NameOf(Place p)
{
    switch (p) {
    case Place::Dialog:
        return "in the dialog";
    case Place::Page:
        return "in a nested page";
    case Place::Bar:
        return "in a bar";
    }
    return "";
}

// The notifications of the list and its selection, as the window that handles them gets them.
void Note(std::vector<std::string>& log, HWND list, WPARAM w, LPARAM l)
{
    if (reinterpret_cast<HWND>(l) != list)
        return;
    switch (HIWORD(w)) {
    case CBN_DROPDOWN:
        log.emplace_back("dropdown");
        break;
    case CBN_CLOSEUP:
        log.emplace_back("closeup");
        break;
    case CBN_SELCHANGE:
        log.emplace_back("selchange");
        break;
    case CBN_SELENDOK:
        log.emplace_back("selendok");
        break;
    default:
        break;
    }
}

class Page : public CPropertyPage {
public:
    explicit Page(std::vector<std::string>& log) : CPropertyPage(IDD_PAGE), log(log) {}
    std::vector<std::string>& log;

protected:
    bool OnCommand(WPARAM w, LPARAM l) override
    {
        Note(log, GetDlgItem(IDC_LIST)->GetSafeHwnd(), w, l);
        return CPropertyPage::OnCommand(w, l);
    }
};

// A dialog with a bar of controls and a property sheet of one page; the
// list of the place under test starts with its first entry chosen.
class Host : public CDialog {
public:
    explicit Host(Place p) : CDialog(IDD_HOST), place(p) {}
    Place place;
    CDialogBar bar;
    std::vector<std::string> log; // the list's notifications, where they are handled
    Page page{log};               // outlives the sheet that holds it
    CPropertySheet sheet;
    CComboBox list;
    bool ended = false; // by OK or Cancel
    CWnd* ListParent()
    {
        switch (place) {
        case Place::Page:
            return &page;
        case Place::Bar:
            return &bar;
        default:
            return this;
        }
    }

protected:
    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        bar.Create(this, IDD_BAR, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE800);
        sheet.AddPage(&page);
        sheet.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
        RECT r{};
        sheet.GetClientRect(&r);
        sheet.MoveWindow(RECT{10, 80, 10 + r.right, 80 + r.bottom}, false);
        list.SubclassDlgItem(IDC_LIST, ListParent());
        for (const wchar_t* s : {L"alpha", L"bravo", L"charlie", L"delta"})
            list.AddString(s);
        list.SendMessage(CB_SETCURSEL, 0);
        return true;
    }
    bool OnCommand(WPARAM w, LPARAM l) override
    {
        Note(log, list.GetSafeHwnd(), w, l); // its own and the bar's, which the bar passes on
        return CDialog::OnCommand(w, l);
    }
    void OnOK() override
    {
        ended = true;
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        ended = true;
        CDialog::OnCancel();
    }
};

using testing_support::RepeatMarks;

struct Stroke {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    unsigned scan;
    int repeats = 0; // held down that long: the window system repeats it
    RepeatMarks marks = RepeatMarks::Marked;
};
const Stroke kEsc{Qt::Key_Escape, Qt::NoModifier, "\x1b", 9}, kReturn{Qt::Key_Return, Qt::NoModifier, "\r", 36},
    kSpace{Qt::Key_Space, Qt::NoModifier, " ", 65}, kDown{Qt::Key_Down, Qt::NoModifier, "", 116},
    kUp{Qt::Key_Up, Qt::NoModifier, "", 111}, kAltDown{Qt::Key_Down, Qt::AltModifier, "", 116},
    kAltUp{Qt::Key_Up, Qt::AltModifier, "", 111}, kF4{Qt::Key_F4, Qt::NoModifier, "", 70},
    kTab{Qt::Key_Tab, Qt::NoModifier, "\t", 23}, kCtrlTab{Qt::Key_Tab, Qt::ControlModifier, "\t", 23},
    kCtrlShiftTab{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "", 23},
    kD{Qt::Key_D, Qt::NoModifier, "d", 40}, kAltO{Qt::Key_O, Qt::AltModifier, "o", 32};

// The key held down about a second and a half; Qt marks its repeats as
// such, or, as it often does on a real server, not.
Stroke Held(Stroke key, RepeatMarks marks = RepeatMarks::Unmarked)
{
    key.repeats = 21; // odd: a repeat that toggled the list leaves it otherwise
    key.marks = marks;
    return key;
}
const Stroke kEscHeld = Held(kEsc, RepeatMarks::Marked);

void Send(const Stroke& k)
{
    if (k.repeats)
        testing_support::TypeHeld(k.key, k.mods, QString::fromLatin1(k.text), k.scan, k.repeats, k.marks);
    else
        Type(k.key, k.mods, QString::fromLatin1(k.text), k.scan);
}

// What the person sees once the keys are in.
struct Seen {
    int ended = 0; // the dialog's result: kStillThere when the keys left it running
    bool dropped = false;
    int chosen = -1;      // the entry the closed list shows
    int highlighted = -1; // the entry the dropped list highlights (-1: not asked)
    std::vector<std::string> notes;
    UINT focus = 0; // the id of the control with the keyboard, within the list's parent
};

std::string Describe(const Seen& s)
{
    std::string out = "ended " + std::to_string(s.ended) + (s.dropped ? ", dropped" : ", closed") + ", chosen " +
                      std::to_string(s.chosen) + ", highlighted " + std::to_string(s.highlighted) + ", focus " +
                      std::to_string(s.focus) + ", notes";
    for (const std::string& n : s.notes)
        out += " " + n;
    return out;
}

bool operator==(const Seen& a, const Seen& b)
{
    return a.ended == b.ended && a.dropped == b.dropped && a.chosen == b.chosen && a.highlighted == b.highlighted &&
           a.notes == b.notes && a.focus == b.focus;
}

// Runs the host modal with the list of the place given the keyboard (its
// list dropped by a click when asked), sends the keys and tells what shows.
Seen Drive(Place place, bool drop, const std::vector<Stroke>& keys, bool askHighlight)
{
    Host host(place);
    Seen seen;
    SetDialogDriver([&](CDialog&) {
        auto* combo = static_cast<QComboBox*>(host.list.GetWidget());
        ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == combo->window(); }, 5000))
            << "the dialog is not active";
        host.list.SetFocus();
        ASSERT_EQ(QApplication::focusWidget(), combo);
        if (drop) {
            testing_support::Click(combo, combo->rect().center());
            ASSERT_TRUE(PumpUntil([&] { return combo->view()->isVisible(); }, 5000)) << "the click dropped no list";
            ASSERT_EQ(host.list.SendMessage(CB_GETDROPPEDSTATE), 1);
        }
        host.log.clear();
        for (const Stroke& k : keys) {
            Send(k);
            if (host.ended)
                return; // the keys ended the dialog
        }
        seen.dropped = host.list.SendMessage(CB_GETDROPPEDSTATE) != 0;
        seen.chosen = static_cast<int>(host.list.SendMessage(CB_GETCURSEL));
        if (askHighlight)
            seen.highlighted = combo->view()->currentIndex().row();
        seen.notes = host.log;
        // A dropped list has the keyboard in its own popup window.
        const QWidget* f = QApplication::focusWidget();
        const CWnd* focus = f && f->window() == combo->view()->window() ? &host.list : CWnd::GetFocus();
        seen.focus = focus && focus->GetParent() == host.ListParent() ? focus->GetDlgCtrlID() : 0;
        host.list.SendMessage(CB_SHOWDROPDOWN, 0);
        host.EndDialog(kStillThere);
    });
    seen.ended = static_cast<int>(host.DoModal());
    SetDialogDriver(nullptr);
    return seen;
}

class DroppedListKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        SetResources(&Resources());
    }
    void TearDown() override
    {
        SetDialogDriver(nullptr);
        SetResources(nullptr);
    }
};

TEST_F(DroppedListKeys, ADroppedListTakesEveryKeyAndAClosedOneLeavesTheDialogsKeysToIt)
{
    const std::vector<std::string> taken{"closeup", "selchange", "selendok"};
    const std::vector<std::string> dropsAgain{"closeup", "selchange", "selendok", "dropdown"};
    const struct {
        const char* what;
        bool drop;
        std::vector<Stroke> keys;
        Seen expected;
        bool askHighlight = false;
    } cases[] = {
        // Closed: the dialog's keys, the list's own steps and opening keys.
        {"closed, Esc", false, {kEsc}, {IDCANCEL, false, -1, -1, {}, 0}},
        {"closed, Return", false, {kReturn}, {IDOK, false, -1, -1, {}, 0}},
        {"closed, Down", false, {kDown}, {kStillThere, false, 1, -1, {"selchange", "selendok"}, IDC_LIST}},
        {"closed, Alt+Down", false, {kAltDown}, {kStillThere, true, 0, -1, {"dropdown"}, IDC_LIST}},
        {"closed, Alt+Up", false, {kAltUp}, {kStillThere, true, 0, -1, {"dropdown"}, IDC_LIST}},
        {"closed, F4", false, {kF4}, {kStillThere, true, 0, -1, {"dropdown"}, IDC_LIST}},
        {"closed, Tab", false, {kTab}, {kStillThere, false, 0, -1, {}, IDC_AFTER}},
        // Dropped: the list's.
        {"dropped, Esc", true, {kDown, kEsc}, {kStillThere, false, 0, -1, {"closeup"}, IDC_LIST}},
        // Held down, its repeats are the list's, whether Qt marks them as
        // repeats or not; pressed anew, the dialog's.
        {"dropped, Esc held, marked", true, {kDown, kEscHeld}, {kStillThere, false, 0, -1, {"closeup"}, IDC_LIST}},
        {"dropped, Esc held", true, {kDown, Held(kEsc)}, {kStillThere, false, 0, -1, {"closeup"}, IDC_LIST}},
        {"dropped, Return held", true, {kDown, Held(kReturn)}, {kStillThere, false, 1, -1, taken, IDC_LIST}},
        {"dropped, F4 held", true, {kDown, Held(kF4)}, {kStillThere, false, 1, -1, taken, IDC_LIST}},
        {"dropped, Alt+Down held", true, {kDown, Held(kAltDown)}, {kStillThere, false, 1, -1, taken, IDC_LIST}},
        {"dropped, Alt+Up held", true, {kDown, Held(kAltUp)}, {kStillThere, false, 1, -1, taken, IDC_LIST}},
        {"dropped, Esc held, marked, then Esc", true, {kDown, kEscHeld, kEsc}, {IDCANCEL, false, -1, -1, {}, 0}},
        {"dropped, Esc held, then Esc", true, {kDown, Held(kEsc), kEsc}, {IDCANCEL, false, -1, -1, {}, 0}},
        {"dropped, Return held, then Return", true, {kDown, Held(kReturn), kReturn}, {IDOK, false, -1, -1, {}, 0}},
        {"dropped, F4 held, then F4", true, {kDown, Held(kF4), kF4}, {kStillThere, true, 1, -1, dropsAgain, IDC_LIST}},
        {"dropped, Esc held, Tab",
         true,
         {kDown, Held(kEsc), kTab},
         {kStillThere, false, 0, -1, {"closeup"}, IDC_AFTER}},
        {"dropped, Return", true, {kDown, kReturn}, {kStillThere, false, 1, -1, taken, IDC_LIST}},
        {"dropped, Space", true, {kDown, kSpace}, {kStillThere, true, 0, 1, {}, IDC_LIST}, true},
        {"dropped, Down", true, {kDown, kDown}, {kStillThere, true, 0, 2, {}, IDC_LIST}, true},
        {"dropped, Up", true, {kDown, kDown, kUp}, {kStillThere, true, 0, 1, {}, IDC_LIST}, true},
        {"dropped, a letter", true, {kD}, {kStillThere, true, 0, 3, {}, IDC_LIST}, true},
        {"dropped, Alt+Down", true, {kDown, kAltDown}, {kStillThere, false, 1, -1, taken, IDC_LIST}},
        {"dropped, Alt+Up", true, {kDown, kAltUp}, {kStillThere, false, 1, -1, taken, IDC_LIST}},
        {"dropped, F4", true, {kDown, kF4}, {kStillThere, false, 1, -1, taken, IDC_LIST}},
        {"dropped, Tab", true, {kDown, kTab}, {kStillThere, false, 1, -1, taken, IDC_AFTER}},
        // No tab switches under a dropped list.
        {"dropped, Ctrl+Tab", true, {kDown, kCtrlTab}, {kStillThere, true, 0, 1, {}, IDC_LIST}, true},
        {"dropped, Ctrl+Shift+Tab", true, {kDown, kCtrlShiftTab}, {kStillThere, true, 0, 1, {}, IDC_LIST}, true},
        {"dropped, the default button's mnemonic", true, {kDown, kAltO}, {kStillThere, true, 0, 1, {}, IDC_LIST}, true},
    };
    for (const Place place : {Place::Dialog, Place::Page, Place::Bar}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + NameOf(place));
            const Seen seen = Drive(place, c.drop, c.keys, c.askHighlight);
            if (c.expected.ended != kStillThere)
                EXPECT_EQ(seen.ended, c.expected.ended);
            else
                EXPECT_EQ(seen, c.expected) << "seen:     " << Describe(seen) << "\nexpected: " << Describe(c.expected);
        }
    }
}

// The toolkit's own dialogs hold lists too: a file dialog's type and folder
// lists, in a folder two below the top so that the folder list has entries
// after the first.
enum class FileDialogKind { Open, Save, Folder };

const char* NameOf(FileDialogKind k)
{
    switch (k) {
    case FileDialogKind::Open:
        return "open";
    case FileDialogKind::Save:
        return "save";
    case FileDialogKind::Folder:
        return "folder";
    }
    return "";
}

// What the person sees of the dialog and its list once the keys are in.
struct ToolkitSeen {
    bool ended = false; // the keys closed the dialog
    bool dropped = false;
    bool taken = false;         // the closed box shows another entry than at the drop
    int highlighted = -1;       // while dropped
    bool listsKeyboard = false; // the list or its box has the keyboard
};

bool operator==(const ToolkitSeen& a, const ToolkitSeen& b)
{
    return a.ended == b.ended && a.dropped == b.dropped && a.taken == b.taken && a.highlighted == b.highlighted &&
           a.listsKeyboard == b.listsKeyboard;
}

std::string Describe(const ToolkitSeen& s)
{
    return std::string(s.ended ? "ended" : "running") + (s.dropped ? ", dropped" : ", closed") +
           (s.taken ? ", taken" : ", as it was") + ", highlighted " + std::to_string(s.highlighted) +
           (s.listsKeyboard ? ", the list's keyboard" : ", the keyboard elsewhere");
}

QFileDialog* ShownFileDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Drops the dialog's list by a click and sends the keys.
void SendToList(QFileDialog& dialog, const char* listName, const std::vector<Stroke>& keys, ToolkitSeen& seen)
{
    auto* combo = dialog.findChild<QComboBox*>(QString::fromLatin1(listName));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == &dialog; }, 5000)) << "the dialog is not active";
    combo->setFocus();
    testing_support::Click(combo, combo->rect().center());
    ASSERT_TRUE(PumpUntil([&] { return combo->view()->isVisible(); }, 5000)) << "the click dropped no list";
    const QString before = combo->currentText();
    for (const Stroke& k : keys) {
        Send(k);
        if (seen.ended)
            return;
    }
    seen.dropped = combo->view()->isVisible();
    seen.taken = combo->currentText() != before;
    if (seen.dropped)
        seen.highlighted = combo->view()->currentIndex().row();
    const QWidget* f = QApplication::focusWidget();
    seen.listsKeyboard = f && (f == combo || f->window() == combo->view()->window());
    combo->hidePopup();
}

// Runs the dialog of the kind in `folder`, drops the list, sends the keys
// and tells what shows.
ToolkitSeen DriveToolkit(FileDialogKind kind, const char* listName, const QString& folder,
                         const std::vector<Stroke>& keys)
{
    ToolkitSeen seen;
    bool driven = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QFileDialog* dialog = driven ? nullptr : ShownFileDialog();
        if (!dialog)
            return;
        driven = true;
        poll.stop();
        QObject::connect(dialog, &QDialog::finished, [&] { seen.ended = true; });
        SendToList(*dialog, listName, keys, seen);
        if (!seen.ended) {
            dialog->reject();
            seen.ended = false;
        }
    });
    poll.start(10);
    std::unique_ptr<CFileDialog> dialog;
    const std::string at = folder.toStdString();
    if (kind == FileDialogKind::Folder) {
        dialog = std::make_unique<CFolderPickerDialog>(at.c_str());
    } else {
        const bool open = kind == FileDialogKind::Open;
        // A name the dialog would take at a Return: a file to open, a new one to save.
        const std::string name = at + (open ? "/a.wav" : "/new.wav");
        dialog = std::make_unique<CFileDialog>(open, "wav", name.c_str(), OFN_OVERWRITEPROMPT,
                                               "Wave Files (*.wav)|*.wav|All Files (*.*)|*.*||");
    }
    dialog->DoModal();
    EXPECT_TRUE(driven) << "no dialog showed";
    return seen;
}

TEST_F(DroppedListKeys, TheListsOfTheToolkitsDialogsKeepTheirKeysToo)
{
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    const QString folder = top.filePath("one/two");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile wav(folder + "/a.wav");
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.close();
    const struct {
        FileDialogKind kind;
        const char* list;
    } places[] = {
        {FileDialogKind::Open, "fileTypeCombo"}, {FileDialogKind::Open, "lookInCombo"},
        {FileDialogKind::Save, "fileTypeCombo"}, {FileDialogKind::Save, "lookInCombo"},
        {FileDialogKind::Folder, "lookInCombo"},
    };
    // The highlight is moved first, so that a key taking it shows.
    const struct {
        const char* what;
        std::vector<Stroke> keys;
        ToolkitSeen expected;
    } cases[] = {
        {"Esc", {kDown, kEsc}, {false, false, false, -1, true}},
        {"Esc held, marked", {kDown, kEscHeld}, {false, false, false, -1, true}},
        {"Esc held", {kDown, Held(kEsc)}, {false, false, false, -1, true}},
        {"Return held", {kDown, Held(kReturn)}, {false, false, true, -1, true}},
        {"F4 held", {kDown, Held(kF4)}, {false, false, true, -1, true}},
        {"Alt+Down held", {kDown, Held(kAltDown)}, {false, false, true, -1, true}},
        {"Alt+Up held", {kDown, Held(kAltUp)}, {false, false, true, -1, true}},
        {"Esc held, marked, then Esc", {kDown, kEscHeld, kEsc}, {true, false, false, -1, false}},
        {"Esc held, then Esc", {kDown, Held(kEsc), kEsc}, {true, false, false, -1, false}},
        {"Return", {kDown, kReturn}, {false, false, true, -1, true}},
        {"F4", {kDown, kF4}, {false, false, true, -1, true}},
        {"Alt+Down", {kDown, kAltDown}, {false, false, true, -1, true}},
        {"Alt+Up", {kDown, kAltUp}, {false, false, true, -1, true}},
        {"Tab", {kDown, kTab}, {false, false, true, -1, false}},
        {"Ctrl+Tab", {kDown, kCtrlTab}, {false, true, false, 1, true}},
        {"Space", {kDown, kSpace}, {false, true, false, 1, true}},
        {"the Open button's mnemonic", {kDown, kAltO}, {false, true, false, 1, true}},
    };
    for (const auto& place : places) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in the " + NameOf(place.kind) + " dialog's " + place.list);
            const ToolkitSeen seen = DriveToolkit(place.kind, place.list, folder, c.keys);
            EXPECT_EQ(seen, c.expected) << "seen:     " << Describe(seen) << "\nexpected: " << Describe(c.expected);
        }
    }
}

} // namespace
