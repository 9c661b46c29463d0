// Dialogs from templates: the resource form, dialog units, modal loops that
// disable the owner only, data exchange, the dialog manager's keys, and the
// notifications each control family sends, exactly when Windows sends them.
#include "TestSupport.h"

#include "platform/ui/Clipboard.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalLoops.h"
#include "platform/ui/Monitor.h"
#include "platform/ui/WindowPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

using testing_support::Click;
using testing_support::EnsureApp;
using namespace platform::ui;

namespace {

constexpr UINT IDD_SAMPLE = 100;
// The same numbers stand a second time as id lines in kResources, because the template parser
// reads its ids from that text and not from these constants. Change both together. The slider's
// expected log lines spell out 1007 as plain digits too.
constexpr UINT IDC_NAME = 1001, IDC_CHECK = 1002, IDC_RADIO1 = 1003, IDC_RADIO2 = 1004, IDC_COMBO = 1005,
               IDC_LIST = 1006, IDC_SLIDER = 1007, IDC_PROGRESS = 1008, IDC_VALUE = 1009, IDC_SPIN = 1010,
               IDC_LABEL = 1011, IDC_PICTURE = 1012;

// The order of the controls matters. IDC_RADIO2 belongs to the group that WS_GROUP opens at
// IDC_RADIO1, and the WS_GROUP on the combo box ends it. UDS_AUTOBUDDY takes the control just
// before the up-down as its buddy, so IDC_SPIN has to follow IDC_VALUE directly. A test also
// counts the 14 controls, so adding one here means changing that number.
const char* kResources = R"(# one of each control
id IDD_SAMPLE 100
id IDC_NAME 1001
id IDC_CHECK 1002
id IDC_RADIO1 1003
id IDC_RADIO2 1004
id IDC_COMBO 1005
id IDC_LIST 1006
id IDC_SLIDER 1007
id IDC_PROGRESS 1008
id IDC_VALUE 1009
id IDC_SPIN 1010
id IDC_LABEL 1011
id IDC_PICTURE 1012
dialog IDD_SAMPLE 0 0 186 95 "サンプル"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control Static IDC_LABEL 7 9 40 8 "名前(&N):" SS_NOTIFY
  control Edit IDC_NAME 50 7 80 12 "" WS_TABSTOP|WS_BORDER|ES_AUTOHSCROLL
  control Button IDC_CHECK 7 24 60 10 "&Loud" BS_AUTOCHECKBOX|WS_TABSTOP
  control Button IDC_RADIO1 7 36 40 10 "One" BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
  control Button IDC_RADIO2 50 36 40 10 "Two" BS_AUTORADIOBUTTON
  control ComboBox IDC_COMBO 100 24 60 60 "" CBS_DROPDOWNLIST|WS_TABSTOP|WS_GROUP
  control ListBox IDC_LIST 7 50 60 30 "" LBS_NOTIFY|WS_TABSTOP
  control msctls_trackbar32 IDC_SLIDER 70 50 60 12 "" WS_TABSTOP
  control msctls_progress32 IDC_PROGRESS 70 64 60 8 ""
  control Edit IDC_VALUE 135 50 30 12 "" WS_TABSTOP|ES_NUMBER
  control msctls_updown32 IDC_SPIN 0 0 10 12 "" UDS_AUTOBUDDY|UDS_SETBUDDYINT|UDS_ALIGNRIGHT
  control Static IDC_PICTURE 135 64 30 8 "" SS_OWNERDRAW
  control Button IDOK 75 78 50 14 "OK" BS_DEFPUSHBUTTON|WS_TABSTOP
  control Button IDCANCEL 129 78 50 14 "キャンセル" WS_TABSTOP
end
)";

// Parsed once, at the first call, and kept until the program ends. The fixture hands out the
// address of this object, so it must outlive each dialog made from it.
const ResourceFile& Resources()
{
    static ResourceFile res = testing_support::ParseResources(kResources);
    return res;
}

