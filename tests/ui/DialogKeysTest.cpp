// The dialog manager from the keyboard, with keys sent to the control that
// has the keyboard through the application, as the window system sends them:
// Tab, the arrows and mnemonics reach only the controls on the screen (a
// hidden page's are out of reach), a typed letter goes to a control that
// takes characters and presses a button only where the keyboard is on one,
// Ctrl+Tab goes through the tabs, and a dialog starts with a control that
// has the keyboard.
#include "TestSupport.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListView.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TreeView.h"
#include "tests/support/FocusStops.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

using testing_support::EnsureApp;
using namespace platform::ui;

namespace {

constexpr UINT IDD_HOST = 200, IDD_PAGE1 = 201, IDD_PAGE2 = 202, IDD_TYPING = 203, IDD_GROUP = 204, IDD_ROW = 205,
               IDD_LEAF = 206;
constexpr UINT IDC_EDIT = 1001, IDC_HIDDEN = 1002, IDC_OFF = 1003, IDC_GO = 1004, IDC_AUTO = 1005, IDC_PAGE_EDIT = 1006,
               IDC_TREE = 1010, IDC_ROWS = 1011, IDC_LIST = 1012, IDC_DROP = 1013, IDC_BRAVO = 1015, IDC_CHARLIE = 1016,
               IDC_LOUDER = 1017, IDC_SOFTER = 1018, IDC_RADIO1 = 1020, IDC_RADIO2 = 1021, IDC_RADIO3 = 1022,
               IDC_RADIO4 = 1023, IDC_AFTER = 1024, IDC_LABEL = 1025, IDC_SAVE = 1030, IDC_LOAD = 1031, IDC_UNDO = 1032,
               IDC_APPLY = 1033, IDC_REVERT = 1034, IDC_CAPTURE = 1040, IDC_LIMIT = 1041, IDC_ASSIGN = 1042,
               IDC_DEFAULTS = 1043;

const char* kResources = R"(id IDD_HOST 200
id IDD_PAGE1 201
id IDD_PAGE2 202
id IDD_TYPING 203
id IDD_GROUP 204
id IDD_ROW 205
id IDD_LEAF 206
dialog IDD_HOST 0 0 260 150 "host"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control Edit 1001 7 7 60 12 "" WS_TABSTOP|WS_BORDER
  control Button 1002 70 7 40 14 "&Hidden" ~WS_VISIBLE|WS_TABSTOP
  control Button 1003 112 7 40 14 "&Off" WS_DISABLED|WS_TABSTOP
  control Button 1004 154 7 40 14 "&Go" WS_TABSTOP
  control Button 2 200 7 50 14 "Cancel" WS_TABSTOP
end
dialog IDD_PAGE1 0 0 120 50 "one"
  font "MS UI Gothic" 9
  style WS_CHILD
  control Button 1005 7 7 60 10 "&Auto" BS_AUTOCHECKBOX|WS_TABSTOP
  control Edit 1006 7 20 60 12 "" WS_TABSTOP|WS_BORDER
end
dialog IDD_PAGE2 0 0 120 50 "two"
  font "MS UI Gothic" 9
  style WS_CHILD
  control Button 1005 7 7 60 10 "&Auto" BS_AUTOCHECKBOX|WS_TABSTOP
  control Edit 1006 7 20 60 12 "" WS_TABSTOP|WS_BORDER
end
dialog IDD_TYPING 0 0 300 120 "typing"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control SysTreeView32 1010 7 7 60 60 "" WS_TABSTOP|WS_BORDER
  control SysListView32 1011 70 7 60 60 "" LVS_REPORT|WS_TABSTOP|WS_BORDER
  control ListBox 1012 133 7 50 60 "" WS_TABSTOP
  control ComboBox 1013 186 7 50 60 "" CBS_DROPDOWNLIST|WS_TABSTOP
  control Edit 1001 240 7 50 12 "" WS_TABSTOP|WS_BORDER
  control Button 1015 7 80 40 14 "&Bravo" WS_TABSTOP
  control Button 1016 50 80 50 10 "&Charlie" BS_AUTOCHECKBOX|WS_TABSTOP
  control Button 1017 103 80 36 14 "&+20dB" WS_TABSTOP
  control Button 1018 142 80 36 14 "&-20dB" WS_TABSTOP
end
dialog IDD_GROUP 0 0 200 80 "group"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control Button 1020 7 7 40 10 "One" BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
  control Button 1021 7 19 40 10 "Two" BS_AUTORADIOBUTTON|~WS_VISIBLE
  control Button 1022 7 31 40 10 "Three" BS_AUTORADIOBUTTON|WS_DISABLED
  control Button 1023 7 43 40 10 "Four" BS_AUTORADIOBUTTON
  control Static 1025 60 7 40 8 "label" WS_GROUP
  control Button 1024 60 19 40 14 "After" WS_TABSTOP
end
dialog IDD_ROW 0 0 260 170 "row"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control SysTreeView32 1010 7 7 60 100 "" WS_TABSTOP|WS_BORDER
  control Button 1030 7 150 36 14 "&Save" WS_TABSTOP
  control Button 1031 45 150 36 14 "&Load" WS_TABSTOP
  control Button 1032 83 150 36 14 "&Undo" WS_TABSTOP
  control Button 1033 121 150 36 14 "&Apply" BS_DEFPUSHBUTTON|WS_TABSTOP
  control Button 1034 159 150 36 14 "&Revert" WS_TABSTOP
  control Button 2 197 150 36 14 "&Close" WS_TABSTOP
end
dialog IDD_LEAF 0 0 150 70 "leaf"
  font "MS UI Gothic" 9
  style WS_CHILD
  control Static 0xFFFF 7 7 40 8 "&Capture:"
  control Edit 1040 50 5 60 12 "" WS_TABSTOP|WS_BORDER
  control Button 1041 7 22 80 10 "&Limit" BS_AUTOCHECKBOX|WS_TABSTOP
  control Button 1042 7 40 50 14 "Assi&gn" WS_TABSTOP
  control Button 1043 60 40 60 14 "&Defaults" WS_TABSTOP
end
)";

