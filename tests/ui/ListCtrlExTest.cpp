// The report list with in-place cell editing, its header tips, the blinking
// status bar and the link, driven through messages and synthetic input.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "platform/ui/Link.h"
#include "ui/Control/ListCtrlEx.h"
#include "ui/Control/MyLinkCtrl.h"
#include "ui/Control/StatusBarEx.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>

#include <functional>
#include <string>
#include <vector>

using Control::CInPlaceEdit;
using Control::CListCtrlEx;
using platform::ui::PumpEvents;
using testing_support::EnsureApp;

namespace {

// The end of an edit reaches the list's owner, which reflects it to the
// list: the list takes the text itself and the owner does not see it.
struct Owner : CWnd {
    // Gets an entry if the end of an edit reaches the owner's own handler. The tests expect it to
    // stay empty, because the list answers the reflected notification first.
    std::vector<std::string> seen;
    bool OnNotify(WPARAM, LPARAM l, LRESULT*) override
    {
        if (reinterpret_cast<const NMHDR*>(l)->code == LVN_ENDLABELEDITW)
            seen.push_back("end");
        return false;
    }
};

// Logs the end notifications as the list receives them.
struct LoggingList : CListCtrlEx {
    // One line for each end: the message's wParam, the sender's id, row, column and text. "end 7
    // 10000 0 1 10" is list 7, control 10000, row 0, column 1, text "10"; "(null)" marks an edit
    // that was given up.
    std::vector<std::string> log;
    // When set, this runs inside the notification and takes the place of the list's own handling,
    // so a test can change or destroy windows while the editor is still reporting.
    std::function<void()> onEnd;

protected:
    bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM l, LRESULT* result) override
    {
        // The cast alone reads nothing. The message is compared first, as the LPARAM of another
        // message need not be a pointer, and the item is read after the code has matched.
        const auto* nm = reinterpret_cast<const NMLVDISPINFOW*>(l);
        if (msg == WM_NOTIFY && nm->hdr.code == LVN_ENDLABELEDITW) {
            log.push_back("end " + std::to_string(wParam) + " " + std::to_string(nm->hdr.idFrom) + " " +
                          std::to_string(nm->item.iItem) + " " + std::to_string(nm->item.iSubItem) + " " +
                          (nm->item.pszText ? QString::fromWCharArray(nm->item.pszText).toStdString() : "(null)"));
            if (onEnd) {
                onEnd();
                // Returns without calling the base class, since the callback may have destroyed
                // the list's window.
                return true;
            }
        }
        return CListCtrlEx::OnChildNotify(msg, wParam, l, result);
    }
};

// Sends one mouse event synchronously. The held buttons are the state after the event, so a press
// passes the left button and a release passes none; a move names no changed button, as Qt itself
// does.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const QPointF p(at);
    QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Sends a whole keystroke in Qt's order: shortcut override, press, release. The scan code is 0, so
// the virtual key has to be derived from Qt's key code.
void Key(QWidget* w, int key, const QString& text)
{
    QKeyEvent over(QEvent::ShortcutOverride, key, Qt::NoModifier, 0, 0, 0, text);
    QApplication::sendEvent(w, &over);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, 0, 0, 0, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, 0, 0, 0, text);
    QApplication::sendEvent(w, &release);
}

