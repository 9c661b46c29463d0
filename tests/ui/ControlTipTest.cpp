// The tool tips of a dialog's controls under a pointer that a person moves:
// an X server of the program's own, the pointer moved on it from outside.
#include "TestSupport.h"

#include "platform/core/Resource.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TreeView.h"
#include "tests/support/PointerDisplay.h"
#include "ui/Control/ListCtrlEx.h"
#include "ui/Dialog/DlgWithToolTip.h"
#include "ui/Dialog/WindowSettings.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using korvex_test::PointerDisplay;

namespace {

constexpr UINT IDD_TIPS = 200;
constexpr UINT IDC_NAME = 300, IDC_KEEP = 301, IDC_RESET = 302, IDC_RATE = 303, IDC_PAGES = 304, IDC_FILES = 305,
               IDC_PLAIN = 306, IDC_UP = 307;

const char* kResources = R"(id IDD_TIPS 200
id IDC_NAME 300
id IDC_KEEP 301
id IDC_RESET 302
id IDC_RATE 303
id IDC_PAGES 304
id IDC_FILES 305
id IDC_PLAIN 306
id IDC_UP 307
dialog IDD_TIPS 0 0 260 170 "Tips"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control Button 0xFFFF 3 76 70 42 "枠" BS_GROUPBOX
  control Edit IDC_NAME 7 7 80 12 "" WS_TABSTOP|WS_BORDER
  control Button IDC_KEEP 7 25 80 10 "残す" BS_AUTOCHECKBOX|WS_TABSTOP
  control Button IDC_RESET 7 42 60 14 "戻す" WS_TABSTOP
  control ComboBox IDC_RATE 7 62 60 80 "44100\n48000" CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
  control Button IDC_PLAIN 7 82 60 14 "説明なし" WS_TABSTOP
  control Button IDC_UP 7 100 60 14 "上へ" WS_DISABLED|WS_TABSTOP
  control SysTreeView32 IDC_PAGES 100 7 70 60 "" TVS_HASLINES|WS_BORDER|WS_TABSTOP
  control SysListView32 IDC_FILES 100 75 150 80 "" LVS_REPORT|WS_BORDER|WS_TABSTOP
end
)";

const platform::StringTableEntry kStrings[] = {
    {IDC_NAME, "名前の説明"},    {IDC_KEEP, "残すの説明"},  {IDC_RESET, "戻すの説明"}, {IDC_RATE, "周波数の説明"},
    {IDC_PAGES, "ページの説明"}, {IDC_FILES, "一覧の説明"}, {IDC_UP, "上への説明"},
};
const platform::ResourceRegistrar kRegisterStrings{kStrings};

const platform::ui::ResourceFile& Resources()
{
    static platform::ui::ResourceFile res = testing_support::ParseResources(kResources);
    return res;
}

// A dialog with one control of each kind; its list has a column whose title is
// cut. A group frame without an id, first in the layout as on the option
// pages, holds a push button without a tip and a disabled one.
class TipDialog : public Dialog::CDlgWithToolTipEx<CDialog> {
public:
    TipDialog() : CDlgWithToolTipEx(IDD_TIPS, nullptr) {}
    Control::CListCtrlEx list;
    CTreeCtrl tree;
    std::vector<UINT> clicked; // the buttons pressed, in order

protected:
    bool OnCommand(WPARAM w, LPARAM l) override
    {
        if (HIWORD(w) == BN_CLICKED)
            clicked.push_back(LOWORD(w));
        return CDlgWithToolTipEx::OnCommand(w, l);
    }
    bool OnInitDialog() override
    {
        const bool result = CDlgWithToolTipEx::OnInitDialog();
        tree.SubclassDlgItem(IDC_PAGES, this);
        tree.InsertItem(L"録音");
        tree.InsertItem(L"分析");
        list.SubclassDlgItem(IDC_FILES, this);
        list.InsertColumn(0, L"名前", LVCFMT_LEFT, 120);
        list.InsertColumn(1, L"サンプリング周波数", LVCFMT_LEFT, 40);
        list.InsertItem(0, L"a.wav");
        list.InsertItem(1, L"b.wav");
        list.GetHeader()->UpdateToolTips();
        return result;
    }
};

