// The report list view driven through its messages and synthetic input:
// which changes reach the parent as LVN_ITEMCHANGED, NM_CLICK and NM_DBLCLK.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "platform/ui/ListView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

using platform::ui::PumpEvents;
using testing_support::EnsureApp;

namespace {

struct ListParent : CWnd {
    std::vector<std::string> log;
    std::function<void(const NMLISTVIEW&)> onChange;
    bool OnNotify(WPARAM, LPARAM l, LRESULT* result) override
    {
        const auto* h = reinterpret_cast<const NMHDR*>(l);
        *result = 0;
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

void Mouse(QWidget* w, QEvent::Type type, QPoint at)
{
    const QPointF p(at);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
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
    ListParent parent;
    CListCtrl list;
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

} // namespace