// Shows a list with id 7 inside an owner window, with three rows and three columns. Column 1 holds
// 10, 20 and 30 and is the editable one; row 2 is read-only. The helpers turn cells into mouse
// events and find the open editor.
class ListCtrlExFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        owner.Create(nullptr, RECT{0, 0, 360, 220});
        owner.ShowWindow(true);
        // Qt gives keyboard focus to widgets of the active window, and several tests end an edit
        // by moving the focus.
        QApplication::setActiveWindow(owner.GetWidget());
        ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{0, 0, 320, 180}, &owner, 7));
        list.InsertColumn(0, L"名前", LVCFMT_LEFT, 90);
        list.InsertColumn(1, L"値", LVCFMT_RIGHT, 70);
        list.InsertColumn(2, L"備考", LVCFMT_LEFT, 70);
        for (int i = 0; i < 3; ++i) {
            list.InsertItem(i, L"row" + std::to_wstring(i));
            list.SetItemText(i, 1, std::to_wstring(10 * (i + 1)));
            list.SetItemText(i, 2, L"note");
        }
        // The column is registered twice, and the tests still expect one editor and one end
        // notification for a cell.
        list.AddEditableColumn(1);
        list.AddEditableColumn(1);
        list.ReadOnlyRows() = {2};
        PumpEvents();
    }
    // Takes down the windows while the C++ objects of the fixture are still alive; the list's
    // window may already be gone if a test destroyed it.
    void TearDown() override { owner.DestroyWindow(); }

    QTreeView* View() { return static_cast<QTreeView*>(list.GetWidget()); }
    // The centre of a cell in the rows' viewport.
    QPoint CellCentre(int item, int column)
    {
        RECT r;
        EXPECT_TRUE(list.GetSubItemRect(item, column, LVIR_BOUNDS, r));
        // The bounds of column 0 span the whole row, as in the Win32 list view. With widths 90, 70
        // and 70 the middle of the row would be near 115, inside column 1, so the right edge is
        // taken from the column's width instead.
        const int right = column == 0 ? r.left + list.GetColumnWidth(0) : r.right;
        const QPoint client((r.left + right) / 2, (r.top + r.bottom) / 2);
        // Cell rectangles are relative to the list's client area, but mouse events go to the
        // viewport, which has its own origin.
        return View()->viewport()->mapFrom(View(), client);
    }
    // Qt sends the second press of a double click as its own event type, so the order is press,
    // release, double click, release.
    void DoubleClick(int item, int column)
    {
        QWidget* vp = View()->viewport();
        const QPoint at = CellCentre(item, column);
        Mouse(vp, QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(vp, QEvent::MouseButtonRelease, at, Qt::NoButton);
        Mouse(vp, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        Mouse(vp, QEvent::MouseButtonRelease, at, Qt::NoButton);
        PumpEvents();
    }
    // Looks the editor up by its control id on each call, so null means that none is open and no
    // pointer outlives a closed editor.
    CWnd* Editor() { return list.GetDlgItem(CInPlaceEdit::kControlId); }
    // Accepts digits only, as the key code is an offset from Key_0: '4' gives Key_4. An editor
    // must be open for every character.
    void Type(const std::string& keys)
    {
        for (char c : keys)
            Key(Editor()->GetWidget(), Qt::Key_0 + (c - '0'), QString(QChar(c)));
    }

    Owner owner;
    LoggingList list;
};

TEST_F(ListCtrlExFixture, DoubleClickOpensTheEditorOverEditableCellsOnly)
{
    const struct {
        int item, column;
        bool opens;
    } cases[] = {
        {0, 1, true},  // editable column, ordinary row
        {1, 1, true},  //
        {2, 1, false}, // read-only row
        {0, 0, false}, // column not editable
        {1, 2, false}, //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("cell " + std::to_string(c.item) + "," + std::to_string(c.column));
        DoubleClick(c.item, c.column);
        CWnd* editor = Editor();
        // Stops the test on a mismatch, since the rest of the loop depends on whether an editor
        // exists.
        ASSERT_EQ(editor != nullptr, c.opens);
        if (!editor)
            continue;
        EXPECT_EQ(editor->GetWindowText(), list.GetItemText(c.item, c.column));
        EXPECT_TRUE(editor->GetStyle() & ES_RIGHT); // over a right-aligned column
        // The start values are impossible positions, so a call that fills in nothing fails the
        // checks. The whole text must be selected, which lets the first typed character replace
        // it.
        int start = -1, end = -1;
        static_cast<CEdit*>(editor)->GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, static_cast<int>(editor->GetWindowText().size()));
        RECT r;
        editor->GetClientRect(&r);
        list.SetFocus(); // ends it, keeping the text
        PumpEvents();
        EXPECT_EQ(Editor(), nullptr);
    }
    // The log runs over all five cases, so it also proves that the three cells without an editor
    // sent no notification.
    EXPECT_EQ(list.log, (std::vector<std::string>{"end 7 10000 0 1 10", "end 7 10000 1 1 20"}));
    EXPECT_TRUE(owner.seen.empty());
}

