// The tree view driven through its messages and synthetic input: the parent
// is asked before each selection move and told after it, by code as by the user.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "platform/ui/TreeView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

using platform::ui::PumpEvents;
using testing_support::EnsureApp;

namespace {

// Writes each notification as text, so that one vector comparison covers order, items and cause.
// In "changing 1>3 by 0" the old item's data is 1, the new one's is 3, and the action is 0 for
// code; 1 means the mouse and 2 the keyboard.
struct TreeParent : CWnd {
    std::vector<std::string> log;
    // No item in these tests carries -2, so the default refuses nothing.
    LPARAM refuse = -2; // the item data whose selection is refused
    bool OnNotify(WPARAM, LPARAM l, LRESULT* result) override
    {
        const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(l);
        *result = 0;
        if (nm->hdr.code == TVN_BEGINDRAG) {
            log.push_back("begindrag " + std::to_string(nm->itemNew.lParam));
            return true;
        }
        if (nm->hdr.code != TVN_SELCHANGING && nm->hdr.code != TVN_SELCHANGED)
            return false;
        const bool changing = nm->hdr.code == TVN_SELCHANGING;
        // When nothing was selected before, the old data is logged as 0, which is also capture's
        // data: "0>1" does not by itself mean that capture was selected.
        log.push_back(std::string(changing ? "changing " : "changed ") + std::to_string(nm->itemOld.lParam) + ">" +
                      std::to_string(nm->itemNew.lParam) + " by " + std::to_string(nm->action));
        *result = changing && nm->itemNew.lParam == refuse ? 1 : 0;
        // True only says the notification was handled; the answer is in *result, where 1 refuses
        // the move. A TVN_SELCHANGED gets 0, as the move is already made.
        return true;
    }
};

// Builds a new tree under a logging parent for each test. Tests address items by handle, while the
// log shows them by item data, so each item needs its own number.
class TreeViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        parent.Create(nullptr, RECT{0, 0, 300, 300});
        parent.ShowWindow(true);
        ASSERT_TRUE(tree.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                                RECT{0, 0, 200, 280}, &parent, 1380));
        // 0 キャプチャー, -1 グラフ (1 時間グラフ, 2 周波数グラフ), 3 レベルメーター
        capture = Add(L"キャプチャー", TVI_ROOT, 0);
        graphs = Add(L"グラフ", TVI_ROOT, -1);
        time = Add(L"時間グラフ", graphs, 1);
        freq = Add(L"周波数グラフ", graphs, 2);
        meter = Add(L"レベルメーター", TVI_ROOT, 3);
        // The children must be visible: the mouse tests take item rectangles from the widget, and
        // Down from graphs reaches time only while graphs is open.
        tree.Expand(graphs, TVE_EXPAND);
        PumpEvents();
    }
    // Destroys the windows while both objects still exist; left to the destructors, tree would go
    // before parent, as members are destroyed in reverse order.
    void TearDown() override { parent.DestroyWindow(); }
    HTREEITEM Add(const std::wstring& text, HTREEITEM under, LPARAM data)
    {
        HTREEITEM h = tree.InsertItem(text, under);
        tree.SetItemData(h, data);
        return h;
    }
    QTreeWidget* Widget() { return static_cast<QTreeWidget*>(tree.GetWidget()); }
    // The handle is the QTreeWidgetItem pointer itself, which gives the rectangle to aim at.
    // visualItemRect answers in viewport coordinates, so the events go to the viewport and not to
    // the tree widget.
    void ClickOn(HTREEITEM h)
    {
        QTreeWidget* w = Widget();
        const QPoint at = w->visualItemRect(reinterpret_cast<QTreeWidgetItem*>(h)).center();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->viewport()->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->viewport(), &press);
        // The last button argument is the state after the event, hence LeftButton held at the
        // press and none at the release.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->viewport()->mapToGlobal(QPointF(at)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w->viewport(), &release);
    }
    TreeParent parent;
    CTreeCtrl tree;
    HTREEITEM capture{}, graphs{}, time{}, freq{}, meter{};
};

TEST_F(TreeViewFixture, WalksTheTreeInOrder)
{
    EXPECT_EQ(tree.GetCount(), 5u);
    EXPECT_EQ(tree.GetRootItem(), capture);
    EXPECT_EQ(tree.GetNextSiblingItem(capture), graphs);
    EXPECT_EQ(tree.GetChildItem(graphs), time);
    EXPECT_EQ(tree.GetNextSiblingItem(time), freq);
    EXPECT_EQ(tree.GetNextSiblingItem(freq), nullptr);
    EXPECT_EQ(tree.GetParentItem(freq), graphs);
    EXPECT_EQ(tree.GetItemText(freq), L"周波数グラフ");
    EXPECT_EQ(tree.GetItemData(graphs), -1);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    // A deleted item's handle (and its children's) is refused, not followed.
    EXPECT_TRUE(tree.DeleteItem(graphs));
    // Deleting graphs takes time and freq with it: 5 less 3 leaves capture and meter.
    EXPECT_EQ(tree.GetCount(), 2u);
    EXPECT_EQ(tree.GetItemText(time), L"");
    EXPECT_FALSE(tree.SelectItem(freq));
    EXPECT_FALSE(tree.DeleteItem(graphs));
    // Inserting under a dead handle gives null; the item does not land at the root instead.
    EXPECT_EQ(tree.InsertItem(L"x", time), nullptr);
    EXPECT_EQ(tree.GetNextSiblingItem(capture), meter);
}