// Logs what reaches the dialog: commands, notifications, scrolls, drawing requests.
class SampleDialog : public CDialog {
public:
    // The parent may be left out: the tests that call Create without a modal loop use the dialog
    // with no owner.
    SampleDialog(CWnd* parent = nullptr) : CDialog(IDD_SAMPLE, parent) {}
    // Entries stand in the order of arrival, and the tests compare the whole vector, so an extra
    // or missing message fails as surely as a wrong one. Clear it before the action under test.
    std::vector<std::string> log;
    // These start values are what the exchange loads into the controls, and an accepted OK writes
    // the controls back over them. The tests compare against them literally, for example 30 for
    // the slider and "5" for the number edit.
    std::wstring name = L"初期値";
    int loud = 1;
    // An index into the radio group, counted from 0: the value 1 checks IDC_RADIO2.
    int radio = 1;
    // Index of "c", so it needs the three strings that OnInitDialog adds.
    int combo = 2;
    int slider = 30;
    int value = 5;
    bool initialised = false;
    int draws = 0;

protected:
    // The lists are filled and the range is set before the base class runs, because the base loads
    // the variables into the controls. With an empty combo box, index 2 would have nothing to
    // select.
    bool OnInitDialog() override
    {
        initialised = true;
        for (const wchar_t* s : {L"a", L"b", L"c"})
            GetDlgItem(IDC_COMBO)->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        for (const wchar_t* s : {L"x", L"y", L"z"})
            GetDlgItem(IDC_LIST)->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_SPIN));
        // Wide enough for the positions the tests use, up to 1501 after a click on the up arrow.
        spin->SetRange32(0, 2000);
        return CDialog::OnInitDialog();
    }
    // One function serves both directions: dx says whether the variables go into the controls or
    // come back out. DDX_Radio is given the first button of the group and handles the group as a
    // whole. DDX_Text on an int fails for text that is no number, and that makes OnOK keep the
    // dialog open.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, IDC_NAME, name);
        DDX_Check(dx, IDC_CHECK, loud);
        DDX_Radio(dx, IDC_RADIO1, radio);
        DDX_CBIndex(dx, IDC_COMBO, combo);
        DDX_Slider(dx, IDC_SLIDER, slider);
        DDX_Text(dx, IDC_VALUE, value);
    }
    // The low word is the control's id and the high word its notification code, 0 for a plain
    // button click. The base call must stay: it is what turns IDOK and IDCANCEL into OnOK and
    // OnCancel.
    bool OnCommand(WPARAM w, LPARAM l) override
    {
        log.push_back("cmd " + std::to_string(LOWORD(w)) + " " + std::to_string(HIWORD(w)));
        return CDialog::OnCommand(w, l);
    }
    // Notification codes such as UDN_DELTAPOS are negative numbers kept in an unsigned field. The
    // cast to int prints them signed, and the expected strings make the same cast. Returning false
    // leaves the notification unhandled, so an up-down goes on and changes its position.
    bool OnNotify(WPARAM, LPARAM l, LRESULT*) override
    {
        const auto* h = reinterpret_cast<const NMHDR*>(l);
        log.push_back("notify " + std::to_string(h->idFrom) + " " + std::to_string(static_cast<int>(h->code)));
        return false;
    }
    // Writes the sender's id, the scroll code and the position, with id 0 when the message names
    // no control. The expected strings of the scroll test follow this layout.
    void OnHScroll(UINT code, UINT pos, CWnd* bar) override
    {
        log.push_back("hscroll " + std::to_string(bar ? bar->GetDlgCtrlID() : 0) + " " + std::to_string(code) + " " +
                      std::to_string(pos));
    }
    void OnVScroll(UINT code, UINT pos, CWnd* bar) override
    {
        log.push_back("vscroll " + std::to_string(bar ? bar->GetDlgCtrlID() : 0) + " " + std::to_string(code) + " " +
                      std::to_string(pos));
    }
    // Drawing requests are answered here before the base class sees them, and they are counted in
    // draws instead of log, so that a repaint at an unforeseen moment can't upset a comparison of
    // log.
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        if (msg == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
            // A COLORREF keeps red in its lowest byte, so 0x0000FF is red. Read back from the
            // backing image, where red is the highest of the three colour bytes, the same pixel is
            // 0xFF0000.
            dis->hDC->FillSolidRect(dis->rcItem, 0x0000FF);
            ++draws;
            return 1;
        }
        return CDialog::WindowProc(msg, w, l);
    }
};

// Sends one keystroke the way Qt delivers it: first the ShortcutOverride, in which a widget can
// claim the key, then the press and the release. sendEvent returns after the handling is done, so
// the caller can check the effect at once. The release still goes to w, which therefore has to
// survive its own key press.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}, unsigned scan = 0)
{
    QKeyEvent over(QEvent::ShortcutOverride, key, mods, scan, 0, 0, text);
    QApplication::sendEvent(w, &over);
    QKeyEvent press(QEvent::KeyPress, key, mods, scan, 0, 0, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, scan, 0, 0, text);
    QApplication::sendEvent(w, &release);
}

// The id must name a control of the dialog, since the result of GetDlgItem is used without a
// check.
QWidget* WidgetOf(CWnd& dlg, UINT id) { return dlg.GetDlgItem(id)->GetWidget(); }

// Builds the same text that SampleDialog::OnCommand logs; the two formats must stay equal.
// Cmd(IDC_CHECK, BN_CLICKED) gives "cmd 1002 0".
std::string Cmd(UINT id, UINT code) { return "cmd " + std::to_string(id) + " " + std::to_string(code); }

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        SetResources(&Resources());
    }
    // The driver is dropped here because the tests' lambdas capture their local variables by
    // reference, and those are gone once the test body has returned.
    void TearDown() override
    {
        SetDialogDriver({});
        SetResources(nullptr);
    }
};

} // namespace