const ResourceFile& Resources()
{
    static ResourceFile res = testing_support::ParseResources(kResources);
    return res;
}

using testing_support::Type;

void Tab(bool backwards = false)
{
    Type(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
}

// The window that has the keyboard, or none.
HWND Focused()
{
    CWnd* f = CWnd::GetFocus();
    return f ? f->GetSafeHwnd() : nullptr;
}

// The window shown and made the active one, as a person's click on it does.
void Activate(CWnd& window)
{
    window.ShowWindow(true);
    QWidget* top = window.GetWidget()->window();
    top->activateWindow();
    EXPECT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == top; }, 5000)) << "the window is not active";
}

// The fixture dialog: controls of its own, then a sheet of two pages.
class Page : public CPropertyPage {
public:
    explicit Page(UINT id) : CPropertyPage(id) {}
};

class Host : public CDialog {
public:
    Host() : CDialog(IDD_HOST) {}
    Page one{IDD_PAGE1}, two{IDD_PAGE2};
    CPropertySheet sheet;
    std::vector<UINT> clicked; // the dialog's own buttons

protected:
    bool OnCommand(WPARAM w, LPARAM l) override
    {
        if (HIWORD(w) == BN_CLICKED && l)
            clicked.push_back(LOWORD(w));
        return CDialog::OnCommand(w, l);
    }
    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        sheet.AddPage(&one);
        sheet.AddPage(&two);
        sheet.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
        RECT r{};
        sheet.GetClientRect(&r);
        sheet.MoveWindow(RECT{10, 40, 10 + r.right, 40 + r.bottom}, false);
        // The second page shown: the first, made before it, is hidden.
        sheet.SetActivePage(1);
        return true;
    }
};

// The name of a window for readable failures.
std::string NameOf(HWND h, const std::map<HWND, std::string>& names)
{
    const auto it = names.find(h);
    return it != names.end() ? it->second : h ? "an unnamed window" : "none";
}

class DialogKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        SetResources(&Resources());
    }
    void TearDown() override { SetResources(nullptr); }
};

