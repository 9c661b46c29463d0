// The report list view driven through its messages and synthetic input:
// which changes reach the parent as LVN_ITEMCHANGED, NM_CLICK and NM_DBLCLK.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Resource.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

using platform::ui::PumpEvents;
using testing_support::EnsureApp;
using testing_support::Type;

namespace {

struct ListParent : CWnd {
    std::vector<std::string> log;
    std::function<void(const NMLISTVIEW&)> onChange;
    std::function<LRESULT(NMLVCUSTOMDRAW&)> customDraw;
    bool OnNotify(WPARAM, LPARAM l, LRESULT* result) override
    {
        const auto* h = reinterpret_cast<const NMHDR*>(l);
        *result = 0;
        if (h->code == NM_CUSTOMDRAW) {
            if (customDraw)
                *result = customDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(l));
            return true;
        }
        if (h->code == LVN_ITEMCHANGED) {
            const auto* nm = reinterpret_cast<const NMLISTVIEW*>(l);
            log.push_back("changed " + std::to_string(nm->iItem) + " " + std::to_string(nm->uOldState) + ">" +
                          std::to_string(nm->uNewState));
            if (onChange)
                onChange(*nm);
        } else if (h->code == NM_CLICK || h->code == NM_DBLCLK) {
            const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(l);
            log.push_back(std::string(h->code == NM_CLICK ? "click " : "dblclk ") + std::to_string(nm->iItem));
        }
        return true;
    }
};

// The list's own notifications from its header.
struct HeaderLoggingList : CListCtrl {
    std::vector<std::string> log;
    bool OnNotify(WPARAM, LPARAM l, LRESULT* result) override
    {
        const auto* nm = reinterpret_cast<const NMHEADERW*>(l);
        if (nm->hdr.code != HDN_ENDTRACKW)
            return false;
        log.push_back("endtrack " + std::to_string(nm->iItem) + " " + std::to_string(nm->pitem->cxy));
        *result = 0;
        return true;
    }
};