// Column 0 of a list that edits its labels itself is left to the list.
TEST_F(ListCtrlExFixture, FirstColumnOfAListWithLabelEditingOpensNoEditor)
{
    list.AddEditableColumn(0);
    list.ModifyStyle(0, LVS_EDITLABELS);
    DoubleClick(0, 0);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(list.GetItemState(0, LVIS_SELECTED | LVIS_FOCUSED) == (LVIS_SELECTED | LVIS_FOCUSED));
    // The same double click on the same cell now opens the editor, which shows that the style
    // alone held it back.
    list.ModifyStyle(LVS_EDITLABELS, 0);
    DoubleClick(0, 0);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetWindowText(), L"row0");
}

// Each case edits its own row, and both type "42". Enter reports that text and row 0 changes from
// "10" to "42"; Escape reports a null text and row 1 keeps "20".
TEST_F(ListCtrlExFixture, EnterStoresTheTextAndEscapeLeavesTheCell)
{
    const struct {
        int key;
        const char* text;
        std::string notified;
        std::wstring cell;
    } cases[] = {
        {Qt::Key_Return, "\r", "end 7 10000 0 1 42", L"42"},
        {Qt::Key_Escape, "\x1b", "end 7 10000 1 1 (null)", L"20"},
    };
    int item = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notified);
        list.log.clear();
        ASSERT_NE(list.BeginCellEdit(item, 1), nullptr);
        PumpEvents();
        Type("42"); // replaces the selected text
        EXPECT_EQ(Editor()->GetWindowText(), L"42");
        Key(Editor()->GetWidget(), c.key, QString::fromLatin1(c.text));
        PumpEvents();
        EXPECT_EQ(list.log, std::vector<std::string>{c.notified});
        EXPECT_EQ(list.GetItemText(item, 1), c.cell);
        EXPECT_EQ(Editor(), nullptr);
        ++item;
    }
}

TEST_F(ListCtrlExFixture, EditorThatLosesItsListInTheEndNotificationIsGoneOnce)
{
    // The list's window (and with it the editor) is destroyed while the
    // editor is still reporting: the editor must not touch itself afterwards.
    list.onEnd = [this] { list.DestroyWindow(); };
    ASSERT_NE(list.BeginCellEdit(0, 1), nullptr);
    PumpEvents();
    // Moving the focus away ends the edit, which calls the callback in the middle of the editor's
    // own focus handling. The log must hold a single entry: tearing down the editor may not report
    // the end a second time.
    owner.SetFocus();
    PumpEvents();
    EXPECT_EQ(list.log, std::vector<std::string>{"end 7 10000 0 1 10"});
    EXPECT_EQ(list.GetSafeHwnd(), nullptr);
}

TEST_F(ListCtrlExFixture, TypingWidensTheEditorWithinTheList)
{
    ASSERT_NE(list.BeginCellEdit(0, 1), nullptr);
    PumpEvents();
    RECT before;
    Editor()->GetClientRect(&before);
    // Fifty digits need far more room than the 70 pixel column, so the editor has to grow and then
    // stop at the list's right edge.
    Type("12345678901234567890123456789012345678901234567890");
    RECT after, client;
    Editor()->GetWindowRect(&after);
    // The window rectangle is in screen coordinates, so its corner is converted before it is
    // compared with the list's client area.
    POINT corner{after.right, after.bottom};
    list.ScreenToClient(&corner);
    list.GetClientRect(&client);
    EXPECT_GT(after.right - after.left, before.right - before.left);
    EXPECT_LE(corner.x, client.right);
}