TEST_F(DialogKeys, TabMnemonicsAndCtrlTabReachOnlyTheControlsOfTheShownPage)
{
    Host dlg;
    ASSERT_TRUE(dlg.Create(IDD_HOST));
    Activate(dlg);
    const auto id = [&](CWnd& w, UINT i) { return w.GetDlgItem(i)->GetSafeHwnd(); };
    const std::map<HWND, std::string> names = {
        {id(dlg, IDC_EDIT), "edit"},
        {id(dlg, IDC_HIDDEN), "hidden button"},
        {id(dlg, IDC_OFF), "disabled button"},
        {id(dlg, IDC_GO), "Go"},
        {id(dlg, IDCANCEL), "Cancel"},
        {dlg.sheet.GetSafeHwnd(), "the sheet itself"},
        {dlg.sheet.GetTabControl()->GetSafeHwnd(), "tabs"},
        {id(dlg.one, IDC_AUTO), "Auto of page one"},
        {id(dlg.one, IDC_PAGE_EDIT), "edit of page one"},
        {id(dlg.two, IDC_AUTO), "Auto of page two"},
        {id(dlg.two, IDC_PAGE_EDIT), "edit of page two"},
    };
    const auto walk = [&](bool backwards) {
        std::vector<std::string> stops;
        for (int i = 0; i < 8; ++i) {
            Tab(backwards);
            stops.push_back(NameOf(Focused(), names));
        }
        return stops;
    };
    ASSERT_EQ(NameOf(Focused(), names), "edit") << "the dialog started without a control that has the keyboard";
    EXPECT_EQ(walk(false), (std::vector<std::string>{"Go", "Cancel", "tabs", "Auto of page two", "edit of page two",
                                                     "edit", "Go", "Cancel"}));
    EXPECT_EQ(walk(true), (std::vector<std::string>{"Go", "edit", "edit of page two", "Auto of page two", "tabs",
                                                    "Cancel", "Go", "edit"}));

    // Alt+A ticks the box of the page shown, not the one of the hidden page before it.
    const auto ticked = [&](Page& p) { return p.SendDlgItemMessage(IDC_AUTO, BM_GETCHECK) == BST_CHECKED; };
    Type(Qt::Key_A, Qt::AltModifier, QStringLiteral("a"), 38);
    EXPECT_TRUE(ticked(dlg.two));
    EXPECT_FALSE(ticked(dlg.one)) << "Alt+A ticked the hidden page's box";
    // A hidden or disabled control's mnemonic does nothing.
    Type(Qt::Key_H, Qt::AltModifier, QStringLiteral("h"), 43);
    Type(Qt::Key_O, Qt::AltModifier, QStringLiteral("o"), 32);
    EXPECT_EQ(dlg.clicked, std::vector<UINT>{}) << "a button that is not on the screen was pressed";
    EXPECT_EQ(NameOf(Focused(), names), "Auto of page two");

    // Ctrl+Tab and Ctrl+PageDown go to the next page, round; with Shift, and
    // Ctrl+PageUp, to the one before, wherever the keyboard is.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        int page;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 0},
    };
    for (const auto& s : steps) {
        Type(s.key, s.mods);
        EXPECT_EQ(dlg.sheet.GetActiveIndex(), s.page) << QKeySequence(s.key | s.mods).toString().toStdString();
        EXPECT_EQ(dlg.sheet.GetTabControl()->GetCurSel(), s.page);
    }
    Type(Qt::Key_A, Qt::AltModifier, QStringLiteral("a"), 38);
    EXPECT_TRUE(ticked(dlg.one)) << "Alt+A missed the box of the page shown now";
    EXPECT_TRUE(ticked(dlg.two)) << "Alt+A also reached the hidden page's box";
    dlg.DestroyWindow();
}