void Mouse(QWidget* w, QEvent::Type type, QPoint at)
{
    const QPointF p(at);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class ListViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        parent.Create(nullptr, RECT{0, 0, 320, 200});
        parent.ShowWindow(true);
        ASSERT_TRUE(
            list.Create(WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{0, 0, 300, 150}, &parent, 5));
        list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
        list.InsertColumn(0, L"名前", LVCFMT_LEFT, 100);
        list.InsertColumn(1, L"値", LVCFMT_RIGHT, 80);
        for (int i = 0; i < 20; ++i) {
            list.InsertItem(i, L"item " + std::to_wstring(i));
            list.SetItemText(i, 1, std::to_wstring(i * 10));
            list.SetItemData(i, 1000 + i);
        }
        PumpEvents();
    }
    void TearDown() override { parent.DestroyWindow(); }
    QWidget* Viewport() { return static_cast<QTreeWidget*>(list.GetWidget())->viewport(); }
    QPoint RowPoint(int row)
    {
        RECT r{};
        list.GetItemRect(row, &r, LVIR_LABEL);
        return Viewport()->mapFrom(list.GetWidget(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    QPoint CellPoint(int row, int column)
    {
        RECT r{};
        list.GetSubItemRect(row, column, LVIR_BOUNDS, r);
        return Viewport()->mapFrom(list.GetWidget(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    // A colour of the list as last painted, at a point of its client area.
    COLORREF PixelAt(int x, int y)
    {
        const QRgb p = list.GetWidget()->grab().toImage().pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
    ListParent parent;
    HeaderLoggingList list;
};

constexpr UINT kSel = LVIS_SELECTED, kFoc = LVIS_FOCUSED, kOff = INDEXTOSTATEIMAGEMASK(1),
               kOn = INDEXTOSTATEIMAGEMASK(2);

std::string Changed(int item, UINT from, UINT to)
{
    return "changed " + std::to_string(item) + " " + std::to_string(from) + ">" + std::to_string(to);
}

TEST_F(ListViewFixture, ItemsSubitemsAndColumns)
{
    EXPECT_EQ(list.GetItemCount(), 20);
    EXPECT_EQ(list.GetItemText(3, 0), L"item 3");
    EXPECT_EQ(list.GetItemText(3, 1), L"30");
    EXPECT_EQ(list.GetItemData(19), 1019);
    EXPECT_EQ(list.GetColumnWidth(1), 80);
    // A column put in front moves the subitems with it.
    list.InsertColumn(0, L"前", LVCFMT_LEFT, 40);
    EXPECT_EQ(list.GetItemText(3, 1), L"item 3");
    EXPECT_EQ(list.GetItemText(3, 2), L"30");
    EXPECT_EQ(list.GetColumnWidth(2), 80);
    EXPECT_FALSE(list.SetItemText(25, 0, L"x"));
    EXPECT_FALSE(list.SetColumnWidth(7, 10));
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemText(0, 1), L"item 1");
    EXPECT_FALSE(list.DeleteItem(19));
}

TEST_F(ListViewFixture, GeometryOfRowsAndPages)
{
    RECT row0{}, row1{}, sub1{};
    ASSERT_TRUE(list.GetItemRect(0, &row0, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetItemRect(1, &row1, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_BOUNDS, sub1));
    const int h = row0.bottom - row0.top;
    EXPECT_GT(h, 0);
    // Rows sit below the header, one after the other; the bounds cover every column.
    EXPECT_GT(row0.top, 0);
    EXPECT_EQ(row1.top, row0.bottom);
    EXPECT_EQ(row0.right - row0.left, 180);
    EXPECT_EQ(sub1.left - row1.left, 100);
    EXPECT_EQ(sub1.right - row1.left, 180);
    EXPECT_EQ(sub1.top, row1.top);
    EXPECT_FALSE(list.GetItemRect(20, &row0, LVIR_BOUNDS));
    const int perPage = list.GetCountPerPage();
    EXPECT_GT(perPage, 2);
    EXPECT_LT(perPage, 20);
    EXPECT_EQ(list.GetTopIndex(), 0);
    list.EnsureVisible(19, false);
    EXPECT_EQ(list.GetTopIndex(), 20 - perPage);
}

// Windows reports every state change, the code's too, one notification per item.
TEST_F(ListViewFixture, ItemChangedNotifications)
{
    const struct {
        const char* what;
        std::function<void()> action;
        std::vector<std::string> expected;
    } cases[] = {
        {"select by code",
         [&] { list.SetItemState(2, kSel | kFoc, kSel | kFoc); },
         {Changed(2, kOff, kOff | kSel | kFoc)}},
        {"same state again", [&] { list.SetItemState(2, kSel, kSel); }, {}},
        {"check by code", [&] { list.SetCheck(4); }, {Changed(4, kOff, kOn)}},
        {"text by code", [&] { list.SetItemText(4, 1, L"x"); }, {}},
        {"clear all by code", [&] { list.SetItemState(-1, 0, kSel); }, {Changed(2, kOff | kSel | kFoc, kOff | kFoc)}},
        {"click on a row",
         [&] {
             Mouse(Viewport(), QEvent::MouseButtonPress, RowPoint(5));
             Mouse(Viewport(), QEvent::MouseButtonRelease, RowPoint(5));
         },
         {Changed(2, kOff | kFoc, kOff), Changed(5, kOff, kOff | kSel | kFoc), "click 5"}},
        {"double click",
         [&] {
             Mouse(Viewport(), QEvent::MouseButtonDblClick, RowPoint(5));
             Mouse(Viewport(), QEvent::MouseButtonRelease, RowPoint(5));
         },
         {"dblclk 5"}},
        // A check list's Space acts on the row, whichever cell the click made current.
        {"Space on a row clicked in its value cell",
         [&] {
             list.SetFocus();
             Mouse(Viewport(), QEvent::MouseButtonPress, CellPoint(5, 1));
             Mouse(Viewport(), QEvent::MouseButtonRelease, CellPoint(5, 1));
             Type(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), 65);
         },
         {"click 5", Changed(5, kOff | kSel | kFoc, kOn | kSel | kFoc)}},
        {"Space again",
         [&] { Type(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), 65); },
         {Changed(5, kOn | kSel | kFoc, kOff | kSel | kFoc)}},
        {"insert and delete",
         [&] {
             list.InsertItem(0, L"new");
             list.DeleteItem(0);
         },
         {}},
    };
    for (const auto& c : cases) {
        parent.log.clear();
        c.action();
        EXPECT_EQ(parent.log, c.expected) << c.what;
    }
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 5);
    EXPECT_EQ(list.GetNextItem(5, LVNI_SELECTED), -1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 5);
    EXPECT_EQ(list.GetNextItem(3, LVNI_ALL), 4);
    EXPECT_TRUE(list.GetCheck(4));
    EXPECT_FALSE(list.GetCheck(5));
}

// A handler that changes the list while it is told of a change: every item
// is still reported once per change, and a handler that empties the list is safe.
TEST_F(ListViewFixture, HandlersThatChangeTheList)
{
    parent.onChange = [&](const NMLISTVIEW& nm) {
        if (nm.iItem == 1 && (nm.uNewState & kSel))
            list.SetItemState(3, kSel, kSel);
    };
    list.SetItemState(1, kSel, kSel);
    EXPECT_EQ(parent.log, (std::vector<std::string>{Changed(1, kOff, kOff | kSel), Changed(3, kOff, kOff | kSel)}));
    parent.log.clear();
    parent.onChange = [&](const NMLISTVIEW&) { list.DeleteAllItems(); };
    list.SetItemState(-1, 0, kSel);
    EXPECT_EQ(parent.log.size(), 1u);
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ListViewFixture, HeaderIsTheListsChildAndDescribesTheColumns)
{
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetParent()->GetSafeHwnd(), list.GetSafeHwnd());
    EXPECT_EQ(header->GetItemCount(), 2);
    RECT r{};
    ASSERT_TRUE(header->GetItemRect(1, &r));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 180);
    RECT row{};
    list.GetItemRect(0, &row, LVIR_BOUNDS);
    EXPECT_EQ(r.bottom + header->GetWidget()->y(), row.top); // the rows start below it
    wchar_t text[16] = {};
    HDITEMW item;
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.pszText = text;
    item.cchTextMax = 16;
    ASSERT_TRUE(header->GetItem(1, &item));
    EXPECT_EQ(std::wstring(text), L"値");
    EXPECT_EQ(item.cxy, 80);
    EXPECT_EQ(item.fmt, HDF_RIGHT);
    EXPECT_FALSE(header->GetItem(2, &item));
    EXPECT_FALSE(header->GetItemRect(-1, &r));
    EXPECT_EQ(header->HitTest(POINT{150, 5}), 1);
    EXPECT_EQ(header->HitTest(POINT{250, 5}), -1);

    // The end of a divider drag is told once, with the new width; a plain click tells nothing.
    QWidget* view = static_cast<QHeaderView*>(header->GetWidget())->viewport();
    Mouse(view, QEvent::MouseButtonPress, QPoint(40, 5));
    Mouse(view, QEvent::MouseButtonRelease, QPoint(40, 5));
    EXPECT_TRUE(list.log.empty());
    Mouse(view, QEvent::MouseButtonPress, QPoint(99, 5));
    Mouse(view, QEvent::MouseMove, QPoint(79, 5));
    Mouse(view, QEvent::MouseMove, QPoint(69, 5));
    EXPECT_TRUE(list.log.empty());
    Mouse(view, QEvent::MouseButtonRelease, QPoint(69, 5));
    EXPECT_EQ(list.log, std::vector<std::string>{"endtrack 0 70"});
    EXPECT_EQ(list.GetColumnWidth(0), 70);
}

// The parent's answers decide which stages it is asked about and the colours of each cell.
TEST_F(ListViewFixture, CustomDrawStagesAndColours)
{
    constexpr COLORREF kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF;
    const struct {
        const char* what;
        LRESULT prepaint;
        LRESULT item;   // answer at the item stage, which also paints the row red
        bool blueValue; // the subitem stage paints column 1 blue
        std::vector<std::string> stagesOfRow0;
        COLORREF name, value; // backgrounds of row 0
    } cases[] = {
        {"default", CDRF_DODEFAULT, CDRF_DODEFAULT, false, {}, kWhite, kWhite},
        {"items", CDRF_NOTIFYITEMDRAW, CDRF_DODEFAULT, false, {"item"}, kRed, kRed},
        {"subitems", CDRF_NOTIFYITEMDRAW, CDRF_NOTIFYSUBITEMDRAW, true, {"item", "sub 0", "sub 1"}, kRed, kBlue},
    };
    RECT name{}, value{};
    list.GetSubItemRect(0, 1, LVIR_BOUNDS, value);
    list.GetItemRect(0, &name, LVIR_BOUNDS);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int prepaints = 0;
        std::vector<std::string> stages;
        parent.customDraw = [&](NMLVCUSTOMDRAW& cd) -> LRESULT {
            if (cd.nmcd.dwDrawStage == CDDS_PREPAINT) {
                ++prepaints;
                return c.prepaint;
            }
            if (cd.nmcd.dwItemSpec != 0)
                return c.item;
            if (cd.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
                EXPECT_EQ(cd.nmcd.lItemlParam, 1000);
                stages.push_back("item");
                cd.clrTextBk = kRed;
                return c.item;
            }
            stages.push_back("sub " + std::to_string(cd.iSubItem));
            if (cd.iSubItem == 1 && c.blueValue)
                cd.clrTextBk = kBlue;
            return CDRF_DODEFAULT;
        };
        EXPECT_EQ(PixelAt(name.left + 98, name.top + 2), c.name);
        EXPECT_EQ(PixelAt(value.left + 2, value.top + 2), c.value);
        EXPECT_GE(prepaints, 1);
        // One paint per grab: row 0 is asked about once per paint.
        stages.resize(std::min<std::size_t>(stages.size(), c.stagesOfRow0.size()));
        EXPECT_EQ(stages, c.stagesOfRow0);
    }
}