QPoint CentreOf(CWnd& wnd, const RECT& r)
{
    return wnd.GetWidget()->mapToGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

QPoint CentreOf(CWnd& wnd)
{
    RECT r;
    wnd.GetClientRect(&r);
    return CentreOf(wnd, r);
}

class ControlTipFixture : public korvex_test::PointerDisplayTest<> {
protected:
    void SetUp() override
    {
        if (!display)
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        platform::ui::EnsureApplication();
        platform::ui::SetResources(&Resources());
        Dialog::BindWindowSettings({{}, [] { return true; }});
        dlg = std::make_unique<TipDialog>();
        ASSERT_TRUE(dlg->Create(IDD_TIPS));
        dlg->MoveWindow(RECT{100, 100, 100 + 560, 100 + 400});
        dlg->ShowWindow(true);
        ASSERT_TRUE(PointerDisplay::WaitFor([&] { return dlg->GetWidget()->isVisible(); }));
        // Start outside the dialog, so that the first move enters it.
        ASSERT_TRUE(PointerDisplay::MoveTo(QPoint(20, 20)));
    }
    void TearDown() override
    {
        dlg.reset();
        Dialog::BindWindowSettings({});
        platform::ui::SetResources(nullptr);
    }

    std::unique_ptr<TipDialog> dlg;
};

} // namespace

TEST_F(ControlTipFixture, EveryKindOfControlShowsItsOwnTipAndTheTipFollowsThePointer)
{
    TipDialog& d = *dlg;
    auto item = [&](int row) {
        RECT r;
        d.list.GetItemRect(row, &r, LVIR_BOUNDS);
        return CentreOf(d.list, r);
    };
    auto title = [&](int column) {
        RECT r;
        d.list.GetHeader()->GetItemRect(column, &r);
        return CentreOf(*d.list.GetHeader(), r);
    };
    auto firstTreeItem = [&] { return d.tree.GetWidget()->mapToGlobal(QPoint(30, 10)); };
    auto frameEdge = [&] {
        const QWidget* frame = d.GetWidget()->findChild<QGroupBox*>();
        return frame->mapToGlobal(QPoint(1, frame->height() / 2)); // its left edge
    };
    const struct {
        const char* kind;
        std::function<QPoint()> at;
        std::vector<std::wstring> tips;
    } cases[] = {
        {"edit", [&] { return CentreOf(*d.GetDlgItem(IDC_NAME)); }, {L"名前の説明"}},
        {"check box", [&] { return CentreOf(*d.GetDlgItem(IDC_KEEP)); }, {L"残すの説明"}},
        {"push button", [&] { return CentreOf(*d.GetDlgItem(IDC_RESET)); }, {L"戻すの説明"}},
        {"drop-down list", [&] { return CentreOf(*d.GetDlgItem(IDC_RATE)); }, {L"周波数の説明"}},
        {"control without a tip", [&] { return CentreOf(*d.GetDlgItem(IDC_PLAIN)); }, {}},
        {"disabled push button in the frame", [&] { return CentreOf(*d.GetDlgItem(IDC_UP)); }, {L"上への説明"}},
        {"group frame", frameEdge, {}},
        {"tree", firstTreeItem, {L"ページの説明"}},
        {"list row", [&] { return item(1); }, {L"一覧の説明"}},
        // A cut title shows whole, and the list's own tip stands back.
        {"cut header title", [&] { return title(1); }, {L"サンプリング周波数"}},
        {"header title that fits", [&] { return title(0); }, {}},
        {"list row again", [&] { return item(0); }, {L"一覧の説明"}},
        {"dialog background", [&] { return d.GetWidget()->mapToGlobal(QPoint(8, 370)); }, {}},
        {"edit again", [&] { return CentreOf(*d.GetDlgItem(IDC_NAME)); }, {L"名前の説明"}},
        {"outside the dialog", [] { return QPoint(20, 20); }, {}},
    };
    // One after another, as a person moves from control to control.
    for (const auto& c : cases)
        Expect(c.at(), c.tips, c.kind);
}

TEST_F(ControlTipFixture, AShownTipGoesWithItsHiddenWindow)
{
    Expect(CentreOf(*dlg->GetDlgItem(IDC_RESET)), {L"戻すの説明"}, "push button");
    dlg->ShowWindow(false);
    EXPECT_TRUE(PointerDisplay::WaitFor([] { return PointerDisplay::ShownTips().empty(); }))
        << PointerDisplay::DescribeTips();
}