// Left, Right, Home and End on the tab row go through the tabs as clicks
// do, and a press on a tab gives the row the keyboard.
TEST_F(DialogKeys, TheTabRowTakesTheKeyboardWhenPressedAndTheArrowsMoveThroughIt)
{
    Page third(IDD_PAGE1); // outlives the sheet that holds it
    Host dlg;
    ASSERT_TRUE(dlg.Create(IDD_HOST));
    dlg.sheet.AddPage(&third);
    Activate(dlg);
    CTabCtrl* tabs = dlg.sheet.GetTabControl();
    auto* bar = tabs->GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    testing_support::Click(bar, bar->tabRect(1).center());
    EXPECT_EQ(Focused(), tabs->GetSafeHwnd()) << "the pressed tab row has no keyboard";
    EXPECT_EQ(dlg.sheet.GetActiveIndex(), 1);
    const struct {
        int key;
        int page;
    } keys[] = {
        {Qt::Key_Right, 2}, {Qt::Key_Right, 2}, {Qt::Key_Home, 0},
        {Qt::Key_Left, 0},  {Qt::Key_End, 2},   {Qt::Key_Left, 1},
    };
    for (const auto& k : keys) {
        Type(k.key);
        EXPECT_EQ(dlg.sheet.GetActiveIndex(), k.page) << QKeySequence(k.key).toString().toStdString();
        EXPECT_EQ(tabs->GetCurSel(), k.page);
    }
    EXPECT_EQ(Focused(), tabs->GetSafeHwnd());
    dlg.DestroyWindow();
}

// A letter goes to a control that takes characters (a list or tree selects
// the next item it begins, a drop-down list the next entry) and presses the
// button with that mnemonic only where the keyboard is on a button; with Alt
// it is a mnemonic everywhere, also when it is no letter.
TEST_F(DialogKeys, ALetterGoesToTheControlThatTakesCharactersElseToTheButtonOfItsMnemonic)
{
    class Typing : public CDialog {
    public:
        Typing() : CDialog(IDD_TYPING) {}
        std::vector<UINT> clicked;

    protected:
        bool OnInitDialog() override
        {
            auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(IDC_TREE));
            auto* rows = static_cast<CListCtrl*>(GetDlgItem(IDC_ROWS));
            rows->InsertColumn(0, L"name", LVCFMT_LEFT, 50);
            for (const wchar_t* s : {L"alpha", L"bravo", L"charlie"}) {
                tree->InsertItem(s);
                rows->InsertItem(rows->GetItemCount(), s);
                for (UINT id : {IDC_LIST, IDC_DROP})
                    GetDlgItem(id)->SendMessage(id == IDC_LIST ? LB_ADDSTRING : CB_ADDSTRING, 0,
                                                reinterpret_cast<LPARAM>(s));
            }
            tree->SelectItem(tree->GetRootItem());
            rows->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            GetDlgItem(IDC_LIST)->SendMessage(LB_SETCURSEL, 0);
            GetDlgItem(IDC_DROP)->SendMessage(CB_SETCURSEL, 0);
            return CDialog::OnInitDialog();
        }
        bool OnCommand(WPARAM w, LPARAM l) override
        {
            if (HIWORD(w) == BN_CLICKED && static_cast<UINT>(LOWORD(w)) >= IDC_BRAVO)
                clicked.push_back(LOWORD(w));
            return CDialog::OnCommand(w, l);
        }
    };
    // What the control with the keyboard shows as chosen.
    const auto chosen = [](CDialog& d, UINT id) -> std::wstring {
        CWnd* w = d.GetDlgItem(id);
        switch (id) {
        case IDC_TREE: {
            auto* tree = static_cast<CTreeCtrl*>(w);
            return tree->GetItemText(tree->GetSelectedItem());
        }
        case IDC_ROWS: {
            auto* rows = static_cast<CListCtrl*>(w);
            return rows->GetItemText(rows->GetNextItem(-1, LVNI_SELECTED), 0);
        }
        case IDC_LIST:
            return static_cast<CListBox*>(w)->GetText(static_cast<CListBox*>(w)->GetCurSel());
        case IDC_DROP:
            return static_cast<CComboBox*>(w)->GetLBText(static_cast<CComboBox*>(w)->GetCurSel());
        case IDC_CHARLIE:
            return w->SendMessage(BM_GETCHECK) == BST_CHECKED ? L"ticked" : L"not ticked";
        default:
            return w->GetWindowText();
        }
    };
    const struct {
        const char* what;
        UINT focus;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        unsigned scan;
        std::vector<UINT> clicked;
        std::wstring shown; // by the control that had the keyboard
    } cases[] = {
        {"b in the tree", IDC_TREE, Qt::Key_B, Qt::NoModifier, "b", 56, {}, L"bravo"},
        {"b in the report list", IDC_ROWS, Qt::Key_B, Qt::NoModifier, "b", 56, {}, L"bravo"},
        {"b in the list box", IDC_LIST, Qt::Key_B, Qt::NoModifier, "b", 56, {}, L"bravo"},
        {"c in the drop-down list", IDC_DROP, Qt::Key_C, Qt::NoModifier, "c", 54, {}, L"charlie"},
        {"b in the edit", IDC_EDIT, Qt::Key_B, Qt::NoModifier, "b", 56, {}, L"b"},
        {"b on a button", IDC_SOFTER, Qt::Key_B, Qt::NoModifier, "b", 56, {IDC_BRAVO}, L"&Bravo"},
        {"c on a button", IDC_SOFTER, Qt::Key_C, Qt::NoModifier, "c", 54, {IDC_CHARLIE}, L"ticked"},
        {"Alt+B in the tree", IDC_TREE, Qt::Key_B, Qt::AltModifier, "b", 56, {IDC_BRAVO}, L"&Bravo"},
        {"Alt++ in the edit",
         IDC_EDIT,
         Qt::Key_Plus,
         Qt::AltModifier | Qt::ShiftModifier,
         "+",
         21,
         {IDC_LOUDER},
         L"&+20dB"},
        {"Alt+- in the list", IDC_LIST, Qt::Key_Minus, Qt::AltModifier, "-", 20, {IDC_SOFTER}, L"&-20dB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Typing dlg;
        ASSERT_TRUE(dlg.Create(IDD_TYPING));
        Activate(dlg);
        dlg.GetDlgItem(c.focus)->SetFocus();
        ASSERT_EQ(Focused(), dlg.GetDlgItem(c.focus)->GetSafeHwnd());
        Type(c.key, c.mods, c.text, c.scan);
        EXPECT_EQ(dlg.clicked, c.clicked);
        // A mnemonic gives the button the keyboard; else it stays.
        const UINT shownBy = c.clicked.empty() ? c.focus : c.clicked.front();
        EXPECT_EQ(chosen(dlg, shownBy), c.shown);
        EXPECT_EQ(Focused(), dlg.GetDlgItem(shownBy)->GetSafeHwnd());
        dlg.DestroyWindow();
    }
}