TEST_F(DialogFixture, ResourceFormErrorsNameTheLine)
{
    // Lines are counted from 1. The missing end is reported at the line where the dialog began,
    // and the 70000 is refused because an id has to fit 16 bits.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"dialog 5 0 0 10 10 \"a\"\n  control Nope 1 0 0 1 1 \"\"\nend\n", "line 2: unknown control class Nope"},
        {"dialog 5 0 0 10 10 \"a\"\n  control Edit 1 0 0 1 1 \"\" WS_NOPE\nend\n", "line 2: unknown style in WS_NOPE"},
        {"dialog IDD_X 0 0 10 10 \"a\"\nend\n", "line 1: unknown id IDD_X"},
        {"dialog 5 0 0 10 10 \"a\n", "line 1: unterminated text"},
        {"dialog 5 0 0 10 10 \"a\"\n", "line 1: dialog 5 has no end"},
        {"control Edit 1 0 0 1 1 \"\"\n", "line 1: 'control' outside a dialog"},
        {"id X 70000\n", "line 1: id needs a name and a number up to 65535"},
    };
    // A new ResourceFile for each text keeps the ids and dialogs of one case out of the next.
    for (const auto& c : cases) {
        ResourceFile r;
        std::string error;
        EXPECT_FALSE(r.Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    // Every template of the sample parses, with styles and removals.
    ResourceFile r;
    // A dialog may be given by a bare number, without an id line. The escaped quote becomes part
    // of the text, and the ~ takes away a style the parser would otherwise set by itself: what
    // stays is WS_CHILD, which the text doesn't name, and ES_NUMBER.
    ASSERT_TRUE(r.Parse("dialog 7 1 2 3 4 \"t\"\n control Edit 9 0 0 1 1 \"a\\\"b\" ~WS_VISIBLE|ES_NUMBER\nend\n"));
    const ControlTemplate& c = r.FindDialog(7)->controls.at(0);
    EXPECT_EQ(c.text, L"a\"b");
    EXPECT_EQ(c.style, WS_CHILD | ES_NUMBER);
    EXPECT_EQ(Resources().FindDialog(IDD_SAMPLE)->controls.size(), 14u);
}

TEST_F(DialogFixture, DialogUnitsFollowTheMappedFontsMetrics)
{
    // Each Japanese face maps to the installed IPA face of its kind, the
    // proportional one to the proportional IPA P Gothic: 7 x 13 base units at
    // 9 points, where the fixed-width IPA Gothic gives 6 x 13.
    const struct {
        const wchar_t* face;
        const char* family;
        int x;
    } faces[] = {{L"MS UI Gothic", "IPAPGothic", 7}, {L"MS PGothic", "IPAPGothic", 7}, {L"MS Gothic", "IPAGothic", 6}};
    for (const auto& f : faces) {
        EXPECT_EQ(DialogFont(f.face, 9).family(), QString::fromLatin1(f.family));
        EXPECT_EQ(DialogBaseUnits(f.face, 9).x, f.x) << f.family;
        EXPECT_EQ(DialogBaseUnits(f.face, 9).y, 13) << f.family;
    }
    const BaseUnits base = DialogBaseUnits(L"MS UI Gothic", 9);
    // Horizontal units are a quarter of the base width and vertical ones an eighth of the base
    // height, here 7 and 13. Each result is rounded to the nearest pixel.
    const RECT r = DialogUnitsToPixels(7, 9, 186, 95, base);
    EXPECT_EQ(r.left, 12);            // 7 * 7 / 4 = 12.25
    EXPECT_EQ(r.top, 15);             // 9 * 13 / 8 = 14.6, rounded
    EXPECT_EQ(r.right - r.left, 326); // 325.5, rounded
    // 95 * 13 / 8 = 154.4, so this one rounds down.
    EXPECT_EQ(r.bottom - r.top, 154);

    SampleDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    RECT client;
    dlg.GetClientRect(&client);
    // The size in a template is that of the client area; caption and border come on top of it. The
    // figures are therefore the same 326 x 154 as computed above.
    EXPECT_EQ(client.right, 326);
    EXPECT_EQ(client.bottom, 154);
    RECT ok;
    dlg.GetDlgItem(IDOK)->GetWindowRect(&ok);
    EXPECT_EQ(ok.right - ok.left, 88); // 50 * 7 / 4 = 87.5
    EXPECT_EQ(ok.bottom - ok.top, 23); // 14 * 13 / 8 = 22.75
    // The up-down sits at the right end of its buddy, which gave up the room.
    RECT value, spin;
    dlg.GetDlgItem(IDC_VALUE)->GetWindowRect(&value);
    dlg.GetDlgItem(IDC_SPIN)->GetWindowRect(&spin);
    EXPECT_EQ(spin.left, value.right);
    EXPECT_EQ(spin.right - value.left, 53); // the buddy's template width, 30 * 7 / 4 = 52.5
    dlg.DestroyWindow();
}

// Centred on its owner, a dialog stays inside the work area of the owner's
// monitor where the owner stands partly off the screen or is too small.
TEST_F(DialogFixture, ADialogCentredOnItsOwnerStaysInsideTheWorkArea)
{
    // One monitor of 800 x 600 whose work area leaves out 40 pixels at the top and 40 at the
    // bottom. The checks below use 40 and 560 for that reason.
    SetMonitorLayout({{RECT{0, 0, 800, 600}, RECT{0, 40, 800, 560}}});
    // The client area alone is 326 x 154. Centred on the first owner, whose middle is 400,300, it
    // spans about 237 to 563 and fits. The third owner has its middle at 775,600, so the dialog
    // would reach past 938 and 677 and has to be pushed back to 800 and 560 at most.
    const struct {
        RECT owner;
        bool centred; // else pushed inside (the odd pixel of a halved width aside)
    } cases[] = {
        {RECT{200, 150, 600, 450}, true},
        {RECT{-300, 200, 100, 400}, false}, // off the left edge
        {RECT{650, 500, 900, 700}, false},  // off the bottom right corner
        {RECT{0, 0, 120, 60}, false},       // smaller than the dialog, at the top
    };
    for (const auto& c : cases) {
        CWnd owner;
        owner.Create(nullptr, c.owner);
        SampleDialog dlg(&owner);
        ASSERT_TRUE(dlg.Create(IDD_SAMPLE, &owner));
        RECT r{};
        dlg.GetWindowRect(&r);
        const std::string where = std::to_string(c.owner.left) + "," + std::to_string(c.owner.top);
        EXPECT_GE(r.left, 0) << where;
        EXPECT_GE(r.top, 40) << where;
        EXPECT_LE(r.right, 800) << where;
        EXPECT_LE(r.bottom, 560) << where;
        if (c.centred) {
            // The sum of two opposite edges is twice the centre, so a difference of 1 means half a
            // pixel.
            EXPECT_NEAR(r.left + r.right, c.owner.left + c.owner.right, 1) << where;
            EXPECT_NEAR(r.top + r.bottom, c.owner.top + c.owner.bottom, 1) << where;
        }
        dlg.DestroyWindow();
        owner.DestroyWindow();
    }
    // The layout is set for the whole program and the fixture's TearDown doesn't reset it, so the
    // test puts the default back for those that follow.
    SetMonitorLayout({});
}

TEST_F(DialogFixture, ModalDialogExchangesDataAndDisablesItsOwnerOnly)
{
    CWnd owner, other;
    owner.Create(nullptr, RECT{0, 0, 300, 200});
    other.Create(nullptr, RECT{0, 0, 100, 100});
    SampleDialog dlg(&owner);
    // Both start with the opposite of the expected value, so the checks after DoModal also fail if
    // the driver has not run.
    bool ownerEnabledInside = true, otherEnabledInside = false;
    // The driver is called from inside DoModal, once the dialog is up. That is the moment at which
    // the owner must be disabled and the unrelated window must not be.
    SetDialogDriver([&](CDialog& d) {
        ownerEnabledInside = owner.IsWindowEnabled();
        otherEnabledInside = other.IsWindowEnabled();
        // Loaded from the variables.
        EXPECT_EQ(d.GetDlgItemText(IDC_NAME), L"初期値");
        EXPECT_EQ(d.GetDlgItem(IDC_CHECK)->SendMessage(BM_GETCHECK), BST_CHECKED);
        EXPECT_EQ(d.GetDlgItem(IDC_RADIO2)->SendMessage(BM_GETCHECK), BST_CHECKED);
        EXPECT_EQ(d.GetDlgItem(IDC_COMBO)->SendMessage(CB_GETCURSEL), 2);
        EXPECT_EQ(d.GetDlgItem(IDC_SLIDER)->SendMessage(TBM_GETPOS), 30);
        EXPECT_EQ(d.GetDlgItemText(IDC_VALUE), L"5");
        // Changed in the controls, then Enter: the default button's OK saves them.
        d.SetDlgItemText(IDC_NAME, L"新しい");
        d.GetDlgItem(IDC_RADIO1)->SendMessage(BM_CLICK);
        d.GetDlgItem(IDC_SLIDER)->SendMessage(TBM_SETPOS, 1, 70);
        d.SetDlgItemText(IDC_VALUE, L"1234");
        // The edit doesn't keep Enter for itself: the dialog manager passes it on as a click of
        // the default button, OK. That runs the exchange from controls to variables and ends the
        // loop with IDOK.
        Key(WidgetOf(d, IDC_NAME), Qt::Key_Return, Qt::NoModifier, "\r", 36);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.initialised);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(otherEnabledInside);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dlg.name, L"新しい");
    // IDC_RADIO1 was clicked, which is index 0 of its group.
    EXPECT_EQ(dlg.radio, 0);
    EXPECT_EQ(dlg.slider, 70);
    EXPECT_EQ(dlg.value, 1234);
    // The window is gone when DoModal returns, and the results live on in the variables alone.
    // Reading a control at this point would find none.
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);

    // Esc cancels and saves nothing; text that is no number fails the exchange.
    SampleDialog second(&owner);
    SetDialogDriver([&](CDialog& d) {
        d.SetDlgItemText(IDC_NAME, L"捨てる");
        Key(WidgetOf(d, IDC_NAME), Qt::Key_Escape, Qt::NoModifier, "\x1b", 9);
    });
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    EXPECT_EQ(second.name, L"初期値");
    SampleDialog third(&owner);
    // Empty text can't become an int, so the exchange fails and OnOK leaves the dialog running.
    // The driver then returns without ending it, and DoModal is still expected to come back, with
    // IDCANCEL.
    SetDialogDriver([&](CDialog& d) {
        d.SetDlgItemText(IDC_VALUE, L"");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_TRUE(static_cast<SampleDialog&>(d).IsModalRunning()); // OnOK refused
    });
    EXPECT_EQ(third.DoModal(), IDCANCEL);
}