TEST_F(ListViewFixture, HitTestAndClicksBelowTheLastRow)
{
    for (int i = 19; i >= 3; --i)
        list.DeleteItem(i);
    RECT cell{};
    list.GetSubItemRect(1, 1, LVIR_BOUNDS, cell);
    UINT flags = 0;
    EXPECT_EQ(list.HitTest(POINT{cell.left + 5, cell.top + 2}, &flags), 1);
    EXPECT_EQ(flags, LVHT_ONITEMLABEL);
    LVHITTESTINFO info;
    info.pt = POINT{cell.left + 5, cell.top + 2};
    list.SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.iSubItem, 1);
    EXPECT_EQ(list.HitTest(POINT{20, cell.bottom + 60}, &flags), -1);
    EXPECT_EQ(flags, LVHT_NOWHERE);

    parent.log.clear();
    const QPoint below = Viewport()->mapFrom(list.GetWidget(), QPoint(20, cell.bottom + 60));
    Mouse(Viewport(), QEvent::MouseButtonPress, below);
    Mouse(Viewport(), QEvent::MouseButtonRelease, below);
    EXPECT_EQ(parent.log, std::vector<std::string>{"click -1"});
}

// Items that were in the list before check boxes were turned on get boxes the user can tick.
TEST_F(ListViewFixture, CheckBoxesOfItemsMadeBeforeTheStyle)
{
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    PumpEvents();
    auto* view = static_cast<QTreeWidget*>(list.GetWidget());
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualItemRect(view->topLevelItem(1));
    option.rect.setWidth(view->columnWidth(0));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QPoint box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
    parent.log.clear();
    Mouse(Viewport(), QEvent::MouseButtonPress, box);
    Mouse(Viewport(), QEvent::MouseButtonRelease, box);
    EXPECT_TRUE(list.GetCheck(1));
    // Ticking is a state change the parent hears of before the click; the row is not selected by it.
    EXPECT_EQ(parent.log, (std::vector<std::string>{Changed(1, kOff, kOn), "click 1"}));
}

} // namespace