// The arrow keys on a control that leaves them to the dialog go round its
// group (from a WS_GROUP control up to the next) over the controls on the
// screen, choosing the radio button they reach; labels take none.
TEST_F(DialogKeys, TheArrowsGoRoundTheGroupOverTheControlsOnTheScreen)
{
    CDialog dlg(IDD_GROUP);
    ASSERT_TRUE(dlg.Create(IDD_GROUP));
    Activate(dlg);
    const auto checked = [&] {
        std::string out;
        for (UINT id : {IDC_RADIO1, IDC_RADIO2, IDC_RADIO3, IDC_RADIO4})
            out += dlg.SendDlgItemMessage(id, BM_GETCHECK) == BST_CHECKED ? '1' : '0';
        return out;
    };
    dlg.GetDlgItem(IDC_RADIO1)->SetFocus();
    const struct {
        int key;
        UINT focus;
        const char* checked;
    } keys[] = {
        {Qt::Key_Down, IDC_RADIO4, "0001"},
        {Qt::Key_Right, IDC_RADIO1, "1000"},
        {Qt::Key_Up, IDC_RADIO4, "0001"},
        {Qt::Key_Left, IDC_RADIO1, "1000"},
    };
    for (const auto& k : keys) {
        Type(k.key);
        EXPECT_EQ(Focused(), dlg.GetDlgItem(k.focus)->GetSafeHwnd()) << QKeySequence(k.key).toString().toStdString();
        EXPECT_EQ(checked(), k.checked) << QKeySequence(k.key).toString().toStdString();
    }
    // A group of one control and a label: the arrows stay on the button.
    dlg.GetDlgItem(IDC_AFTER)->SetFocus();
    Type(Qt::Key_Down);
    EXPECT_EQ(Focused(), dlg.GetDlgItem(IDC_AFTER)->GetSafeHwnd());
    dlg.DestroyWindow();
}

// A window with a row of buttons below a page tree, and a sheet whose page
// shares letters with the row (C, L), as an option window is built. The
// buttons grey themselves as an option window's do: Save greys Save and
// Load, Apply and Revert grey both, the page's Assign greys itself.
// Every command that reaches the window or the page is written down.
class RowWindow : public CDialog {
public:
    class Leaf : public CPropertyPage {
    public:
        explicit Leaf(std::vector<std::string>& l) : CPropertyPage(IDD_LEAF), log(l) {}

