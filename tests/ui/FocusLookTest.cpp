// Where the keyboard is can be seen: every control kind shows that it has
// the focus, in the desktop's style and in the plain built-in one, and the
// default-button look follows the keyboard as Return does.
#include "TestSupport.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/VisualStyle.h"
#include "tests/support/FocusStops.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPushButton>

#include <string>
#include <vector>

using korvex_test::PressKey;
using korvex_test::PressTab;
using korvex_test::WalkTabStops;
using testing_support::EnsureApp;
using namespace platform::ui;

namespace {

constexpr UINT IDD_FOCUS = 100, IDD_PREVIEW = 101;
// These values must equal the id lines in the resource text below, because the dialogs are built
// from the text and looked up through the constants.
constexpr UINT IDC_NAME = 1001, IDC_LOUD = 1002, IDC_ONE = 1003, IDC_TWO = 1004, IDC_RATE = 1005, IDC_PREFIX = 1006,
               IDC_NAMES = 1007, IDC_LEVEL = 1008, IDC_COUNT = 1009, IDC_COUNT_SPIN = 1010, IDC_FILES = 1011,
               IDC_PAGES = 1012, IDC_VIEWS = 1013, IDC_APPLY = 1014, IDC_PREVIEW = 1015, IDC_NOTES = 1016;

// One control of each kind that takes the keyboard; the up-down is a stop of its own.
const char* kResources = R"(id IDD_FOCUS 100
id IDD_PREVIEW 101
id IDC_PREVIEW 1015
id IDC_NOTES 1016
id IDC_NAME 1001
id IDC_LOUD 1002
id IDC_ONE 1003
id IDC_TWO 1004
id IDC_RATE 1005
id IDC_PREFIX 1006
id IDC_NAMES 1007
id IDC_LEVEL 1008
id IDC_COUNT 1009
id IDC_COUNT_SPIN 1010
id IDC_FILES 1011
id IDC_PAGES 1012
id IDC_VIEWS 1013
id IDC_APPLY 1014
dialog IDD_FOCUS 0 0 260 150 "Focus"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control Edit IDC_NAME 7 7 80 12 "" WS_TABSTOP|WS_BORDER|ES_AUTOHSCROLL
  control Button IDC_LOUD 7 23 60 10 "&Loud" BS_AUTOCHECKBOX|WS_TABSTOP
  control Button IDC_ONE 7 36 40 10 "One" BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
  control Button IDC_TWO 50 36 40 10 "Two" BS_AUTORADIOBUTTON
  control ComboBox IDC_RATE 7 50 60 60 "" CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP|WS_GROUP
  control ComboBox IDC_PREFIX 7 66 60 60 "" CBS_DROPDOWN|WS_VSCROLL|WS_TABSTOP
  control ListBox IDC_NAMES 7 84 60 36 "" LBS_NOTIFY|WS_TABSTOP|WS_BORDER
  control msctls_trackbar32 IDC_LEVEL 100 7 70 16 "" WS_TABSTOP
  control Edit IDC_COUNT 100 27 40 12 "" WS_TABSTOP|WS_BORDER|ES_NUMBER
  control msctls_updown32 IDC_COUNT_SPIN 0 0 10 12 "" UDS_AUTOBUDDY|UDS_SETBUDDYINT|UDS_ALIGNRIGHT|WS_TABSTOP
  control SysListView32 IDC_FILES 100 45 75 50 "" LVS_REPORT|WS_BORDER|WS_TABSTOP
  control SysTreeView32 IDC_PAGES 182 7 72 50 "" TVS_HASLINES|WS_BORDER|WS_TABSTOP
  control SysTabControl32 IDC_VIEWS 182 62 72 40 "" WS_TABSTOP
  control Button IDC_APPLY 7 130 50 14 "&Apply" WS_TABSTOP
  control Button IDOK 150 130 50 14 "OK" BS_DEFPUSHBUTTON|WS_TABSTOP
  control Button IDCANCEL 205 130 50 14 "Cancel" WS_TABSTOP
end
dialog IDD_PREVIEW 0 0 200 80 "Preview"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control Edit IDC_PREVIEW 7 7 90 40 "" ES_MULTILINE|ES_READONLY|WS_VSCROLL|WS_BORDER|WS_TABSTOP
  control Edit IDC_NOTES 103 7 90 40 "" ES_MULTILINE|ES_NOHIDESEL|WS_BORDER|WS_TABSTOP
  control Edit IDC_NAME 7 52 90 12 "" WS_BORDER|WS_TABSTOP|ES_AUTOHSCROLL
  control Button IDC_LOUD 103 52 60 10 "&Loud" BS_AUTOCHECKBOX|WS_TABSTOP
end
)";