TEST_F(DialogFixture, EndingTheModalLoopsGoesInnermostFirstAndOpensNothingMeanwhile)
{
    // A box over a box, as code running in a box's loop opens one; the close
    // of the program comes while the inner one waits for an answer.
    CWnd owner;
    owner.Create(nullptr, RECT{0, 0, 300, 200});
    std::vector<std::string> order;
    // -1 is no answer of a box, so a call that did not return can be told from the 0 expected of
    // the inner one.
    int inner = -1, later = -1;
    // The timers nest so that each fires in the right loop. The first is run by the outer box's
    // loop and opens the inner box from there; the second, set just before, can then fire only in
    // the inner box's loop. Calling EndModalLoopsAbove directly would come before the inner box
    // exists.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { EndModalLoopsAbove(nullptr, [&] { order.push_back("then"); }); });
        inner = MessageBox(&owner, L"inner", L"t", MB_YESNO);
        order.push_back("inner returned");
        // Opened while the close goes on: answered at once, never shown.
        later = MessageBox(&owner, L"later", L"t", MB_OK);
        order.push_back("later returned");
    });
    const int outer = MessageBox(&owner, L"outer", L"t", MB_OKCANCEL);
    order.push_back("outer returned");
    // The callback is due after the outer box has returned, when no modal loop is left to run it,
    // so the test pumps events itself.
    EXPECT_TRUE(PumpUntil([&] { return !order.empty() && order.back() == "then"; }, 60000)); // a guard only
    // The outer box can't return before the timer callback running inside its loop has finished.
    // That is why the box opened during the close is answered in between.
    EXPECT_EQ(order, (std::vector<std::string>{"inner returned", "later returned", "outer returned", "then"}));
    EXPECT_EQ(inner, 0) << "a Yes/No box ended from outside gives neither answer";
    // A box with a lone OK button has OK as its cancel answer, while the OK/Cancel box gives
    // IDCANCEL.
    EXPECT_EQ(later, IDOK);
    EXPECT_EQ(outer, IDCANCEL);
    EXPECT_FALSE(ModalLoopsClosing());
    // Two boxes disabled this owner one inside the other; after both have gone it must be enabled
    // again.
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(DialogFixture, MnemonicsAndTheCloseBox)
{
    SampleDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    dlg.ShowWindow(true);
    // Drops whatever creating, filling and showing the dialog logged, so that the comparison below
    // sees the key's command alone.
    dlg.log.clear();
    // Alt+L clicks the check box named "&Loud".
    Key(WidgetOf(dlg, IDC_NAME), Qt::Key_L, Qt::AltModifier, "l", 46);
    // loud starts at 1, so the box was checked and one click clears it.
    EXPECT_EQ(dlg.GetDlgItem(IDC_CHECK)->SendMessage(BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(dlg.log, std::vector<std::string>{Cmd(IDC_CHECK, BN_CLICKED)});
    // Closing the window means Cancel; a modeless dialog is hidden.
    dlg.log.clear();
    // The close box arrives as a command from IDCANCEL with code 0. Without a modal loop,
    // cancelling hides the window but doesn't destroy it, so DestroyWindow is still called at the
    // end.
    dlg.SendMessage(WM_CLOSE);
    EXPECT_EQ(dlg.log, std::vector<std::string>{Cmd(IDCANCEL, 0)});
    EXPECT_FALSE(dlg.IsWindowVisible());
    // The owner-drawn picture is drawn by the dialog when painted.
    CWnd* picture = dlg.GetDlgItem(IDC_PICTURE);
    picture->UpdateWindow();
    // At least one, not exactly one: showing the dialog earlier may already have painted the
    // picture.
    EXPECT_GE(dlg.draws, 1);
    EXPECT_EQ(picture->GetBackingImage().pixel(2, 2) & 0xFFFFFF, 0xFF0000u);
    dlg.DestroyWindow();
}

// One table per control family: what the parent hears after each action.
struct NotifyCase {
    const char* what;
    // May hold expectations of its own. Some entries have no other purpose than to check the state
    // the entry before them left, and they expect an empty list.
    std::function<void(CDialog&)> action;
    std::vector<std::string> expected;
};

// All cases run on one dialog and build on each other: only the log is cleared in between, while
// texts, selections and positions stay. Moving or removing a case can therefore change the result
// of those after it.
void RunCases(const std::vector<NotifyCase>& cases)
{
    SampleDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    dlg.ShowWindow(true);
    for (const auto& c : cases) {
        dlg.log.clear();
        c.action(dlg);
        EXPECT_EQ(dlg.log, c.expected) << c.what;
    }
    dlg.DestroyWindow();
}

TEST_F(DialogFixture, EditNotifications)
{
    // The text grows from case to case: "abc" set by code, "abcd" after typing, and "aXd" once the
    // selection is replaced. Text set by code notifies just as typing does; the difference is the
    // modified flag, which only typing is expected to raise.
    RunCases({
        {"text set by code",
         [](CDialog& d) { d.SetDlgItemText(IDC_NAME, L"abc"); },
         {Cmd(IDC_NAME, EN_UPDATE), Cmd(IDC_NAME, EN_CHANGE)}},
        {"not modified by code",
         [](CDialog& d) { EXPECT_EQ(d.GetDlgItem(IDC_NAME)->SendMessage(EM_GETMODIFY), 0); },
         {}},
        {"typed",
         [](CDialog& d) { Key(WidgetOf(d, IDC_NAME), Qt::Key_D, Qt::NoModifier, "d", 40); },
         {Cmd(IDC_NAME, EN_UPDATE), Cmd(IDC_NAME, EN_CHANGE)}},
        {"modified by typing",
         [](CDialog& d) {
             EXPECT_EQ(d.GetDlgItemText(IDC_NAME), L"abcd");
             EXPECT_EQ(d.GetDlgItem(IDC_NAME)->SendMessage(EM_GETMODIFY), 1);
         },
         {}},
        {"selection", [](CDialog& d) { d.GetDlgItem(IDC_NAME)->SendMessage(EM_SETSEL, 1, 3); }, {}},
        {"replace selection",
         [](CDialog& d) {
             static const std::wstring x = L"X";
             // The selection from 1 to 3 covers "bc" of "abcd", so exactly these two letters give
             // way to the X.
             d.GetDlgItem(IDC_NAME)->SendMessage(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(x.c_str()));
             EXPECT_EQ(d.GetDlgItemText(IDC_NAME), L"aXd");
         },
         {Cmd(IDC_NAME, EN_UPDATE), Cmd(IDC_NAME, EN_CHANGE)}},
        {"number edit cleared by code",
         [](CDialog& d) { d.SetDlgItemText(IDC_VALUE, L""); },
         {Cmd(IDC_VALUE, EN_UPDATE), Cmd(IDC_VALUE, EN_CHANGE)}},
        {"letters refused by a number edit",
         [](CDialog& d) {
             // The key is refused before the text changes, so not even EN_UPDATE is sent.
             Key(WidgetOf(d, IDC_VALUE), Qt::Key_Q, Qt::NoModifier, "q", 24);
             EXPECT_EQ(d.GetDlgItemText(IDC_VALUE), L"");
         },
         {}},
    });
}

TEST_F(DialogFixture, ButtonNotifications)
{
    // State set by code is silent for buttons, unlike the text of an edit. The first case leaves
    // the check box checked, so the mouse click that follows clears it.
    RunCases({
        {"check set by code", [](CDialog& d) { d.GetDlgItem(IDC_CHECK)->SendMessage(BM_SETCHECK, BST_CHECKED); }, {}},
        {"clicked by the mouse",
         [](CDialog& d) {
             Click(WidgetOf(d, IDC_CHECK), QPoint(5, 5));
             EXPECT_EQ(d.GetDlgItem(IDC_CHECK)->SendMessage(BM_GETCHECK), BST_UNCHECKED);
         },
         {Cmd(IDC_CHECK, BN_CLICKED)}},
        {"radio clicked: the other of its group goes off",
         [](CDialog& d) {
             // The dialog starts with IDC_RADIO2 checked. IDC_RADIO1 is set first so that the
             // click has another button to switch off, and that button sends nothing: the click
             // yields a single command.
             d.GetDlgItem(IDC_RADIO1)->SendMessage(BM_SETCHECK, BST_CHECKED);
             Click(WidgetOf(d, IDC_RADIO2), QPoint(5, 5));
             EXPECT_EQ(d.GetDlgItem(IDC_RADIO1)->SendMessage(BM_GETCHECK), BST_UNCHECKED);
             EXPECT_EQ(d.GetDlgItem(IDC_RADIO2)->SendMessage(BM_GETCHECK), BST_CHECKED);
         },
         {Cmd(IDC_RADIO2, BN_CLICKED)}},
        {"label clicked (SS_NOTIFY)",
         [](CDialog& d) { Click(WidgetOf(d, IDC_LABEL), QPoint(2, 2)); },
         {Cmd(IDC_LABEL, STN_CLICKED)}},
    });
}

TEST_F(DialogFixture, ListNotifications)
{
    // Each selection made by code places the control one step before the expected result: the
    // combo box goes to 1 and Down moves it to 2, the list goes to 0 and Down moves it to 1. The
    // user's step in the combo box brings two commands, the one in the list a single one.
    RunCases({
        {"combo selection by code", [](CDialog& d) { d.GetDlgItem(IDC_COMBO)->SendMessage(CB_SETCURSEL, 1); }, {}},
        {"combo selection by the user",
         [](CDialog& d) { Key(WidgetOf(d, IDC_COMBO), Qt::Key_Down, Qt::NoModifier, {}, 116); },
         {Cmd(IDC_COMBO, CBN_SELCHANGE), Cmd(IDC_COMBO, CBN_SELENDOK)}},
        {"combo moved on", [](CDialog& d) { EXPECT_EQ(d.GetDlgItem(IDC_COMBO)->SendMessage(CB_GETCURSEL), 2); }, {}},
        {"list selection by code", [](CDialog& d) { d.GetDlgItem(IDC_LIST)->SendMessage(LB_SETCURSEL, 0); }, {}},
        {"list selection by the user",
         [](CDialog& d) { Key(WidgetOf(d, IDC_LIST), Qt::Key_Down, Qt::NoModifier, {}, 116); },
         {Cmd(IDC_LIST, LBN_SELCHANGE)}},
        {"list moved on", [](CDialog& d) { EXPECT_EQ(d.GetDlgItem(IDC_LIST)->SendMessage(LB_GETCURSEL), 1); }, {}},
    });
}

TEST_F(DialogFixture, ScrollNotificationsOfSlidersAndUpDowns)
{
    const std::string spinId = std::to_string(IDC_SPIN);
    // The slider is placed at 40 in silence, so the Right key must report 41. The closing report
    // of the key carries position 0, whereas that of the up-down repeats 1501.
    RunCases({
        {"slider set by code", [](CDialog& d) { d.GetDlgItem(IDC_SLIDER)->SendMessage(TBM_SETPOS, 1, 40); }, {}},
        {"slider moved by a key",
         [](CDialog& d) { Key(WidgetOf(d, IDC_SLIDER), Qt::Key_Right, Qt::NoModifier, {}, 114); },
         {"hscroll 1007 1 41", "hscroll 1007 8 0"}},
        {"up-down set by code: the buddy shows it, the parent hears only the buddy",
         [](CDialog& d) {
             // UDS_SETBUDDYINT writes the position into the buddy, with a thousands separator
             // because the template doesn't ask for UDS_NOTHOUSANDS. The buddy is an ordinary
             // edit, so the change of its text reaches the dialog as edit commands.
             d.GetDlgItem(IDC_SPIN)->SendMessage(UDM_SETPOS32, 0, 1500);
             EXPECT_EQ(d.GetDlgItemText(IDC_VALUE), L"1,500");
         },
         {Cmd(IDC_VALUE, EN_UPDATE), Cmd(IDC_VALUE, EN_CHANGE)}},
        {"up arrow pressed and released",
         [](CDialog& d) {
             // A point near the top edge lies on the up arrow. The order in the log matters:
             // UDN_DELTAPOS comes before the change, while a parent could still refuse it, then
             // the buddy's text changes, and the scroll messages follow with the new position.
             Click(WidgetOf(d, IDC_SPIN), QPoint(2, 1));
             EXPECT_EQ(d.GetDlgItem(IDC_SPIN)->SendMessage(UDM_GETPOS32), 1501);
         },
         {"notify " + spinId + " " + std::to_string(static_cast<int>(UDN_DELTAPOS)), Cmd(IDC_VALUE, EN_UPDATE),
          Cmd(IDC_VALUE, EN_CHANGE), "vscroll " + spinId + " 4 1501", "vscroll " + spinId + " 8 1501"}},
        {"number typed into the buddy is the position",
         [](CDialog& d) {
             d.SetDlgItemText(IDC_VALUE, L"7");
             // The position is taken from the buddy's text when asked for. The up-down sends
             // nothing of its own when that text changes.
             EXPECT_EQ(d.GetDlgItem(IDC_SPIN)->SendMessage(UDM_GETPOS32), 7);
         },
         {Cmd(IDC_VALUE, EN_UPDATE), Cmd(IDC_VALUE, EN_CHANGE)}},
    });
}

TEST_F(DialogFixture, MessageBoxesAnswerWithTheirButtons)
{
    // The seam answers without a window; an answer the box has no button for counts as its Cancel.
    SetMessageBoxChooser([](const MessageBoxRequest& r) { return r.type == MB_YESNOCANCEL ? IDOK : IDNO; });
    EXPECT_EQ(::MessageBox(nullptr, L"保存しますか?", L"Korvex", MB_YESNO), IDNO);
    // The chooser answers IDOK here, a button this box doesn't have, so the call must give
    // IDCANCEL.
    EXPECT_EQ(::MessageBox(nullptr, L"保存しますか?", L"Korvex", MB_YESNOCANCEL), IDCANCEL);
    // Taking the chooser away brings the real box back; the cases below need its window and its
    // modal loop.
    SetMessageBoxChooser({});

    // The real box, driven by keys: Enter takes the default button, Esc the Cancel answer.
    const struct {
        UINT type;
        int key;
        int answer;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, Qt::Key_Return, IDNO},
        {MB_YESNO | MB_ICONQUESTION, Qt::Key_Return, IDYES},
        {MB_OKCANCEL | MB_ICONWARNING, Qt::Key_Escape, IDCANCEL},
        {MB_OK | MB_ICONINFORMATION, Qt::Key_Escape, IDOK},
        {MB_YESNOCANCEL | MB_ICONERROR, Qt::Key_N, IDNO}, // the mnemonic of いいえ(&N)
    };
    CWnd owner;
    owner.Create(nullptr, RECT{0, 0, 200, 100});
    for (const auto& c : cases) {
        int buttons = 0;
        std::wstring shown;
        SetDialogDriver([&](CDialog& d) {
            // Counts those expected buttons that exist as controls in the box. The count is
            // compared after the box has closed with the full number for the type.
            for (int id : MessageBoxButtons(c.type))
                buttons += d.GetDlgItem(static_cast<UINT>(id)) != nullptr;
            // 0xFFFF is the id under which the box keeps its message text.
            shown = d.GetDlgItemText(0xFFFF);
            EXPECT_FALSE(owner.IsWindowEnabled());
            // The key event carries the character as well as the key code, as a real keystroke
            // does. This function covers just the three keys of the table: whatever is neither
            // Enter nor Esc is sent as "n".
            const QString text = c.key == Qt::Key_Return ? "\r" : c.key == Qt::Key_Escape ? "\x1b" : "n";
            // Keys go to the default button, which has the focus.
            const UINT def = static_cast<UINT>(LOWORD(d.SendMessage(DM_GETDEFID)));
            Key(d.GetDlgItem(def)->GetWidget(), c.key, Qt::NoModifier, text);
        });
        // MB_DEFBUTTON2 makes No the default, so the same Enter that answers IDYES in the second
        // case answers IDNO in the first. Esc in a box with a lone OK gives IDOK.
        EXPECT_EQ(::MessageBox(&owner, L"ファイルを保存できません。", L"Korvex", c.type), c.answer) << c.type;
        EXPECT_EQ(buttons, static_cast<int>(MessageBoxButtons(c.type).size()));
        EXPECT_EQ(shown, L"ファイルを保存できません。");
        EXPECT_TRUE(owner.IsWindowEnabled());
    }
}

// Ctrl+C in a box copies it as text, as a person quotes a box in a report.
TEST_F(DialogFixture, CtrlCInABoxCopiesItsCaptionTextAndButtons)
{
    CWnd owner;
    owner.Create(nullptr, RECT{0, 0, 200, 100});
    SetDialogDriver([&](CDialog& d) {
        const UINT def = static_cast<UINT>(LOWORD(d.SendMessage(DM_GETDEFID)));
        Key(d.GetDlgItem(def)->GetWidget(), Qt::Key_C, Qt::ControlModifier, "\x03", 54);
        EXPECT_TRUE(d.IsWindowVisible()) << "the copy answers nothing";
    });
    // The copy leaves the box open and the driver presses nothing else, so the box ends with its
    // cancel answer.
    EXPECT_EQ(::MessageBox(&owner, L"保存できません。\n\n/tmp/a.wav", L"Korvex", MB_YESNOCANCEL | MB_ICONERROR),
              IDCANCEL);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL block = GetClipboardData(CF_TEXT);
    // The block stays the clipboard's property and its pointer holds only while it is locked, so
    // the text is copied into a string before the unlock. With no block, the empty string makes
    // the comparison fail without touching a null pointer.
    const std::string text = block ? static_cast<const char*>(GlobalLock(block)) : "";
    if (block)
        GlobalUnlock(block);
    CloseClipboard();
    // Buttons appear as they look on the screen: the & of a mnemonic is gone and its letter in
    // brackets stays. Three spaces separate them.
    EXPECT_EQ(text, "---------------------------\nKorvex\n---------------------------\n"
                    "保存できません。\n\n/tmp/a.wav\n---------------------------\n"
                    "はい(Y)   いいえ(N)   キャンセル\n---------------------------\n");
}

// A box fits the work area whatever its text: a name longer than a line
// breaks inside (a path best after a '/'), every line fits the box, nothing
// of the text is lost, and the buttons stand inside the box on the screen.
TEST_F(DialogFixture, ABoxBreaksALongNameAndStaysInsideTheWorkArea)
{
    const RECT work{0, 0, 1024, 740};
    SetMonitorLayout({{RECT{0, 0, 1024, 768}, work}});
    // 300 letters without a space or a slash: far wider than a line and with no natural place to
    // break.
    const std::wstring letters(300, L'B');
    // A name that, but for its extension's last letter, fills a line of the
    // box's text (278 dialog units wide on this screen): broken anywhere, the
    // "v" would stand alone.
    const QFont font = DialogFont(L"MS UI Gothic", 9);
    const QFontMetrics fm(font);
    // With a base width of 7 this is 278 * 7 / 4 = 486 pixels, the half pixel cut off by the
    // integer division.
    const int lineWidth = 278 * DialogBaseUnits(L"MS UI Gothic", 9).x / 4;
    QString full = "B";
    // Adds letters as long as one more B and the extension still fit. The loop stops at the first
    // length that would be too wide, and that very tail is then appended, so the name is too long
    // by as little as this font allows.
    while (fm.horizontalAdvance(full + "B.wav") <= lineWidth)
        full += 'B';
    full += "B.wav";
    // These two checks guard the setup and not the box: without its last letter the name must fit
    // the line, with it the name must not. A font in which this fails would make the case test
    // nothing.
    ASSERT_LE(fm.horizontalAdvance(full.chopped(1)), lineWidth);
    ASSERT_GT(fm.horizontalAdvance(full), lineWidth);
    std::wstring manyLines;
    for (int i = 0; i < 200; ++i)
        manyLines += L"line " + std::to_wstring(i) + L"\n";
    const struct {
        const char* name;
        std::wstring text;
        // Null where no particular line is required.
        const wchar_t* line; // a line the box must show as it stands
        bool whole;          // every character shown (a text taller than the screen is cut)
    } cases[] = {
        {"a path", L"録音データの読み込みに失敗しました。\n/tmp/korvex-work/recordings/" + letters + L".wav",
         L"/tmp/korvex-work/recordings/", true},
        // Folders that begin with digits leave Qt no place to break the path.
        {"a dated path",
         L"録音データの読み込みに失敗しました。\n/2026/1217093015/1217093015/1217093015/1217093015/1217093015/"
         L"20261217093015-0001.wav",
         L"20261217093015-0001.wav", true},
        {"a name one letter longer than a line", full.toStdWString(), L".wav", true},
        {"a quoted name", L"\"" + letters + L"\" の書き込みに失敗しました。", nullptr, true},
        {"Japanese",
         std::wstring(L"ファイル名が長すぎるため、ファイルを作成できません。"
                      L"ファイル名が長すぎるため、ファイルを作成できません。"
                      L"ファイル名が長すぎるため、ファイルを作成できません。"),
         nullptr, true},
        {"more lines than the screen holds", manyLines, L"line 0", false},
    };
    CWnd owner;
    owner.Create(nullptr, RECT{100, 100, 300, 200});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expectations about the box stand inside the driver. Without this flag a box that
        // skipped the driver would pass unchecked.
        bool shown = false;
        SetDialogDriver([&](CDialog& d) {
            shown = true;
            // The outer rectangle, frame and caption included, since the whole window has to stay
            // inside the work area.
            const RECT box = FrameRect(&d);
            EXPECT_TRUE(box.left >= work.left && box.top >= work.top && box.right <= work.right &&
                        box.bottom <= work.bottom)
                << "the box stands at " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
            QWidget* client = d.GetWidget();
            QWidget* ok = d.GetDlgItem(IDOK)->GetWidget();
            EXPECT_TRUE(client->rect().contains(ok->geometry())) << "OK stands outside the box";
            QWidget* label = d.GetDlgItem(0xFFFF)->GetWidget();
            EXPECT_LE(label->geometry().bottom(), ok->geometry().top());
            const QString text = QString::fromStdWString(d.GetDlgItemText(0xFFFF));
            const QFontMetrics fm(label->font());
            // As the static draws it: wrapped at its width, whole within it.
            const QRect drawn = fm.boundingRect(QRect(0, 0, label->width(), 100000), Qt::TextWordWrap, text);
            // The measuring rectangle has the label's width and an all but unlimited height. A
            // word that can't be wrapped would stick out and make the result wider than the label.
            EXPECT_LE(drawn.width(), label->width());
            if (c.line) {
                // The breaks the box inserts are real newlines in the label's text, so splitting
                // at them gives the lines that Qt was handed.
                EXPECT_TRUE(text.split(u'\n').contains(QString::fromWCharArray(c.line))) << text.toStdString();
            }
            if (c.whole) {
                EXPECT_LE(drawn.height(), label->height());
                // Breaking may add newlines but no other character, and may drop none. With the
                // newlines removed on both sides, the shown text must equal the original.
                EXPECT_EQ(QString(text).remove(u'\n'), QString::fromStdWString(c.text).remove(u'\n'));
            }
            d.EndDialog(IDOK);
        });
        EXPECT_EQ(::MessageBox(&owner, c.text, L"Korvex", MB_OK | MB_ICONERROR), IDOK);
        EXPECT_TRUE(shown);
    }
    SetMonitorLayout({});
}