    protected:
        bool OnCommand(WPARAM w, LPARAM l) override
        {
            if (HIWORD(w) == BN_CLICKED) {
                log.push_back("page " + std::to_string(LOWORD(w)));
                if (LOWORD(w) == IDC_ASSIGN)
                    GetDlgItem(IDC_ASSIGN)->EnableWindow(false);
                return true;
            }
            return CPropertyPage::OnCommand(w, l);
        }

    private:
        std::vector<std::string>& log;
    };

    RowWindow() : CDialog(IDD_ROW) {}
    std::vector<std::string> log;
    Leaf leaf{log};
    CPropertySheet sheet;

    // The windows by the names the tests give them.
    std::map<HWND, std::string> Names()
    {
        std::map<HWND, std::string> names = {{sheet.GetTabControl()->GetSafeHwnd(), "tabs"}};
        for (const auto& [id, name] : {std::pair<UINT, const char*>{IDC_TREE, "tree"},
                                       {IDC_SAVE, "Save"},
                                       {IDC_LOAD, "Load"},
                                       {IDC_UNDO, "Undo"},
                                       {IDC_APPLY, "Apply"},
                                       {IDC_REVERT, "Revert"},
                                       {IDCANCEL, "Close"}})
            names[GetDlgItem(id)->GetSafeHwnd()] = name;
        for (const auto& [id, name] : {std::pair<UINT, const char*>{IDC_CAPTURE, "page edit"},
                                       {IDC_LIMIT, "Limit"},
                                       {IDC_ASSIGN, "Assign"},
                                       {IDC_DEFAULTS, "Defaults"}})
            names[leaf.GetDlgItem(id)->GetSafeHwnd()] = name;
        return names;
    }
    std::string FocusName() { return NameOf(Focused(), Names()); }
    // The control of a name, on the row or on the page.
    CWnd* Control(const std::string& name)
    {
        for (const auto& [h, n] : Names())
            if (n == name)
                return CWnd::FromHandle(h);
        ADD_FAILURE() << "no control " << name;
        return this;
    }

protected:
    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        sheet.AddPage(&leaf);
        sheet.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
        sheet.MoveWindow(RECT{110, 7, 260, 140}, false);
        return true;
    }
    bool OnCommand(WPARAM w, LPARAM l) override
    {
        if (HIWORD(w) != BN_CLICKED)
            return CDialog::OnCommand(w, l);
        const UINT id = LOWORD(w);
        log.push_back("row " + std::to_string(id));
        if (id == IDC_SAVE)
            for (UINT b : {IDC_SAVE, IDC_LOAD})
                GetDlgItem(b)->EnableWindow(false);
        if (id == IDC_APPLY || id == IDC_REVERT)
            for (UINT b : {IDC_APPLY, IDC_REVERT})
                GetDlgItem(b)->EnableWindow(false);
        return true; // Close leaves the window on the screen, for the next key
    }
};

// A key of the rows below: Space, Return, or Alt with a letter.
struct RowKey {
    char key; // ' ', '\r' or the letter
    void Send() const
    {
        if (key == ' ')
            Type(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), 65);
        else if (key == '\r')
            Type(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), 36);
        else
            Type(Qt::Key_A + (key - 'a'), Qt::AltModifier, QString(QChar(key)), korvex_test::LetterKeyCode(key));
    }
    std::string Name() const { return key == ' ' ? "Space" : key == '\r' ? "Return" : std::string("Alt+") + key; }
};

// A key pressed where the keyboard is, and what the person sees after it:
// the control that has the keyboard and every command run so far.
struct RowStep {
    RowKey key;
    std::string focus;
    std::vector<std::string> log;
};

struct RowCase {
    const char* what;
    std::string start; // the control given the keyboard first
    std::vector<RowStep> steps;
};