// Columns measured from their contents, and the whole text of a cell that is
// cut in a tip: only with LVS_EX_LABELTIP, only for a cut cell.
TEST_F(ListViewFixture, ColumnsSizedToTheirContentsAndTipsForCutCells)
{
    const std::wstring longText = L"a value far too long for its column of eighty pixels";
    list.SetItemText(3, 1, longText);
    // The tip that a move without a button over the cell brings up.
    const auto tipAt = [&](int row, int column) -> std::wstring {
        RECT r{};
        list.GetSubItemRect(row, column, LVIR_BOUNDS, r);
        const QPointF at = Viewport()->mapFrom(list.GetWidget(), QPoint(r.left + 3, (r.top + r.bottom) / 2));
        QMouseEvent move(QEvent::MouseMove, at, Viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* tip = qobject_cast<QLabel*>(w); tip && w->windowType() == Qt::ToolTip && w->isVisible())
                return tip->text().toStdWString();
        return {};
    };
    EXPECT_EQ(tipAt(3, 1), L""); // cut, but the style asks for no tips
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_LABELTIP);
    EXPECT_EQ(tipAt(3, 1), longText);
    EXPECT_EQ(tipAt(0, 0), L""); // "item 0" fits
    EXPECT_EQ(tipAt(3, 0), L"");

    // Sized to the widest cell, the long value shows whole and has no tip.
    list.SetColumnWidth(1, LVSCW_AUTOSIZE);
    EXPECT_GT(list.GetColumnWidth(1), 200);
    EXPECT_EQ(tipAt(3, 1), L"");
    list.SetItemText(3, 1, L"3");
    list.SetColumnWidth(1, LVSCW_AUTOSIZE);
    const int contents = list.GetColumnWidth(1);
    EXPECT_LT(contents, 80);
    // With the header: at least the title's width, and the last column takes the rest of the width.
    list.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
    EXPECT_LT(list.GetColumnWidth(0), 100);
    list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
    EXPECT_GE(list.GetColumnWidth(0) + list.GetColumnWidth(1), Viewport()->width());
    EXPECT_GT(list.GetColumnWidth(1), contents);
}