// Parsed on the first call and kept until the program ends, so the pointer handed to SetResources
// stays valid from test to test.
const ResourceFile& Resources()
{
    static ResourceFile res = testing_support::ParseResources(kResources);
    return res;
}

// Fills its lists (none with a focused or selected item, as they open) and
// logs the commands Return gives, keeping them from ending the dialog.
class FocusDialog : public CDialog {
public:
    FocusDialog() : CDialog(IDD_FOCUS, nullptr) {}
    std::vector<UINT> commands;

protected:
    bool OnInitDialog() override
    {
        for (const wchar_t* s : {L"44100", L"48000"})
            GetDlgItem(IDC_RATE)->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        for (const wchar_t* s : {L"take", L"voice"})
            GetDlgItem(IDC_PREFIX)->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        for (const wchar_t* s : {L"left", L"right"})
            GetDlgItem(IDC_NAMES)->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // The static casts are unchecked: each one relies on the control class that the template
        // names for that id, such as SysListView32 here.
        auto* files = static_cast<CListCtrl*>(GetDlgItem(IDC_FILES));
        files->InsertColumn(0, L"name", LVCFMT_LEFT, 70);
        files->InsertItem(0, L"a.wav");
        files->InsertItem(1, L"b.wav");
        auto* pages = static_cast<CTreeCtrl*>(GetDlgItem(IDC_PAGES));
        pages->InsertItem(L"capture");
        pages->InsertItem(L"display");
        auto* views = static_cast<CTabCtrl*>(GetDlgItem(IDC_VIEWS));
        views->InsertItem(0, L"live");
        views->InsertItem(1, L"taken");
        static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_COUNT_SPIN))->SetRange32(0, 99);
        return CDialog::OnInitDialog();
    }
    // The high word of w is the notification and the low word the control id. CDialog::OnCommand
    // is never called, so IDOK and IDCANCEL end up in the log while the dialog stays open for the
    // next step. Notifications other than clicks are swallowed too.
    bool OnCommand(WPARAM w, LPARAM) override
    {
        if (HIWORD(w) == BN_CLICKED)
            commands.push_back(LOWORD(w));
        return true;
    }
};

class FocusLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        SetResources(&Resources());
        // The theme flags outlive a single dialog and the tests change them, so the value found
        // here is put back in TearDown.
        styleBefore = GetThemeAppProperties();
    }
    void TearDown() override
    {
        SetThemeAppProperties(styleBefore);
        SetResources(nullptr);
    }
    DWORD styleBefore = 0;
};

QImage Picture(CWnd* control) { return GrabWindowImage(control, true); }

// The second entry lacks STAP_ALLOW_CONTROLS, and that flag decides whether controls are drawn in
// the desktop's style.
const struct {
    const char* name;
    DWORD flags;
} kStyles[] = {
    {"the desktop's style", STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT},
    {"the plain built-in style", STAP_ALLOW_NONCLIENT},
};