TEST_F(ControlTipFixture, ATipNearTheScreensCornerStaysWholeOnTheScreen)
{
    // The dialog moved so that its list ends a few pixels from the screen's right and bottom edges.
    const QRect screen = QApplication::primaryScreen()->geometry();
    RECT frame, list;
    dlg->GetWindowRect(&frame);
    dlg->list.GetWindowRect(&list);
    const int dx = screen.right() - 4 - list.right, dy = screen.bottom() - 4 - list.bottom;
    dlg->MoveWindow(RECT{frame.left + dx, frame.top + dy, frame.right + dx, frame.bottom + dy});
    ASSERT_TRUE(PointerDisplay::WaitFor([&] {
        RECT now;
        dlg->list.GetWindowRect(&now);
        return now.right == screen.right() - 4;
    }));
    RECT row;
    dlg->list.GetItemRect(1, &row, LVIR_BOUNDS);
    RECT client;
    dlg->list.GetClientRect(&client);
    const QPoint at = dlg->list.GetWidget()->mapToGlobal(QPoint(client.right - 3, (row.top + row.bottom) / 2));
    Expect(at, {L"一覧の説明"}, "list row at the corner");
    const std::vector<QLabel*> tips = PointerDisplay::TipWindows();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_TRUE(screen.contains(tips[0]->geometry()))
        << "tip at " << tips[0]->x() << "," << tips[0]->y() << " size " << tips[0]->width() << "x" << tips[0]->height();
}

TEST_F(ControlTipFixture, NarrowingAColumnByItsDividerShowsItsCutTitleWhole)
{
    Control::CHeaderCtrlEx& header = *dlg->list.GetHeader();
    RECT first;
    header.GetItemRect(0, &first);
    const QPoint divider = header.GetWidget()->mapToGlobal(QPoint(first.right - 1, (first.top + first.bottom) / 2));
    ASSERT_TRUE(PointerDisplay::Drag(divider, divider - QPoint(first.right - first.left - 12, 0)));
    ASSERT_TRUE(PointerDisplay::WaitFor([&] {
        RECT now;
        header.GetItemRect(0, &now);
        return now.right - now.left < 20;
    }));
    header.GetItemRect(0, &first);
    Expect(header.GetWidget()->mapToGlobal(QPoint((first.left + first.right) / 2, (first.top + first.bottom) / 2)),
           {L"名前"}, "narrowed title");
}

// A text cut short by its cell or its column title shows whole in a tip laid
// over the cut text itself; a cell whose text fits shows the list's help.
TEST_F(ControlTipFixture, ACutTextShowsWholeOverItselfAndAnUncutCellTheListsHelp)
{
    Control::CListCtrlEx& list = dlg->list;
    const std::wstring longName = L"とても長い名前の録音データ.wav";
    const int cut = list.InsertItem(2, longName);
    Control::CHeaderCtrlEx& header = *list.GetHeader();
    // Where each text starts, on the screen.
    auto cellText = [&](int row) {
        RECT r;
        list.GetSubItemRect(row, 0, LVIR_LABEL, r);
        return list.GetWidget()->mapToGlobal(QPoint(r.left + 4, (r.top + r.bottom) / 2));
    };
    auto titleText = [&](int column) {
        RECT r;
        header.GetItemRect(column, &r);
        return header.GetWidget()->mapToGlobal(QPoint(r.left + 4, (r.top + r.bottom) / 2));
    };
    const struct {
        const char* text;
        std::function<QPoint()> start;
        std::wstring tip;
        bool over; // the tip lies over the text
    } cases[] = {
        {"cut cell", [&] { return cellText(cut); }, longName, true},
        {"cell that fits", [&] { return cellText(0); }, L"一覧の説明", false},
        {"cut column title", [&] { return titleText(1); }, L"サンプリング周波数", true},
        {"cut cell again", [&] { return cellText(cut); }, longName, true},
    };
    for (const auto& c : cases) {
        const QPoint start = c.start();
        Expect(start + QPoint(8, 0), {c.tip}, c.text);
        const std::vector<QLabel*> tips = PointerDisplay::TipWindows();
        if (!c.over || tips.size() != 1)
            continue;
        // The whole text starts where the cut one does: the tip covers its start.
        const QRect tip = tips[0]->geometry();
        EXPECT_TRUE(tip.contains(start)) << c.text << ": tip at " << tip.x() << "," << tip.y() << " size "
                                         << tip.width() << "x" << tip.height() << ", text at " << start.x() << ","
                                         << start.y();
        EXPECT_LE(start.x() - tip.left(), 8) << c.text;
    }
}