// A list whose style asks for no column header shows no header bar and its
// rows start at the top; the style may come from a template and change later.
TEST(ListViewHeader, HiddenWhileTheStyleAsksForNoColumnHeader)
{
    EnsureApp();
    ListParent parent;
    parent.Create(nullptr, RECT{0, 0, 320, 200});
    parent.ShowWindow(true);
    const auto expectHeader = [](CListCtrl& list, bool shown, const char* what) {
        PumpEvents();
        CHeaderCtrl* header = list.GetHeaderCtrl();
        ASSERT_NE(header, nullptr) << what; // the owner still finds the header window
        EXPECT_EQ(header->IsWindowVisible(), shown) << what;
        // The rows start below the header bar, or where it would stand.
        const QRect bar = header->GetWidget()->geometry();
        RECT row{};
        ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_BOUNDS)) << what;
        EXPECT_EQ(row.top, shown ? bar.bottom() + 1 : bar.top()) << what;
        EXPECT_EQ(list.GetItemText(0, 0), L"row") << what;
    };
    const struct {
        DWORD style;
        bool shown;
    } cases[] = {{LVS_REPORT, true}, {LVS_REPORT | LVS_NOCOLUMNHEADER, false}};
    for (const auto& c : cases) {
        CListCtrl list;
        ASSERT_TRUE(list.Create(WS_VISIBLE | c.style, RECT{0, 0, 300, 150}, &parent, 5));
        list.InsertColumn(0, L"名前", LVCFMT_LEFT, 100);
        list.InsertItem(0, L"row");
        expectHeader(list, c.shown, "as created");
        list.ModifyStyle(c.shown ? 0 : LVS_NOCOLUMNHEADER, c.shown ? LVS_NOCOLUMNHEADER : 0);
        expectHeader(list, !c.shown, "after the style changed");
        list.DestroyWindow();
    }

    platform::ui::ResourceFile res;
    std::string error;
    ASSERT_TRUE(res.Parse("dialog 7 0 0 120 100 \"d\"\n"
                          " control SysListView32 9 4 4 100 80 \"\" LVS_REPORT|LVS_NOCOLUMNHEADER|WS_BORDER\n"
                          "end\n",
                          &error))
        << error;
    platform::ui::CreateTemplateControls(parent.GetSafeHwnd(), *res.FindDialog(7));
    auto* list = static_cast<CListCtrl*>(parent.GetDlgItem(9));
    ASSERT_NE(list, nullptr);
    list->InsertColumn(0, L"", LVCFMT_LEFT, 100);
    list->InsertItem(0, L"row");
    expectHeader(*list, false, "from a template");
    list->DestroyWindow();
    parent.DestroyWindow();
}