// Both views of the button must agree: the widget's default flag and the type bits of the window
// style. The mask is needed because the style also carries bits such as WS_TABSTOP. A control that
// is no push button gives false.
bool DrawnAsDefault(CWnd* button)
{
    auto* b = qobject_cast<QPushButton*>(button->GetWidget());
    return b && b->isDefault() && (button->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

} // namespace

TEST_F(FocusLook, EveryControlKindShowsItHasTheKeyboardInEitherStyle)
{
    // The order is that of the template. IDC_TWO is left out: it has no WS_TABSTOP and shares a
    // group with IDC_ONE, so 16 controls give 15 stops.
    const std::vector<UINT> stops = {IDC_NAME,  IDC_LOUD,  IDC_ONE,   IDC_RATE,       IDC_PREFIX,
                                     IDC_NAMES, IDC_LEVEL, IDC_COUNT, IDC_COUNT_SPIN, IDC_FILES,
                                     IDC_PAGES, IDC_VIEWS, IDC_APPLY, IDOK,           IDCANCEL};
    for (const auto& s : kStyles) {
        // Set before the dialog is created, so that its controls start out in the style under
        // test.
        SetThemeAppProperties(s.flags);
        FocusDialog dlg;
        ASSERT_TRUE(dlg.Create(IDD_FOCUS));
        dlg.ShowWindow(true);
        // The walk gives two results: the stops in the order Tab met them, compared as ids, and
        // those whose focus left no visible sign, which must be none.
        const korvex_test::TabWalk walk = WalkTabStops(dlg);
        std::vector<UINT> reached;
        for (CWnd* c : walk.stops)
            reached.push_back(c->GetDlgCtrlID());
        EXPECT_EQ(reached, stops) << s.name << ": Tab reaches each kind once";
        EXPECT_TRUE(walk.unseen.empty()) << s.name << ": the focus cannot be seen on" << korvex_test::UnseenList(walk);
        dlg.DestroyWindow();
    }
}

// While a push button has the keyboard it is the default one, drawn so and
// pressed by Return; elsewhere the template's default button is again.
TEST_F(FocusLook, TheDefaultButtonFollowsTheKeyboard)
{
    for (const auto& style : kStyles) {
        SetThemeAppProperties(style.flags);
        FocusDialog dlg;
        ASSERT_TRUE(dlg.Create(IDD_FOCUS));
        dlg.ShowWindow(true);
        korvex_test::ActivateWindow(dlg);
        CWnd* name = dlg.GetDlgItem(IDC_NAME);
        CWnd* apply = dlg.GetDlgItem(IDC_APPLY);
        CWnd* ok = dlg.GetDlgItem(IDOK);
        CWnd* cancel = dlg.GetDlgItem(IDCANCEL);
        name->SetFocus();
        platform::ui::PumpEvents();
        // Reference picture, taken while the edit has the keyboard: OK is then the default button
        // but shows no focus mark of its own.
        const QImage okAsDefault = Picture(ok);

        // The rows build on each other, as each starts from the focus the previous one left. The
        // last goes from Cancel, the final stop, round to the first edit, and so checks that OK
        // becomes the default again.
        const struct {
            const char* where;
            CWnd* focus; // reached by Tab from the stop before
            CWnd* drawnAsDefault;
            UINT returnPresses;
        } steps[] = {
            {"the edit", name, ok, IDOK},
            {"a push button", apply, apply, IDC_APPLY},
            {"the template's default button", ok, ok, IDOK},
            {"the last push button", cancel, cancel, IDCANCEL},
            {"the edit again", name, ok, IDOK},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(style.name) + ", the keyboard on " + step.where);
            // Several presses may be needed: between the edit and Apply lie twelve other stops.
            // The assertion ends the loop when Tab leaves the focus where it was.
            while (CWnd::GetFocus() != step.focus) {
                CWnd* before = CWnd::GetFocus();
                PressTab();
                ASSERT_NE(CWnd::GetFocus(), before) << "Tab moves on";
            }
            // All three buttons are checked, so a button that kept the default look after losing
            // the keyboard fails as well.
            for (CWnd* b : {apply, ok, cancel})
                EXPECT_EQ(DrawnAsDefault(b), b == step.drawnAsDefault)
                    << korvex_test::DescribeControl(b) << " drawn as the default";
            // Emptied so that the log holds this Return alone; a second command from the same key
            // press would also fail the comparison.
            dlg.commands.clear();
            PressKey(Qt::Key_Return, QStringLiteral("\r"), 36);
            EXPECT_EQ(dlg.commands, std::vector<UINT>{step.returnPresses}) << "what Return presses";
            // The look itself: without the keyboard, the template's default
            // button looks as at the start exactly when it is the default.
            if (step.focus != ok) {
                // With the keyboard on Apply the right side is false, so OK must look different
                // from the reference; on the edit it is true and the pictures must match. The step
                // on OK itself is skipped because focus changes its picture.
                EXPECT_EQ(Picture(ok) == okAsDefault, step.drawnAsDefault == ok);
            }
        }
        dlg.DestroyWindow();
    }
}