TEST_F(ListCtrlExFixture, CellsThatCannotOpenAnEditor)
{
    list.SetColumnWidth(2, 4);
    // Makes the column editable, so its width of 4 pixels is the remaining reason for the refusal.
    list.AddEditableColumn(2);
    EXPECT_EQ(list.BeginCellEdit(0, 2), nullptr); // narrower than 5 pixels
    EXPECT_EQ(list.BeginCellEdit(0, 3), nullptr); // no such column
    EXPECT_EQ(list.BeginCellEdit(9, 1), nullptr); // no such row
    EXPECT_EQ(Editor(), nullptr);
}

TEST_F(ListCtrlExFixture, EditableCellsAreTinted)
{
    const QImage image = View()->grab().toImage();
    const auto back = [&](int item, int column) {
        RECT r;
        list.GetSubItemRect(item, column, LVIR_BOUNDS, r);
        // The mask drops the alpha byte, and the offset of 2 keeps the sample off the cell's edge.
        return image.pixel(r.left + 2, r.top + 2) & 0xFFFFFF; // left of right-aligned text
    };
    EXPECT_EQ(back(0, 1), 0xF0F0F0u);
    EXPECT_EQ(back(1, 1), 0xF0F0F0u);
    EXPECT_EQ(back(2, 1), 0xFFFFFFu); // read-only row
    EXPECT_EQ(back(0, 2), 0xFFFFFFu);
}

TEST_F(ListCtrlExFixture, HeaderTipsShowCutTitlesAfterTheDividerIsDragged)
{
    list.SetColumnWidth(2, 20); // "備考" does not fit
    Control::CHeaderCtrlEx* header = list.GetHeader();
    ASSERT_NE(header, nullptr);
    // The tools are rebuilt by an explicit call here; after the drag below, the header has to do
    // it by itself.
    EXPECT_TRUE(header->UpdateToolTips());
    RECT r0, r2;
    header->GetItemRect(0, &r0);
    header->GetItemRect(2, &r2);
    EXPECT_EQ(header->GetToolText(POINT{(r0.left + r0.right) / 2, 5}), L"");
    EXPECT_EQ(header->GetToolText(POINT{(r2.left + r2.right) / 2, 5}), L"備考");

    // Pointing at the cut title shows the whole of it.
    auto* view = static_cast<QHeaderView*>(header->GetWidget());
    Mouse(view->viewport(), QEvent::MouseMove, QPoint((r2.left + r2.right) / 2, 5), Qt::NoButton);
    PumpEvents();
    EXPECT_TRUE(header->GetToolTip().IsShown());
    EXPECT_EQ(header->GetToolTip().GetShownText(), L"備考");

    // Narrowing the first column by its divider creates its tool when the drag ends.
    const QPoint divider(r0.right - 1, 5);
    Mouse(view->viewport(), QEvent::MouseButtonPress, divider, Qt::LeftButton);
    Mouse(view->viewport(), QEvent::MouseMove, divider - QPoint(80, 0), Qt::LeftButton);
    EXPECT_EQ(header->GetToolText(POINT{5, 5}), L""); // not while dragging
    Mouse(view->viewport(), QEvent::MouseButtonRelease, divider - QPoint(80, 0), Qt::NoButton);
    EXPECT_LT(list.GetColumnWidth(0), 20);
    EXPECT_EQ(header->GetToolText(POINT{2, 5}), L"名前");
}

// A status bar with three panes in a visible frame. Pane 2 receives the blinking text, and the
// tests judge it by the pixels painted there.
class StatusBarExFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        frame.Create(nullptr, RECT{0, 0, 400, 200});
        frame.ShowWindow(true);
        ASSERT_TRUE(bar.Create(&frame));
        bar.SetPaneWidths({100, 100, 150});
        PumpEvents();
    }
    void TearDown() override { frame.DestroyWindow(); }
    // Red pixels in pane 2 as the bar last painted it.
    bool PaneShowsRed()
    {
        // Paints what is pending but invalidates nothing itself, so a change of text or blink
        // state that forgets to invalidate the bar shows up as a stale image.
        bar.UpdateWindow();
        RECT pane;
        bar.GetRect(2, &pane);
        const QImage& image = bar.GetBackingImage();
        for (int y = pane.top; y < pane.bottom; ++y)
            for (int x = pane.left; x < pane.right; ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF0000)
                    return true;
        return false;
    }
    CWnd frame;
    Control::CStatusBarEx bar;
};