// A tip takes no pointer: it lies below the pointer, over whatever is there,
// and the X server still names the dialog under it, so that a click there
// presses the control beneath; the tip does not come along onto that control.
TEST_F(ControlTipFixture, ATipTakesNoPointerAndAClickUnderItReachesTheControlBeneath)
{
    TipDialog& d = *dlg;
    RECT rate, plain;
    d.GetDlgItem(IDC_RATE)->GetWindowRect(&rate);
    d.GetDlgItem(IDC_PLAIN)->GetWindowRect(&plain);
    // The drop-down list's tip shows below the pointer resting on its lower
    // edge, over the button below it, which has no tip of its own.
    Expect(QPoint(rate.left + 10, rate.bottom - 2), {L"周波数の説明"}, "drop-down list");
    const std::vector<QLabel*> tips = PointerDisplay::TipWindows();
    ASSERT_EQ(tips.size(), 1u);
    const QRect covered =
        tips[0]->geometry() & QRect(QPoint(plain.left, plain.top), QPoint(plain.right - 1, plain.bottom - 1));
    ASSERT_FALSE(covered.isEmpty()) << "the tip does not lie over the button";

    ASSERT_TRUE(PointerDisplay::MoveTo(covered.center()));
    EXPECT_EQ(PointerDisplay::WindowUnderPointer(), d.GetWidget()->winId()) << "another window takes the pointer";
    EXPECT_TRUE(PointerDisplay::WaitFor([] { return PointerDisplay::ShownTips().empty(); }))
        << "the tip came along onto the button: " << PointerDisplay::DescribeTips();
    ASSERT_TRUE(PointerDisplay::Click());
    EXPECT_TRUE(PointerDisplay::WaitFor([&] { return d.clicked == std::vector<UINT>{IDC_PLAIN}; }))
        << d.clicked.size() << " buttons pressed";
}

// However the pointer leaves a control, one jump included, its tip goes; on
// another control of the window only that control's tip may show.
TEST_F(ControlTipFixture, ATipGoesWithOneMoveOffItsControl)
{
    TipDialog& d = *dlg;
    Control::CListCtrlEx& list = d.list;
    const int named = list.InsertItem(2, L"とても長い名前の録音データ.wav");
    list.SetItemText(named, 1, L"44100 Hz");
    Control::CHeaderCtrlEx& header = *list.GetHeader();
    auto cell = [&](int column) {
        RECT r;
        list.GetSubItemRect(named, column, LVIR_LABEL, r);
        return list.GetWidget()->mapToGlobal(QPoint(r.left + 12, (r.top + r.bottom) / 2));
    };
    auto titleAbove = [&](int column) {
        RECT r;
        header.GetItemRect(column, &r);
        return QPoint(cell(column).x(), header.GetWidget()->mapToGlobal(QPoint(0, (r.top + r.bottom) / 2)).y());
    };
    // A point of the dialog's bare background that the shown tip covers.
    auto backgroundUnderTheTip = [&] {
        const std::vector<QLabel*> tips = PointerDisplay::TipWindows();
        QWidget* w = d.GetWidget();
        if (tips.size() == 1)
            for (int y = tips[0]->geometry().top() + 2; y < tips[0]->geometry().bottom(); y += 2)
                for (int x = tips[0]->geometry().left() + 2; x < tips[0]->geometry().right(); x += 2)
                    if (!w->childAt(w->mapFromGlobal(QPoint(x, y))))
                        return QPoint(x, y);
        return QPoint();
    };
    RECT keep;
    d.GetDlgItem(IDC_KEEP)->GetWindowRect(&keep);
    const struct {
        const char* move;
        QPoint rest;
        std::wstring restTip;
        std::function<QPoint()> onto;
        std::vector<std::wstring> tips; // after the move
    } cases[] = {
        {"from a cut cell up onto a cut title",
         cell(1),
         L"44100 Hz",
         [&] { return titleAbove(1); },
         {L"サンプリング周波数"}},
        {"from a check box onto the background its tip covers",
         QPoint(keep.left + 60, keep.bottom - 2),
         L"残すの説明",
         backgroundUnderTheTip,
         {}},
        {"from a cut cell up onto a title that fits",
         cell(0),
         L"とても長い名前の録音データ.wav",
         [&] { return titleAbove(0); },
         {}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(PointerDisplay::MoveTo(QPoint(20, 20))) << c.move;
        Expect(c.rest, {c.restTip}, std::string(c.move) + ", before");
        const QPoint onto = c.onto();
        ASSERT_FALSE(onto.isNull()) << c.move << ": no such place";
        Expect(onto, c.tips, c.move);
    }
}

// A modal run that starts takes every tip down: the question stands alone.
TEST_F(ControlTipFixture, ATipGoesWhenAModalDialogOpens)
{
    Expect(CentreOf(*dlg->GetDlgItem(IDC_RESET)), {L"戻すの説明"}, "push button");
    bool gone = false;
    platform::ui::SetDialogDriver([&](CDialog& box) {
        gone = PointerDisplay::WaitFor([] { return PointerDisplay::ShownTips().empty(); });
        box.EndDialog(IDCANCEL);
    });
    CDialog box(IDD_TIPS, dlg.get());
    box.DoModal();
    platform::ui::SetDialogDriver({});
    EXPECT_TRUE(gone) << PointerDisplay::DescribeTips();
}