TEST_F(TreeViewFixture, SelectionNotifications)
{
    // The rows share one tree and run in order, each starting from the selection the row before
    // left. After the refused move to meter the selection is still time, so the click on graphs
    // logs 1>-1. Moving or inserting a row changes what the later ones must expect.
    const struct {
        const char* what;
        std::function<void()> action;
        LPARAM refuse;
        std::vector<std::string> expected;
        // Points at the fixture's handle that must be selected after the action, also when the
        // move was refused.
        HTREEITEM* selected;
    } cases[] = {
        {"by code", [&] { tree.SelectItem(time); }, -2, {"changing 0>1 by 0", "changed 0>1 by 0"}, &time},
        {"the same item by code", [&] { tree.SelectItem(time); }, -2, {}, &time},
        {"refused by code", [&] { EXPECT_FALSE(tree.SelectItem(meter)); }, 3, {"changing 1>3 by 0"}, &time},
        {"clicked", [&] { ClickOn(graphs); }, -2, {"changing 1>-1 by 1", "changed 1>-1 by 1"}, &graphs},
        {"clicked and refused", [&] { ClickOn(capture); }, 0, {"changing -1>0 by 1"}, &graphs},
        {"down arrow",
         [&] {
             // Down goes from graphs to the next visible item, its first child time, so the data
             // changes from -1 to 1.
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
             QApplication::sendEvent(Widget(), &press);
         },
         -2,
         {"changing -1>1 by 2", "changed -1>1 by 2"},
         &time},
        // A parent that keeps its page (one that does not read) keeps the highlight too.
        {"down arrow refused",
         [&] {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
             QApplication::sendEvent(Widget(), &press);
         },
         2,
         {"changing 1>2 by 2"},
         &time},
        {"inserting and deleting another item", [&] { tree.DeleteItem(Add(L"y", graphs, 9)); }, -2, {}, &time},
    };
    for (const auto& c : cases) {
        parent.log.clear();
        parent.refuse = c.refuse;
        c.action();
        EXPECT_EQ(parent.log, c.expected) << c.what;
        EXPECT_EQ(tree.GetSelectedItem(), *c.selected) << c.what;
        // The control's answer and Qt's highlight are checked separately, because a refused move
        // could leave the highlight on the new item. No highlight, or more than one, compares as
        // null and fails.
        const QList<QTreeWidgetItem*> highlighted = Widget()->selectedItems();
        EXPECT_EQ(highlighted.size() == 1 ? highlighted.front() : nullptr,
                  reinterpret_cast<QTreeWidgetItem*>(*c.selected))
            << c.what << ": the highlight is not on the selected item";
    }
}

// A drag that starts on an item is told once, when the pointer has moved far
// enough with the button held; the tree itself moves nothing.
TEST_F(TreeViewFixture, BeginDragOncePerPress)
{
    QWidget* vp = Widget()->viewport();
    const QPoint at = Widget()->visualItemRect(reinterpret_cast<QTreeWidgetItem*>(freq)).center();
    // Qt names no button as the cause of a move; the one kept down appears only among the held
    // buttons.
    const auto mouse = [&](QEvent::Type type, QPoint p, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p), vp->mapToGlobal(QPointF(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    // Just past Qt's threshold for a drag: a start distance of 10 would give 12.
    const int far = QApplication::startDragDistance() + 2;
    const struct {
        const char* what;
        DWORD addStyle;
        QPoint to;
        std::vector<std::string> expected;
    } cases[] = {
        {"drag", 0, at + QPoint(far, 0), {"begindrag 2"}},
        {"a short move is no drag", 0, at + QPoint(1, 0), {}},
        {"drags turned off", TVS_DISABLEDRAGDROP, at + QPoint(far, 0), {}},
    };
    for (const auto& c : cases) {
        // This only adds style bits and nothing takes them away again, so the row that turns drags
        // off has to come last.
        tree.ModifyStyle(0, c.addStyle);
        parent.log.clear();
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        parent.log.clear(); // the press selects the item
        mouse(QEvent::MouseMove, c.to, Qt::LeftButton);
        // Twice the first offset, so a drag of 12 goes on to 24, and the short move of 1 only to
        // 2.
        mouse(QEvent::MouseMove, c.to + (c.to - at), Qt::LeftButton); // further on: still one
        mouse(QEvent::MouseButtonRelease, c.to, Qt::NoButton);
        EXPECT_EQ(parent.log, c.expected) << c.what;
    }
}

} // namespace