TEST_F(StatusBarExFixture, BlinkingTextTogglesOnItsTimerUntilPlainTextReplacesIt)
{
    bar.SetBlinkingText(L"録音中 REC");
    ASSERT_TRUE(bar.HasTimer(1002));
    EXPECT_EQ(bar.GetTimerInterval(1002), 500u);
    EXPECT_TRUE(PaneShowsRed());
    // The timer message is sent by hand, so the test does not wait the 500 ms. Each tick flips the
    // visibility: hidden after the first, shown again after the second.
    bar.SendMessage(WM_TIMER, 1002);
    EXPECT_FALSE(bar.GetPaneStyle(2)->visible);
    EXPECT_FALSE(PaneShowsRed());
    bar.SendMessage(WM_TIMER, 1002);
    EXPECT_TRUE(PaneShowsRed());

    bar.SetText(2, L"停止");
    EXPECT_EQ(bar.GetPaneStyle(2), nullptr);
    // Plain text drops the pane's style at once but leaves the timer running; the following tick
    // finds nothing to blink and stops it.
    EXPECT_TRUE(bar.HasTimer(1002)); // until its next tick
    bar.SendMessage(WM_TIMER, 1002);
    EXPECT_FALSE(bar.HasTimer(1002));
    EXPECT_FALSE(PaneShowsRed());
    EXPECT_EQ(bar.GetText(2), L"停止");
}

TEST(MyLinkCtrlTest, OpensOnlyWebAndMailTextsAndLightensWhileHovered)
{
    EnsureApp();
    std::vector<std::wstring> opened;
    auto previous = platform::ui::SetDesktopOpener([&](const std::wstring& link) {
        opened.push_back(link);
        return true;
    });
    CWnd dialog;
    dialog.Create(nullptr, RECT{0, 0, 300, 100});
    const struct {
        const wchar_t* text;
        bool opens;
    } cases[] = {
        {L"https://example.org/korvex", true}, {L"mailto:support@example.org", true}, {L"/usr/bin/xterm", false},
        {L"file:///etc/passwd", false},        {L"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.text).toStdString());
        // A new control for each text, destroyed at the end of the pass because the next one uses
        // the same id and place.
        Control::CMyLinkCtrl link;
        ASSERT_TRUE(link.Create(c.text, WS_CHILD | WS_VISIBLE, RECT{10, 10, 250, 30}, &dialog, 100));
        opened.clear();
        MSG press{link.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)};
        link.DispatchFromSystem(press);
        EXPECT_EQ(opened, c.opens ? std::vector<std::wstring>{c.text} : std::vector<std::wstring>{});
        link.DestroyWindow();
    }

    Control::CMyLinkCtrl link;
    ASSERT_TRUE(link.Create(L"https://example.org/", WS_CHILD | WS_VISIBLE, RECT{10, 10, 250, 30}, &dialog, 100));
    EXPECT_EQ(link.GetTextColor(), Control::CMyLinkCtrl::kHotLight);
    // WM_SETCURSOR carries the hit-test code in the low word and the causing mouse message in the
    // high word; this one starts the hover.
    link.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(link.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_TRUE(link.IsHover());
    // Each channel moves half of its distance to 255, so 230 comes from a value near 205.
    EXPECT_EQ(link.GetTextColor(), RGB(128, 179, 230)); // halfway to white
    // Without leave tracking no WM_MOUSELEAVE would arrive in real use, and the link would stay
    // light. The test sends that message itself.
    EXPECT_TRUE(link.IsTrackingMouseLeave());
    link.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(link.GetTextColor(), Control::CMyLinkCtrl::kHotLight);
    dialog.DestroyWindow();
    platform::ui::SetDesktopOpener(std::move(previous));
}

} // namespace