void RunRowCases(const std::vector<RowCase>& cases)
{
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        RowWindow dlg;
        ASSERT_TRUE(dlg.Create(IDD_ROW));
        Activate(dlg);
        dlg.Control(c.start)->SetFocus();
        ASSERT_EQ(dlg.FocusName(), c.start);
        for (const RowStep& s : c.steps) {
            s.key.Send();
            EXPECT_EQ(dlg.FocusName(), s.focus) << "after " << s.key.Name();
            EXPECT_EQ(dlg.log, s.log) << "after " << s.key.Name();
            if (dlg.FocusName() != s.focus || dlg.log != s.log)
                break; // the next keys start from elsewhere
        }
        dlg.DestroyWindow();
    }
}

const std::string kRowApply = "row " + std::to_string(IDC_APPLY), kRowClose = "row " + std::to_string(IDCANCEL),
                  kRowSave = "row " + std::to_string(IDC_SAVE), kRowLoad = "row " + std::to_string(IDC_LOAD),
                  kRowRevert = "row " + std::to_string(IDC_REVERT), kRowUndo = "row " + std::to_string(IDC_UNDO),
                  kPageLimit = "page " + std::to_string(IDC_LIMIT), kPageAssign = "page " + std::to_string(IDC_ASSIGN),
                  kPageDefaults = "page " + std::to_string(IDC_DEFAULTS);

// Return presses the focused push button, and its command goes where a click
// on it goes: a nested page's button to the page, not to the window around
// it; elsewhere Return presses the window's default button.
TEST_F(DialogKeys, ReturnRunsTheFocusedButtonOnTheWindowThatOwnsIt)
{
    RunRowCases({
        {"the page's Defaults", "Defaults", {{{'\r'}, "Defaults", {kPageDefaults}}}},
        {"the row's Load", "Load", {{{'\r'}, "Load", {kRowLoad}}}},
        {"the page's box", "Limit", {{{'\r'}, "Limit", {kRowApply}}}},
        {"the page's edit", "page edit", {{{'\r'}, "page edit", {kRowApply}}}},
    });
}

// A letter that one control has acts on it; a letter that a control of the
// page and one of the row share only moves the keyboard: from one of them to
// the next, round, from elsewhere to the first (the page's before the
// row's), and Space acts on the one reached.
TEST_F(DialogKeys, ALetterSharedByThePageAndTheRowMovesTheKeyboardFromOneToTheNext)
{
    RunRowCases({
        {"L from the page's box",
         "Limit",
         {{{'l'}, "Load", {}}, {{'l'}, "Limit", {}}, {{'l'}, "Load", {}}, {{' '}, "Load", {kRowLoad}}}},
        {"C from the tree: the page's label hands on to its edit",
         "tree",
         {{{'c'}, "page edit", {}},
          {{'c'}, "Close", {}},
          {{'c'}, "page edit", {}},
          {{'c'}, "Close", {}},
          {{' '}, "Close", {kRowClose}}}},
        {"L from the row's Load", "Load", {{{'l'}, "Limit", {}}, {{' '}, "Limit", {kPageLimit}}}},
        {"a letter of the row alone", "page edit", {{{'u'}, "Undo", {kRowUndo}}}},
        {"a letter of the page alone", "tree", {{{'d'}, "Defaults", {kPageDefaults}}}},
    });
}

// A button greyed while it has the keyboard hands it where a second Return
// does no harm: the window's first control that is no push button (the
// tree), a page's first one for a page's button; Return there presses the
// default button, and nothing while that is greyed. Never the next button.
TEST_F(DialogKeys, AButtonGreyedWhileFocusedHandsTheKeyboardWhereReturnDoesNoHarm)
{
    RunRowCases({
        {"Save by Space greys Save and Load",
         "Save",
         {{{' '}, "tree", {kRowSave}}, {{'\r'}, "tree", {kRowSave, kRowApply}}}},
        {"Revert by Return greys Apply and Revert",
         "Revert",
         {{{'\r'}, "tree", {kRowRevert}}, {{'\r'}, "tree", {kRowRevert}}}},
        {"Apply by its letter", "page edit", {{{'a'}, "tree", {kRowApply}}, {{'\r'}, "tree", {kRowApply}}}},
        {"the page's Assign by Return",
         "Assign",
         {{{'\r'}, "page edit", {kPageAssign}}, {{'\r'}, "page edit", {kPageAssign, kRowApply}}}},
    });
}

} // namespace