// Only the control with the keyboard shows a selection: an edit left by the
// keyboard keeps its selection undrawn, unless its style asks to show it.
TEST_F(FocusLook, AnEditShowsItsSelectionOnlyWithTheKeyboardUnlessItsStyleKeepsItShown)
{
    // Pixels of the selection's colours, focused or not, as the style gives them.
    const auto selectionPixels = [](CWnd* edit) {
        const QPalette p = QApplication::palette(edit->GetWidget());
        const QRgb active = p.color(QPalette::Active, QPalette::Highlight).rgb();
        const QRgb inactive = p.color(QPalette::Inactive, QPalette::Highlight).rgb();
        // In this format each pixel reads as fully opaque, as the palette's rgb values do, so the
        // two can be compared directly.
        const QImage image = Picture(edit).convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == active || image.pixel(x, y) == inactive;
        return n;
    };
    const struct {
        const char* name;
        UINT id;
        // Whether the selection must still be drawn once the keyboard has gone elsewhere.
        bool keptShown;
    } edits[] = {
        {"a read-only multi-line edit", IDC_PREVIEW, false},
        {"a single-line edit", IDC_NAME, false},
        {"an edit with ES_NOHIDESEL", IDC_NOTES, true},
    };
    for (const auto& style : kStyles) {
        SetThemeAppProperties(style.flags);
        CDialog dlg(IDD_PREVIEW);
        ASSERT_TRUE(dlg.Create(IDD_PREVIEW));
        dlg.ShowWindow(true);
        korvex_test::ActivateWindow(dlg);
        for (const auto& e : edits) {
            SCOPED_TRACE(std::string(style.name) + ", " + e.name);
            CWnd* edit = dlg.GetDlgItem(e.id);
            // A run of wide letters makes the selected area large enough to pass the 50-pixel
            // limit clearly.
            edit->SetWindowText(L"WWWWWWWW WWWWWWWW");
            edit->SetFocus();
            // From 0 to -1 selects the whole text.
            edit->SendMessage(EM_SETSEL, 0, -1);
            platform::ui::PumpEvents();
            EXPECT_GT(selectionPixels(edit), 50) << "the focused edit shows no selection";
            // The keyboard goes to a check box in the same dialog, so the edit loses the focus
            // while the dialog stays open.
            dlg.GetDlgItem(IDC_LOUD)->SetFocus();
            platform::ui::PumpEvents();
            // The same limit serves both ways: over 50 pixels means shown, 50 or fewer means
            // hidden, which leaves room for a few stray pixels of the same colour. Only IDC_NOTES,
            // with ES_NOHIDESEL, must stay above it.
            EXPECT_EQ(selectionPixels(edit) > 50, e.keptShown) << "pixels of the selection's colours";
        }
        dlg.DestroyWindow();
    }
}