TEST_F(DialogFixture, TabNotificationsAndRefusedChanges)
{
    struct TabParent : CWnd {
        std::vector<std::string> log;
        bool refuse = false;
        bool OnNotify(WPARAM, LPARAM l, LRESULT* result) override
        {
            const auto* h = reinterpret_cast<const NMHDR*>(l);
            // A 1 in *result as the answer to TCN_SELCHANGING forbids the change. In that case
            // TCN_SELCHANGE must not follow.
            log.push_back(h->code == TCN_SELCHANGING ? "changing" : h->code == TCN_SELCHANGE ? "change" : "other");
            *result = h->code == TCN_SELCHANGING && refuse ? 1 : 0;
            // Reports the notification as handled, which is what makes *result count.
            return true;
        }
    } parent;
    parent.Create(nullptr, RECT{0, 0, 300, 200});
    parent.ShowWindow(true);
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_VISIBLE | WS_TABSTOP, RECT{5, 5, 295, 195}, &parent, 77));
    // The number of items is read before each insertion, so the tabs get the positions 0 to 2 and
    // the data 100 to 102.
    for (const wchar_t* t : {L"一般", L"録音", L"表示"})
        tabs.InsertItem(tabs.GetItemCount(), t, 100 + tabs.GetItemCount());
    EXPECT_EQ(tabs.GetItemText(1), L"録音");
    EXPECT_EQ(tabs.GetItemData(2), 102);
    // Mouse and key events go to the tab bar inside the control, because that is the widget a user
    // really hits.
    QTabBar* bar = tabs.GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    auto clickTab = [&](int i) { Click(bar, bar->tabRect(i).center()); };
    // The cases follow on from one another: the selection goes 0, 2, 1, stays at 1 when refused,
    // goes to 2 and stays there when refused again. Inserting tabs and SetCurSel notify nobody.
    const struct {
        const char* what;
        std::function<void()> action;
        bool refuse;
        std::vector<std::string> expected;
        int selected;
    } cases[] = {
        {"inserting", [] {}, false, {}, 0},
        {"set by code", [&] { tabs.SetCurSel(2); }, false, {}, 2},
        {"clicked", [&] { clickTab(1); }, false, {"changing", "change"}, 1},
        {"clicked and refused", [&] { clickTab(0); }, true, {"changing"}, 1},
        {"arrow key", [&] { Key(bar, Qt::Key_Right, Qt::NoModifier, {}, 114); }, false, {"changing", "change"}, 2},
        {"arrow key refused", [&] { Key(bar, Qt::Key_Left, Qt::NoModifier, {}, 113); }, true, {"changing"}, 2},
    };
    for (const auto& c : cases) {
        parent.log.clear();
        // Set before the action, because the parent is asked while the click or key is still being
        // handled.
        parent.refuse = c.refuse;
        c.action();
        EXPECT_EQ(parent.log, c.expected) << c.what;
        EXPECT_EQ(tabs.GetCurSel(), c.selected) << c.what;
    }
    RECT area{0, 0, 290, 190};
    // With false, the rectangle of the whole control shrinks to the area below the tabs; with
    // true, the calculation runs backwards. Doing both in turn must return the top to 0 and the
    // right edge to 290.
    tabs.AdjustRect(false, &area);
    EXPECT_GT(area.top, 10);
    tabs.AdjustRect(true, &area);
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.right, 290);
}
