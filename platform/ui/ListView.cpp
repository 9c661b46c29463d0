/*
 * Builds a report-style list control out of a QTreeWidget that speaks the LVM_ message protocol.
 * The CListCtrl methods at the end pack their arguments into records and send messages;
 * ListViewWindowClass::DefProc unpacks them and works on the ListHost widget. Mouse and key input
 * goes through Qt's handlers in ListHost instead. State changes made either way end in
 * ListHost::Report(), which compares each row's present state with the one last stored on the row
 * and notifies the parent of the differences. Changes made under a QuietScope are stored as
 * already reported.
 */
#include "platform/ui/ListView.h"

#include "platform/ui/ControlClass.h"
#include "platform/ui/HeaderHost.h"
#include "platform/ui/ToolTip.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace platform::ui {

namespace {

// The caller's lParam, kept as a qlonglong on column 0 of the row. InsertItem stores 0 when the
// caller gives none.
constexpr int kDataRole = Qt::UserRole;
constexpr int kReportedRole = Qt::UserRole + 1; // the state last reported to the parent

// RECT excludes its right and bottom edges, while QRect::right() and bottom() are the last pixels
// inside, so the edges are computed from the size: a QRect at (10, 5) of 20 x 8 becomes {10, 5,
// 30, 13}.
RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// A cell's colours as the parent chose them in NM_CUSTOMDRAW.
struct CellColors {
    COLORREF text = 0;
    COLORREF back = 0;
};

class ListHost;

// Draws each cell in the colours the parent answers for it.
class CustomDrawDelegate : public QStyledItemDelegate {
public:
    explicit CustomDrawDelegate(ListHost* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Whether a cell's text is cut short, and where its text starts as drawn
    // (after a check box, inside the style's margin), in viewport coordinates.
    bool IsCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QRect TextRect(QStyleOptionViewItem option, const QModelIndex& index) const;

private:
    ListHost* list;
};

// The report view. Input is handled as one change: the items whose state
// changed are reported after the press or key, each once.
class ListHost : public QTreeWidget {
public:
    ListHost(QWidget* parent, HWND h) : QTreeWidget(parent), handle(h)
    {
        setRootIsDecorated(false);
        setUniformRowHeights(true);
        setItemsExpandable(false);
        setAllColumnsShowFocus(true);
        setHeader(new HeaderHost(this));
        // A stretched last section would be resized by Qt with the view, and a width set through
        // LVM_SETCOLUMNWIDTH would not hold.
        header()->setStretchLastSection(false);
        header()->setSectionsMovable(false);
        header()->setMinimumSectionSize(0); // columns may be as narrow as the code or the user makes them
        // A new QTreeWidget has one column. Starting from none makes the first InsertColumn land
        // at index 0 with nothing to its right.
        setColumnCount(0);
        setItemDelegate(new CustomDrawDelegate(this));
    }
    // The key to the list's window record. After the parent has been called, a Lookup() of it that
    // finds nothing means a handler destroyed the window.
    HWND handle;
    HWND headerWindow = nullptr;
    // LVS_EX_ bits, written by LVM_SETEXTENDEDLISTVIEWSTYLE. A change to LVS_EX_CHECKBOXES must
    // also convert the existing rows, so the field can't simply be assigned.
    DWORD exStyle = 0;
    // The two list colours are what the parent is offered at each custom-draw question, and what a
    // CLR_DEFAULT answer is turned back into.
    COLORREF textColor = 0x000000;
    COLORREF textBkColor = 0xFFFFFF;
    // Custom draw within one paint: the answer to the paint's first stage,
    // and the row last asked about with its answer and colours.
    LRESULT paintAnswer = CDRF_DODEFAULT;
    int drawnRow = -1;
    LRESULT rowAnswer = CDRF_DODEFAULT;
    // The row's colours as answered at the item stage. They are the starting colours for each
    // cell's own question.
    CellColors rowColors;
    LRESULT CustomDraw(DWORD stage, int row, int column, const QRect& rect, CellColors& colors);
    CellColors ColorsOf(int row, int column, const QRect& rect);
    // The widest cell of a column as the delegate draws it.
    int ContentWidth(int column) const { return sizeHintForColumn(column); }
    // Above zero, Report() returns at once. It is a count and not a flag because the holders nest:
    // Remember() raises it again inside a change that may already hold it.
    int batch = 0;
    // Above zero while Qt is handling a press, release or key. The currentChanged slot reads it to
    // tell a move made by the user, which moves the focused item, from one Qt or a message made.
    int input = 0;
    // The focused item: Qt makes an item current by itself (on showing, on
    // taking the focus), where the list has no focused item until one is set.
    QPersistentModelIndex focus;
    void Report();
    // Stores the reported state; the item's change signal must not start another report.
    void Remember(QTreeWidgetItem* item, UINT state)
    {
        ++batch;
        item->setData(0, kReportedRole, state);
        --batch;
    }

    // LVS_EX_LABELTIP: the cell at a point of the viewport whose text is cut
    // short, or an invalid index.
    QModelIndex CutCellAt(QPoint at);

protected:
    // The label tip sees the event before anyone else, since TakeViewportMouse may answer true and
    // end the event there, and Qt's own mouse handlers then don't run.
    bool viewportEvent(QEvent* e) override
    {
        // Qt tells the rows the pointer left them also when a window of the
        // program takes the pointer over them: only a pointer off the rows
        // ends the tip.
        const bool left =
            e->type() == QEvent::Leave && !viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()));
        if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress || left)
            TrackLabelTip(e);
        return TakeViewportMouse(handle, e) || QTreeWidget::viewportEvent(e);
    }
    void paintEvent(QPaintEvent* e) override
    {
        CellColors colors{textColor, textBkColor};
        // Only the answer to this first stage is kept, and it decides whether the delegate asks
        // about rows at all. Colours the parent sets here go no further than this local.
        paintAnswer = CustomDraw(CDDS_PREPAINT, 0, 0, viewport()->rect(), colors);
        // Forgets the last row asked about, so that each paint asks again. Without this, a repaint
        // of the same single row would reuse the colours of the paint before.
        drawnRow = -1;
        QTreeWidget::paintEvent(e);
        // With the keyboard and no focused item to show it, the list shows it around its rows.
        if (hasFocus() && !focus.isValid()) {
            QPainter p(viewport());
            DrawFocusFrame(p, this, viewport()->rect());
        }
    }
    // Qt makes the first row current when the view takes the focus; the
    // list has no focused item until one is set, and shows none.
    void focusInEvent(QFocusEvent* e) override
    {
        // The base class must run first, as it is what makes a row current. The current index is
        // then cleared without touching the selection.
        QTreeWidget::focusInEvent(e);
        if (!focus.isValid() && currentIndex().isValid()) {
            // Held so that clearing the current index doesn't start a report through the
            // currentChanged signal.
            ++batch;
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            --batch;
        }
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QTreeWidget::focusOutEvent(e);
        viewport()->update();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Read before the base class handles the press. A click on no item needs both ends off the
        // rows, so dragging from a row into the empty area is not reported as one.
        pressedNowhere = !indexAt(e->position().toPoint()).isValid();
        // Qt changes selection, current item and check box in separate signals, each of which
        // calls Report(). Holding them back lets the parent hear the finished change, with one
        // notification per changed row.
        ++batch;
        ++input;
        QTreeWidget::mousePressEvent(e);
        --input;
        --batch;
        // Has to come after the counter is lowered, or it would return without telling anyone.
        Report();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        ++batch;
        ++input;
        QTreeWidget::mouseReleaseEvent(e);
        --input;
        --batch;
        // The changes the click made (a check box ticked) come before the click itself.
        Report();
        // The index is persistent because the report above lets the parent change the rows: a row
        // moved by an insertion is reported under its new number, and a deleted one gives an
        // invalid index and no click. Clearing the member keeps this click from being seen by the
        // next release.
        const QPersistentModelIndex clicked = std::exchange(clickedItem, QPersistentModelIndex());
        // A handler called by Report() may have destroyed the window, in which case no click is
        // sent.
        if (!Lookup(handle))
            return;
        if (clicked.isValid())
            Clicked(clicked, e->position().toPoint());
        // Qt reports clicks on items only; the list also reports one on no item (-1).
        else if (e->button() == Qt::LeftButton && pressedNowhere && !indexAt(e->position().toPoint()).isValid())
            Clicked(QModelIndex(), e->position().toPoint());
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Held for the same reason as in a mouse press: an arrow key moves both the current row
        // and the selection, and the parent should hear of the result.
        ++batch;
        ++input;
        QTreeWidget::keyPressEvent(e);
        --input;
        --batch;
        Report();
    }
    // Space ticks the row's check box whichever of its cells is current (a
    // click on another column makes that cell current): the box is the first cell's.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* e) override
    {
        // The base call passes the key to the delegate, which toggles the check box of the index
        // it is given. No editor opens, because CreateWidget sets NoEditTriggers.
        const bool space = e && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space;
        if (space && (exStyle & LVS_EX_CHECKBOXES) && index.isValid() && index.column() != 0)
            return QTreeWidget::edit(index.siblingAtColumn(0), trigger, e);
        return QTreeWidget::edit(index, trigger, e);
    }

public:
    QPersistentModelIndex clickedItem; // clicked (Qt's signal) during the release being handled

private:
    bool pressedNowhere = false;
    void Clicked(const QModelIndex& index, QPoint at);
    void TrackLabelTip(QEvent* e);
    bool MakeLabelTip();

    // The whole text of a cut cell, laid over the cell while the pointer is on it.
    CToolTipCtrl labelTip;
    CWnd* labelTipOwner = nullptr; // the object the tip was made with
    // The cell the tip is laid over now, or invalid when there is none. TrackLabelTip compares
    // against it to act only when the pointer enters another cell.
    QPersistentModelIndex tipCell;
};

// The list is also the delegate's QObject parent and so deletes it; the pointer here doesn't own
// anything.
CustomDrawDelegate::CustomDrawDelegate(ListHost* l) : QStyledItemDelegate(l), list(l) {}

void CustomDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Rows are asked about only if the parent requested it at the paint's first stage. Otherwise
    // the cell is drawn by the style alone.
    if (list->paintAnswer & CDRF_NOTIFYITEMDRAW) {
        const CellColors colors = list->ColorsOf(index.row(), index.column(), option.rect);
        // A selected cell keeps the style's highlight. The parent has been asked about it above
        // all the same, but its colours are not used.
        if (!(option.state & QStyle::State_Selected)) {
            QStyleOptionViewItem o(option);
            // The background goes down first, as the base class draws the check box and text over
            // it. The option is copied because the one passed in is const.
            painter->fillRect(option.rect, ToColor(colors.back));
            o.palette.setColor(QPalette::Text, ToColor(colors.text));
            QStyledItemDelegate::paint(painter, o, index);
            return;
        }
    }
    QStyledItemDelegate::paint(painter, option, index);
}

bool CustomDrawDelegate::IsCut(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The size hint includes the check box and the margins, so the test is against the space the
    // cell needs as drawn: a hint of 130 in a column of 100 is cut. A cell without text is not,
    // however narrow its column.
    return !index.data(Qt::DisplayRole).toString().isEmpty() && sizeHint(option, index).width() > option.rect.width();
}

QRect CustomDrawDelegate::TextRect(QStyleOptionViewItem option, const QModelIndex& index) const
{
    // Fills in the text, font and check box of the cell, without which the style can't tell where
    // the text begins. It writes to the option, hence the parameter by value.
    initStyleOption(&option, index);
    const QStyle* style = list->style();
    // Qt's common style insets item text by this metric plus one on both sides; the same amount is
    // taken off here so the rectangle matches the drawn text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return style->subElementRect(QStyle::SE_ItemViewItemText, &option, list).adjusted(margin, 0, -margin, 0);
}

// Sends one custom-draw question and returns the parent's answer. The colours go both ways: in as
// the ones offered, out as the ones chosen. Row and column mean something only in the item stages;
// the paint's first stage passes 0 for both.
LRESULT ListHost::CustomDraw(DWORD stage, int row, int column, const QRect& rect, CellColors& colors)
{
    NMLVCUSTOMDRAW nm;
    nm.nmcd.hdr.code = NM_CUSTOMDRAW;
    nm.nmcd.dwDrawStage = stage;
    // Cells come in viewport coordinates, while the parent is told client coordinates, which start
    // above the header. With the viewport at (1, 25), a cell at the viewport's origin is reported
    // at (1, 25).
    const QRect client = rect.translated(viewport()->geometry().topLeft());
    nm.nmcd.rc = ToRect(client);
    nm.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
    // The row is looked up only in the item stages, because at the first stage the list may have
    // no rows and topLevelItem(0) would be null.
    if (stage & CDDS_ITEM) {
        nm.nmcd.lItemlParam = static_cast<LPARAM>(topLevelItem(row)->data(0, kDataRole).toLongLong());
        nm.nmcd.uItemState = topLevelItem(row)->isSelected() ? 0x0001 /* CDIS_SELECTED */ : 0;
    }
    nm.clrText = colors.text;
    nm.clrTextBk = colors.back;
    nm.iSubItem = column;
    // The parent writes its choice into the record during this call, so the colours are read from
    // nm only afterwards.
    const LRESULT answer = NotifyParent(handle, nm.nmcd.hdr);
    colors = CellColors{nm.clrText == CLR_DEFAULT ? textColor : nm.clrText,
                        nm.clrTextBk == CLR_DEFAULT ? textBkColor : nm.clrTextBk};
    return answer;
}

// Rows are painted cell by cell from the first column: the first cell of a
// row asks about the item, each cell about its subitem when the item's answer wants that.
CellColors ListHost::ColorsOf(int row, int column, const QRect& rect)
{
    // CustomDraw reads the item of the row it is given, so a row outside the list must be turned
    // away here.
    if (row < 0 || row >= topLevelItemCount())
        return CellColors{textColor, textBkColor};
    // For a row of three columns the item question is sent once, at its first cell; the subitem
    // question is then sent up to three times. The row is recorded before asking.
    if (row != drawnRow) {
        drawnRow = row;
        rowColors = CellColors{textColor, textBkColor};
        rowAnswer = CustomDraw(CDDS_ITEMPREPAINT, row, 0, rect, rowColors);
    }
    // Each cell starts from a copy of the row's colours, so what the parent picks for one subitem
    // doesn't spill into the next.
    CellColors colors = rowColors;
    if (rowAnswer & CDRF_NOTIFYSUBITEMDRAW)
        CustomDraw(CDDS_ITEMPREPAINT | CDDS_SUBITEM, row, column, rect, colors);
    return colors;
}

// Sends NM_CLICK. An invalid index stands for a click beside the rows and is sent as item -1,
// subitem 0. The point arrives in viewport coordinates and is mapped to the list, which includes
// the header.
void ListHost::Clicked(const QModelIndex& index, QPoint at)
{
    NMITEMACTIVATE nm;
    nm.hdr.code = NM_CLICK;
    nm.iItem = index.isValid() ? index.row() : -1;
    nm.iSubItem = index.isValid() ? index.column() : 0;
    const QPoint p = viewport()->mapTo(this, at);
    nm.ptAction = POINT{p.x(), p.y()};
    NotifyParent(handle, nm.hdr);
}

QModelIndex ListHost::CutCellAt(QPoint at)
{
    const QModelIndex index = indexAt(at);
    if (!index.isValid() || !(exStyle & LVS_EX_LABELTIP))
        return {};
    // The option takes the view's font and style, but its rectangle has to be set by hand, as
    // IsCut() measures the text against it.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return static_cast<CustomDrawDelegate*>(itemDelegate())->IsCut(option, index) ? index : QModelIndex();
}

// The tip belongs to the list's present object (a dialog subclasses the list
// after it was made).
bool ListHost::MakeLabelTip()
{
    CWnd* owner = CWnd::FromHandle(handle);
    // The tip is made on first use, and again when another object now stands for the handle or the
    // tip's window is gone. A failed creation leaves labelTipOwner null, so the next call tries
    // once more.
    if (owner != labelTipOwner || !labelTip.GetSafeHwnd()) {
        labelTip.DestroyWindow();
        labelTipOwner = labelTip.Create(owner) ? owner : nullptr;
        // The tip takes the place of the cut text, so it shows without delay, and the pop-up time
        // of 32767 milliseconds keeps it for about half a minute.
        labelTip.SetDelayTime(TTDT_INITIAL, 0);
        labelTip.SetDelayTime(TTDT_RESHOW, 0);
        labelTip.SetDelayTime(TTDT_AUTOPOP, 32767);
    }
    return labelTipOwner != nullptr;
}

void ListHost::TrackLabelTip(QEvent* e)
{
    // Only a move with no button held can open a tip. A press, a leave or a drag gives an invalid
    // cell, which takes the path below that ends the present tip.
    const auto* mouse = e->type() == QEvent::MouseMove ? static_cast<QMouseEvent*>(e) : nullptr;
    const QPoint at = mouse ? mouse->position().toPoint() : QPoint();
    const QModelIndex cell = mouse && mouse->buttons() == Qt::NoButton ? CutCellAt(at) : QModelIndex();
    // Nothing shown and nothing cut here: no tip to make or to move.
    if (!cell.isValid() && !tipCell.isValid())
        return;
    if (!MakeLabelTip())
        return;
    // The message point is in viewport coordinates, the same as the tool's rectangle below, while
    // msg.pt is in screen coordinates. The two must not be mixed, or the tip would miss its cell
    // by the height of the header.
    MSG msg{handle, WM_MOUSEMOVE, 0, MAKELPARAM(at.x(), at.y()), 0, POINT{0, 0}};
    if (mouse) {
        const QPoint g = mouse->globalPosition().toPoint();
        msg.pt = POINT{g.x(), g.y()};
    }
    // Entering another cell, or none, first sends a leave so the old tip ends before the tool is
    // given the new cell's rectangle and text. Moves within one cell skip all this.
    if (cell != tipCell) {
        MSG leave = msg;
        leave.message = WM_MOUSELEAVE;
        labelTip.RelayEvent(&leave);
        tipCell = cell;
        if (cell.isValid()) {
            TOOLINFOW tool;
            tool.hwnd = handle;
            tool.uId = 1;
            tool.rect = ToRect(visualRect(cell));
            const std::wstring text = ToW(cell.data(Qt::DisplayRole).toString());
            tool.lpszText = const_cast<wchar_t*>(text.c_str());
            labelTip.AddTool(tool);
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = visualRect(cell);
            // The tool covers the whole cell, but the tip's text is placed over the text alone,
            // past a check box and the margin, and in screen coordinates.
            const QRect textRect = static_cast<CustomDrawDelegate*>(itemDelegate())->TextRect(option, cell);
            const QPoint topLeft = viewport()->mapToGlobal(textRect.topLeft());
            labelTip.SetInPlaceText(
                RECT{topLeft.x(), topLeft.y(), topLeft.x() + textRect.width(), topLeft.y() + textRect.height()});
        }
    }
    // Sent after the tool has been set up, so that the move is tested against the new cell's
    // rectangle.
    if (cell.isValid())
        labelTip.RelayEvent(&msg);
}

// Gathers a row's state into LVIS_ bits from Qt's selection, the list's own focus index and the
// check box. The state image is 1 for unticked and 2 for ticked, so a selected, focused and ticked
// row gives 0x2003. Without LVS_EX_CHECKBOXES the image bits stay 0. The row must exist.
UINT StateOf(ListHost* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    UINT state = 0;
    if (item->isSelected())
        state |= LVIS_SELECTED;
    if (list->focus.isValid() && list->focus.row() == row)
        state |= LVIS_FOCUSED;
    if (list->exStyle & LVS_EX_CHECKBOXES)
        state |= INDEXTOSTATEIMAGEMASK(item->checkState(0) == Qt::Checked ? 2 : 1);
    return state;
}

// Takes the present states as reported, without telling anyone.
void Adopt(ListHost* list)
{
    // A new row has no stored state and reads as 0. Without this step after a quiet insertion, the
    // next Report() would announce its check box or selection as a change.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->Remember(list->topLevelItem(i), StateOf(list, i));
}

void ListHost::Report()
{
    // Nothing is lost by returning here: a later call compares stored states and finds whatever
    // changed in the meantime, whichever signal it came from.
    if (batch > 0)
        return;
    WindowRecord* rec = Lookup(handle);
    if (!rec)
        return;
    // Under a QuietScope the changes are taken as known rather than put off, so they are not
    // announced after the scope ends either.
    if (rec->quiet) {
        Adopt(this);
        return;
    }
    // Items that lose a state are told before those that gain one. A handler
    // may change the list again: the count is read on each step and the
    // reported state is stored before the parent hears of it.
    for (const bool losing : {true, false}) {
        // When the selection moves from row 5 to row 2, the first pass reports row 5 losing it and
        // the second reports row 2 gaining it, although row 2 comes first in the list.
        for (int i = 0; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = topLevelItem(i);
            const UINT now = StateOf(this, i);
            const UINT before = item->data(0, kReportedRole).toUInt();
            // A row that loses any bit belongs to the first pass even if it also gains one.
            // Ticking a box turns 0x1000 into 0x2000, which drops 0x1000 and so counts as losing;
            // the row is told once, with both states.
            if (now == before || ((before & ~now) != 0) != losing)
                continue;
            Remember(item, now);
            NMLISTVIEW nm;
            nm.hdr.code = LVN_ITEMCHANGED;
            nm.iItem = i;
            nm.uNewState = now;
            nm.uOldState = before;
            nm.uChanged = LVIF_STATE;
            nm.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
            NotifyParent(handle, nm.hdr);
            // The handler may have destroyed the window; the loop must not go on over its rows.
            if (!Lookup(handle))
                return;
        }
    }
}

// Holds reports back while a message changes several things, then reports once when the scope
// ends. Used for state changes the parent is to hear of; QuietScope is for those it is not.
struct Batch {
    ListHost* l;
    explicit Batch(ListHost* list) : l(list) { ++l->batch; }
    ~Batch()
    {
        // The count goes down first, since Report() does nothing while it is above zero. Inside an
        // outer batch it stays above zero, and the outer one reports.
        --l->batch;
        l->Report();
    }
};

void NotifyActivate(HWND h, UINT code, ListHost* list, const QModelIndex& index)
{
    NMITEMACTIVATE nm;
    nm.hdr.code = code;
    nm.iItem = index.isValid() ? index.row() : -1;
    nm.iSubItem = index.isValid() ? index.column() : 0;
    // Qt's double-click signal carries no position, so the cursor's present one is used, mapped to
    // the list's client coordinates.
    const QPoint p = list->viewport()->mapTo(list, list->viewport()->mapFromGlobal(QCursor::pos()));
    nm.ptAction = POINT{p.x(), p.y()};
    NotifyParent(h, nm.hdr);
}

// Changes only the parts of the state named in the mask. It doesn't report by itself: callers hold
// a Batch or a QuietScope around it, which decides whether the parent hears of the change. The row
// must exist.
void SetState(ListHost* list, int row, UINT state, UINT mask)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (mask & LVIS_SELECTED)
        item->setSelected((state & LVIS_SELECTED) != 0);
    if (mask & LVIS_FOCUSED) {
        const QModelIndex index = list->model()->index(row, 0);
        if (state & LVIS_FOCUSED) {
            // Set before the current index, because that call can signal and the focus must
            // already be right for anyone reading the state. The currentChanged slot doesn't set
            // it here, as this is not user input. NoUpdate keeps the selection as it was.
            list->focus = index;
            list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        } else if (list->focus.isValid() && list->focus.row() == row) {
            list->focus = QPersistentModelIndex();
        }
    }
    // State image 2 ticks the box; any other value, 0 included, unticks it. Without the check box
    // style the bits are ignored, as writing a check state would make a box appear.
    if ((mask & LVIS_STATEIMAGEMASK) && (list->exStyle & LVS_EX_CHECKBOXES))
        item->setCheckState(0, (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2) ? Qt::Checked : Qt::Unchecked);
}

// Finds the first row after start that has every state asked for, or -1. Start -1 begins at row 0,
// start 2 at row 3, and with neither flag set the next row is returned whatever its state.
int NextItem(ListHost* list, int start, UINT flags)
{
    for (int i = std::max(start + 1, 0); i < list->topLevelItemCount(); ++i) {
        const UINT state = StateOf(list, i);
        if (((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) ||
            ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)))
            continue;
        return i;
    }
    return -1;
}

// A cell's rectangle in the list's client coordinates (below the header).
QRect CellRect(ListHost* list, int row, int column)
{
    const QModelIndex index = list->model()->index(row, column);
    const QRect r = list->visualRect(index);
    return r.translated(list->viewport()->geometry().topLeft());
}

int RowHeight(ListHost* list);

// The width the rows may fill: inside the frame, and besides the vertical
// scroll bar when the rows will need one. A list filled before it is laid out
// has no scroll bar yet, and a last column sized to the whole width would
// then bring up a horizontal one.
int RowsAreaWidth(ListHost* list)
{
    // A visible scroll bar has already been taken off the viewport's width. The rest of the
    // function predicts whether one will come.
    const QScrollBar* bar = list->verticalScrollBar();
    if (bar->isVisible())
        return list->viewport()->width();
    const QRect inside = list->contentsRect();
    if (list->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        return inside.width();
    // The size hint is used because the header may not have been laid out yet and its actual
    // height can't be relied on.
    const int headerHeight = list->header()->isHidden() ? 0 : list->header()->sizeHint().height();
    // With 380 pixels inside the frame and a header of 24, 356 are left for rows: 19 rows of 18
    // (342) fit and get the full width, 20 rows (360) don't, and the bar's width is taken off.
    if (list->topLevelItemCount() * RowHeight(list) <= inside.height() - headerHeight)
        return inside.width();
    return inside.width() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
}

// LVSCW_AUTOSIZE: the widest cell of the column; LVSCW_AUTOSIZE_USEHEADER:
// that or the title, whichever is wider, and for the last column at least
// the rest of the client width. Any other width is taken as it is.
int ColumnWidthFor(ListHost* list, int column, int width)
{
    if (width != LVSCW_AUTOSIZE && width != LVSCW_AUTOSIZE_USEHEADER)
        return width;
    // Applies the style's font before anything is measured, for a list that hasn't been shown yet.
    list->ensurePolished();
    int wanted = list->topLevelItemCount() > 0 ? list->ContentWidth(column) : 0;
    if (width == LVSCW_AUTOSIZE_USEHEADER) {
        wanted = std::max(wanted, list->header()->sectionSizeHint(column));
        // A last column that begins at 180 in a rows area of 300 becomes at least 120 wide, and
        // wider if its content or title needs it.
        if (column == list->columnCount() - 1)
            wanted = std::max(wanted, RowsAreaWidth(list) - list->header()->sectionPosition(column));
    }
    return std::max(0, wanted);
}

int RowHeight(ListHost* list)
{
    // Rows have uniform heights, so the first stands for all. The result is at least 1 because
    // callers divide by it.
    if (list->topLevelItemCount() > 0)
        return std::max(1, list->visualItemRect(list->topLevelItem(0)).height());
    // With no rows to measure, the height is estimated from the font.
    return std::max(1, list->fontMetrics().height() + 2);
}

// The scroll code of a scroll-bar action, or -1.
int ScrollCode(int action)
{
    // One table serves both bars: the horizontal codes such as SB_LINELEFT have the same values as
    // the vertical ones, and the message tells the direction.
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    default:
        return -1;
    }
}

QTreeWidgetItem* ItemAt(ListHost* list, WPARAM wParam)
{
    // Going through a signed type keeps a -1 passed as WPARAM negative, so it is refused instead
    // of becoming a large row number.
    const auto row = static_cast<int>(static_cast<std::intptr_t>(wParam));
    return row >= 0 && row < list->topLevelItemCount() ? list->topLevelItem(row) : nullptr;
}

// The parts of the look the window style decides, at creation and on each change.
void ApplyStyle(DWORD style, QTreeView* list)
{
    list->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                   : QAbstractItemView::ExtendedSelection);
    list->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    // Without a column header the rows start at the top; the header window stays for the owner.
    list->setHeaderHidden((style & LVS_NOCOLUMNHEADER) != 0);
}

// Connects the list to the window system. It holds no state of its own, since one const instance
// serves all lists; what belongs to a single list lives in its ListHost. CreateWidget makes the
// widget, Attach wires its signals and header, and DefProc answers the messages.
class ListViewWindowClass : public WindowClass {
public:
    QWidget* CreateWidget(WindowRecord& rec, QWidget* parent) const override
    {
        auto* list = new ListHost(parent, rec.handle);
        ApplyStyle(rec.style, list);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return list;
    }
    void StyleChanged(WindowRecord& rec) const override
    {
        // ListHost has no Q_OBJECT of its own, so the cast goes to its Qt base class, which is all
        // ApplyStyle needs.
        if (auto* list = qobject_cast<QTreeView*>(rec.widget))
            ApplyStyle(rec.style, list);
    }
    void Attach(WindowRecord& rec) const override
    {
        auto* list = Widget<ListHost>(rec);
        const HWND h = rec.handle;
        // Changes made by code report too: each signal ends in a report
        // unless a press, key or message is still making its change.
        QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list,
                         [list] { list->Report(); });
        QObject::connect(list->selectionModel(), &QItemSelectionModel::currentChanged, list,
                         [list](const QModelIndex& now) {
                             // Without this test the item Qt makes current by itself would become
                             // the focused one. The focus belongs to the row, so it is kept on
                             // column 0 whichever cell was clicked.
                             if (list->input > 0)
                                 list->focus = now.siblingAtColumn(0);
                             list->Report();
                         });
        QObject::connect(list, &QTreeWidget::itemChanged, list, [list] { list->Report(); });
        // Only noted here. mouseReleaseEvent sends the click once it has reported the state
        // changes made by the same release.
        QObject::connect(list, &QAbstractItemView::clicked, list,
                         [list](const QModelIndex& i) { list->clickedItem = i; });
        QObject::connect(list, &QAbstractItemView::doubleClicked, list,
                         [h, list](const QModelIndex& i) { NotifyActivate(h, NM_DBLCLK, list, i); });
        // The user's scrolling reaches the list's own window procedure, as
        // the scroll bars of a list are its own.
        for (auto [bar, message] :
             {std::pair{list->horizontalScrollBar(), WM_HSCROLL}, std::pair{list->verticalScrollBar(), WM_VSCROLL}}) {
            // This signal comes from user actions, not from setValue(), so LVM_SCROLL doesn't send
            // itself a scroll message. At this moment sliderPosition() already has the new place
            // while value() still has the old one.
            QObject::connect(bar, &QAbstractSlider::actionTriggered, list, [h, bar, message](int action) {
                const int code = ScrollCode(action);
                if (code >= 0)
                    Send(h, message, MAKEWPARAM(code, bar->sliderPosition()), 0);
            });
        }
        // The header is the list's child window, as the list's owner expects to find it.
        const QRect g = list->header()->geometry();
        // The 1 added turns QRect's inclusive right and bottom into RECT's exclusive ones. The
        // header window is made even under LVS_NOCOLUMNHEADER, only without WS_VISIBLE.
        list->headerWindow =
            CreateRecord(HeaderClass(), nullptr, h, RECT{g.left(), g.top(), g.right() + 1, g.bottom() + 1}, 0, {},
                         WS_CHILD | ((rec.style & LVS_NOCOLUMNHEADER) ? 0 : WS_VISIBLE));
    }
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CListCtrl>(); }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        auto* list = Widget<ListHost>(rec);
        switch (msg) {
        case LVM_INSERTCOLUMNW:
            return InsertColumn(list, wParam, reinterpret_cast<const LVCOLUMNW*>(lParam));
        case LVM_GETCOLUMNWIDTH: {
            const auto c = static_cast<int>(wParam);
            return c >= 0 && c < list->columnCount() ? list->columnWidth(c) : 0;
        }
        case LVM_SETCOLUMNWIDTH: {
            const auto c = static_cast<int>(wParam);
            if (c < 0 || c >= list->columnCount())
                return 0;
            list->setColumnWidth(c, ColumnWidthFor(list, c, static_cast<int>(lParam)));
            return 1;
        }
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            const DWORD old = list->exStyle;
            // A mask of 0 means all bits. With old bits 0x24, mask 0x04 and value 0 the result is
            // 0x20; with mask 0 it would be 0.
            const DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~DWORD{0};
            list->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
            if ((list->exStyle ^ old) & LVS_EX_CHECKBOXES) {
                QuietScope q(rec);
                for (int i = 0; i < list->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* item = list->topLevelItem(i);
                    // Items made before the style can be ticked from now on too.
                    item->setFlags(
                        item->flags().setFlag(Qt::ItemIsUserCheckable, (list->exStyle & LVS_EX_CHECKBOXES) != 0));
                    // Turning the style off removes the check data altogether, since an unticked
                    // state would still draw an empty box.
                    if (list->exStyle & LVS_EX_CHECKBOXES)
                        item->setCheckState(0, Qt::Unchecked);
                    else
                        item->setData(0, Qt::CheckStateRole, QVariant());
                }
                // The state image of each row has just gone from 0 to 1 or back to 0, which would
                // otherwise be reported as a change the next time.
                Adopt(list);
            }
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return list->exStyle;
        case LVM_INSERTITEMW:
            return InsertItem(rec, list, reinterpret_cast<const LVITEMW*>(lParam));
        case LVM_SETITEMW:
        case LVM_SETITEMTEXTW:
            return SetItem(list, msg == LVM_SETITEMW ? -1 : static_cast<int>(wParam),
                           reinterpret_cast<const LVITEMW*>(lParam));
        case LVM_GETITEMW:
        case LVM_GETITEMTEXTW:
            return GetItem(list, msg == LVM_GETITEMW ? -1 : static_cast<int>(wParam),
                           reinterpret_cast<LVITEMW*>(lParam));
        case LVM_GETITEMCOUNT:
            return list->topLevelItemCount();
        case LVM_DELETEITEM: {
            QTreeWidgetItem* item = ItemAt(list, wParam);
            if (!item)
                return 0;
            QuietScope q(rec);
            // Deleting the item takes it out of the tree. The focus index is persistent and
            // becomes invalid if this was the focused row; rows below move up with their stored
            // data. Any selection change that follows is adopted as known.
            delete item;
            Adopt(list);
            return 1;
        }
        case LVM_DELETEALLITEMS: {
            QuietScope q(rec);
            // Removes the rows but leaves the columns and their titles. With no rows left there is
            // no state to adopt.
            list->clear();
            return 1;
        }
        case LVM_SETITEMSTATE: {
            const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
            const auto row = static_cast<int>(static_cast<std::intptr_t>(wParam));
            if (!item || row >= list->topLevelItemCount())
                return 0;
            // A negative row means all rows. The batch makes the parent hear of them only after
            // the last one has been set, lost states first.
            Batch b(list);
            if (row < 0) {
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    SetState(list, i, item->state, item->stateMask);
            } else {
                SetState(list, row, item->state, item->stateMask);
            }
            return 1;
        }
        case LVM_GETITEMSTATE: {
            const auto row = static_cast<int>(wParam);
            return row >= 0 && row < list->topLevelItemCount() ? StateOf(list, row) & static_cast<UINT>(lParam) : 0;
        }
        case LVM_GETNEXTITEM:
            return NextItem(list, static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<UINT>(lParam));
        case LVM_GETITEMRECT:
        case LVM_GETSUBITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            const auto row = static_cast<int>(static_cast<std::intptr_t>(wParam));
            if (!r || row < 0 || row >= list->topLevelItemCount())
                return 0;
            // The rectangle carries arguments in: top holds the subitem and left the LVIR_ code.
            // Both have to be read before the result overwrites them.
            const int column = msg == LVM_GETSUBITEMRECT ? r->top : 0;
            // The lower bound of 1 lets column 0 through even in a list without columns.
            if (column < 0 || column >= std::max(1, list->columnCount()))
                return 0;
            QRect cell = CellRect(list, row, column);
            // The bounds of an item (and of subitem 0) span the whole row.
            if (column == 0 && r->left == LVIR_BOUNDS)
                cell = cell.united(CellRect(list, row, std::max(0, list->columnCount() - 1)));
            *r = ToRect(cell);
            return 1;
        }
        case LVM_GETTOPINDEX: {
            // One pixel inside the corner of the viewport lies on the first row shown, even if
            // that row is partly scrolled away. An empty list answers 0.
            const QModelIndex top = list->indexAt(QPoint(1, 1));
            return top.isValid() ? top.row() : 0;
        }
        case LVM_GETCOUNTPERPAGE:
            // Whole rows only.
            return list->viewport()->height() / RowHeight(list);
        case LVM_REDRAWITEMS: {
            // Both ends are cut to the rows that exist, and the last row is included. In an empty
            // list last is -1 and the loop doesn't run.
            const int last = std::min(static_cast<int>(lParam), list->topLevelItemCount() - 1);
            for (int row = std::max(static_cast<int>(wParam), 0); row <= last; ++row) {
                const QRect r = list->visualItemRect(list->topLevelItem(row));
                list->viewport()->update(QRect(0, r.top(), list->viewport()->width(), r.height()));
            }
            return 1;
        }
        case LVM_ENSUREVISIBLE: {
            QTreeWidgetItem* item = ItemAt(list, wParam);
            if (!item)
                return 0;
            list->scrollToItem(item, QAbstractItemView::EnsureVisible);
            return 1;
        }
        case LVM_GETHEADER:
            // The header window can be gone before the list is, so its handle is checked rather
            // than handed out blindly.
            return reinterpret_cast<LRESULT>(Lookup(list->headerWindow) ? list->headerWindow : nullptr);
        case LVM_GETTOOLTIPS:
            return 0; // label tips are the view's own; there is no tool-tip window to tune
        case WM_HASOWNTIPAT: {
            // The point comes in client coordinates and CutCellAt() wants those of the viewport,
            // so the viewport's offset is taken off.
            const QPoint at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return list->CutCellAt(at - list->viewport()->geometry().topLeft()).isValid() ? 1 : 0;
        }
        case LVM_HITTEST:
            return HitTest(list, reinterpret_cast<LVHITTESTINFO*>(lParam));
        case LVM_SCROLL:
            return Scroll(list, static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
        case LVM_GETCOLUMNW:
            return GetColumn(list, static_cast<int>(wParam), reinterpret_cast<LVCOLUMNW*>(lParam));
        case LVM_GETTEXTCOLOR:
            return list->textColor;
        case LVM_GETTEXTBKCOLOR:
            return list->textBkColor;
        case LVM_SETTEXTCOLOR:
        case LVM_SETTEXTBKCOLOR:
            (msg == LVM_SETTEXTCOLOR ? list->textColor : list->textBkColor) = static_cast<COLORREF>(lParam);
            list->viewport()->update();
            return 1;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS; // a typed letter selects a row
        default:
            return WindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }

private:
    // Fills in the record and returns the item, or -1 for no row or no record. A hit is reported
    // as LVHT_ONITEMLABEL wherever in the cell it lies, the check box included.
    static LRESULT HitTest(ListHost* list, LVHITTESTINFO* info)
    {
        if (!info)
            return -1;
        const QPoint at = QPoint(info->pt.x, info->pt.y) - list->viewport()->geometry().topLeft();
        const QModelIndex index = list->indexAt(at);
        info->iItem = index.isValid() ? index.row() : -1;
        info->iSubItem = index.isValid() ? index.column() : 0;
        info->flags = index.isValid() ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
        return info->iItem;
    }

    // Horizontal scrolling in pixels; vertical in pixels rounded to whole rows.
    static LRESULT Scroll(ListHost* list, int dx, int dy)
    {
        if (dx)
            list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->value() + dx);
        if (dy) {
            // The division drops the remainder towards zero: with rows of 20 pixels, 50 scrolls
            // two rows down, -50 two rows up, and 15 not at all.
            const int rows = dy / RowHeight(list);
            // The bar counts rows in this mode and pixels in the other, so the step has to be
            // converted for the latter.
            const bool perItem = list->verticalScrollMode() == QAbstractItemView::ScrollPerItem;
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() +
                                                (perItem ? rows : rows * RowHeight(list)));
        }
        return 1;
    }

    static LRESULT GetColumn(ListHost* list, int column, LVCOLUMNW* col)
    {
        if (!col || column < 0 || column >= list->columnCount())
            return 0;
        QTreeWidgetItem* head = list->headerItem();
        if (col->mask & LVCF_FMT) {
            // The stored alignment also has a vertical part, so the horizontal one is found by
            // testing bits and not by comparing values.
            const auto align = Qt::Alignment(head->textAlignment(column));
            col->fmt = (align & Qt::AlignRight)     ? LVCFMT_RIGHT
                       : (align & Qt::AlignHCenter) ? LVCFMT_CENTER
                                                    : LVCFMT_LEFT;
        }
        if (col->mask & LVCF_WIDTH)
            col->cx = list->columnWidth(column);
        if ((col->mask & LVCF_TEXT) && col->pszText && col->cchTextMax > 0)
            CopyText(head->text(column), static_cast<WPARAM>(col->cchTextMax), reinterpret_cast<LPARAM>(col->pszText));
        return 1;
    }

    static LRESULT InsertColumn(ListHost* list, WPARAM wParam, const LVCOLUMNW* col)
    {
        if (!col)
            return -1;
        // An index past the end appends the column and a negative one puts it first. The index
        // really used is returned.
        const int at = std::clamp(static_cast<int>(wParam), 0, list->columnCount());
        list->setColumnCount(list->columnCount() + 1);
        // QTreeWidget has no column insertion: the columns after it move right by hand.
        QTreeWidgetItem* head = list->headerItem();
        // Goes from right to left so that each column is read before it is overwritten. Inserting
        // at 1 into three columns copies 2 to 3, then 1 to 2, and leaves column 1 to be filled
        // below.
        for (int c = list->columnCount() - 1; c > at; --c) {
            head->setText(c, head->text(c - 1));
            head->setTextAlignment(c, Qt::Alignment(head->textAlignment(c - 1)));
            list->setColumnWidth(c, list->columnWidth(c - 1));
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = list->topLevelItem(i);
                item->setText(c, item->text(c - 1));
                item->setTextAlignment(c, Qt::Alignment(item->textAlignment(c - 1)));
            }
        }
        // The alignment is in the low two bits of the format; other format flags are dropped.
        const int fmt = (col->mask & LVCF_FMT) ? col->fmt & 3 : LVCFMT_LEFT;
        const Qt::Alignment align = (fmt == LVCFMT_RIGHT    ? Qt::AlignRight
                                     : fmt == LVCFMT_CENTER ? Qt::AlignHCenter
                                                            : Qt::AlignLeft) |
                                    Qt::AlignVCenter;
        head->setText(at, (col->mask & LVCF_TEXT) && col->pszText ? QString::fromWCharArray(col->pszText) : QString());
        head->setTextAlignment(at, align);
        // The cells at this place still hold the text that was copied to the right, so they must
        // be emptied.
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            list->topLevelItem(i)->setText(at, {});
            list->topLevelItem(i)->setTextAlignment(at, align);
        }
        // Without a width, or with a negative one, the column keeps the width it has at this
        // place.
        if ((col->mask & LVCF_WIDTH) && col->cx >= 0)
            list->setColumnWidth(at, col->cx);
        return at;
    }

    static LRESULT InsertItem(WindowRecord& rec, ListHost* list, const LVITEMW* item)
    {
        if (!item || item->iSubItem != 0)
            return -1;
        const int at = std::clamp(item->iItem, 0, list->topLevelItemCount());
        // Filled in before it joins the tree, so the tree sends no change signals for these steps.
        // insertTopLevelItem() then takes ownership.
        auto* row = new QTreeWidgetItem();
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                      ((list->exStyle & LVS_EX_CHECKBOXES) ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
        if (list->exStyle & LVS_EX_CHECKBOXES)
            row->setCheckState(0, Qt::Unchecked);
        for (int c = 0; c < list->columnCount(); ++c)
            row->setTextAlignment(c, Qt::Alignment(list->headerItem()->textAlignment(c)));
        if ((item->mask & LVIF_TEXT) && item->pszText)
            row->setText(0, QString::fromWCharArray(item->pszText));
        row->setData(0, kDataRole, QVariant::fromValue<qlonglong>((item->mask & LVIF_PARAM) ? item->lParam : 0));
        {
            QuietScope q(rec);
            list->insertTopLevelItem(at, row);
            // Selection and focus live in the tree's models, so the state can be set only once the
            // row is in the tree. A new row's state is not announced to the parent.
            if (item->mask & LVIF_STATE)
                SetState(list, at, item->state, item->stateMask);
            Adopt(list);
        }
        return at;
    }

    // Row -1: the row named in the record (LVM_SETITEMW), which may also set state.
    static LRESULT SetItem(ListHost* list, int row, const LVITEMW* item)
    {
        if (!item)
            return 0;
        const bool whole = row < 0;
        if (whole)
            row = item->iItem;
        if (row < 0 || row >= list->topLevelItemCount() || item->iSubItem < 0 ||
            item->iSubItem >= std::max(1, list->columnCount()))
            return 0;
        QTreeWidgetItem* r = list->topLevelItem(row);
        // LVM_SETITEMTEXTW sets the text without looking at the mask, which CListCtrl::SetItemText
        // leaves alone. LVM_SETITEMW needs LVIF_TEXT.
        if ((!whole || (item->mask & LVIF_TEXT)) && item->pszText)
            r->setText(item->iSubItem, QString::fromWCharArray(item->pszText));
        if (whole && (item->mask & LVIF_PARAM))
            r->setData(0, kDataRole, QVariant::fromValue<qlonglong>(item->lParam));
        // Unlike in InsertItem, the change is reported, when the batch ends.
        if (whole && (item->mask & LVIF_STATE)) {
            Batch b(list);
            SetState(list, row, item->state, item->stateMask);
        }
        return 1;
    }

    // Row -1 again means the row named in the record. The two messages answer differently:
    // LVM_GETITEMTEXTW returns what CopyText returns, or 0 when nothing was copied, and
    // LVM_GETITEMW returns 1 for success.
    static LRESULT GetItem(ListHost* list, int row, LVITEMW* item)
    {
        if (!item)
            return 0;
        const bool whole = row < 0;
        if (whole)
            row = item->iItem;
        if (row < 0 || row >= list->topLevelItemCount() || item->iSubItem < 0)
            return 0;
        QTreeWidgetItem* r = list->topLevelItem(row);
        LRESULT length = 0;
        if ((!whole || (item->mask & LVIF_TEXT)) && item->pszText && item->cchTextMax > 0)
            length = CopyText(r->text(item->iSubItem), static_cast<WPARAM>(item->cchTextMax),
                              reinterpret_cast<LPARAM>(item->pszText));
        if (!whole)
            return length;
        if (item->mask & LVIF_PARAM)
            item->lParam = static_cast<LPARAM>(r->data(0, kDataRole).toLongLong());
        if (item->mask & LVIF_STATE)
            item->state = StateOf(list, row) & item->stateMask;
        return 1;
    }
};

} // namespace

const WindowClass& ListViewClass()
{
    static const ListViewWindowClass cls;
    return cls;
}

} // namespace platform::ui

using namespace platform::ui;

bool CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateOfClass(ListViewClass(), parent, rect, id, {}, style | WS_CHILD);
}

// The mask of 0 makes this replace all extended styles, not add to them. To add one, pass the
// present bits along with it. Returns the old bits.
DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}

int CListCtrl::InsertColumn(int column, const std::wstring& heading, int format, int width)
{
    // The record wants a pointer to writable text, so a copy is made. It lives until SendMessage
    // has returned.
    std::wstring copy = heading;
    LVCOLUMNW col;
    // A negative width is left out of the mask, and the column keeps its default width.
    col.mask = LVCF_FMT | LVCF_TEXT | (width >= 0 ? LVCF_WIDTH : 0);
    col.fmt = format;
    col.cx = width;
    col.pszText = copy.data();
    return static_cast<int>(
        SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col)));
}

bool CListCtrl::SetColumnWidth(int column, int cx)
{
    return SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), cx) != 0;
}

int CListCtrl::InsertItem(int index, const std::wstring& text)
{
    std::wstring copy = text;
    LVITEMW item;
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = copy.data();
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

bool CListCtrl::SetItemText(int index, int subItem, const std::wstring& text)
{
    std::wstring copy = text;
    LVITEMW item;
    item.iSubItem = subItem;
    item.pszText = copy.data();
    return SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != 0;
}

std::wstring CListCtrl::GetItemText(int index, int subItem)
{
    // Starts zeroed, so a row that doesn't exist gives an empty string.
    wchar_t buffer[512] = {};
    LVITEMW item;
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = 512;
    SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

// With LVIF_PARAM alone in the mask, the row's text and state stay as they are.
bool CListCtrl::SetItemData(int index, LPARAM data)
{
    LVITEMW item;
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = data;
    return SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

LPARAM CListCtrl::GetItemData(int index)
{
    LVITEMW item;
    item.mask = LVIF_PARAM;
    item.iItem = index;
    // A 0 can mean either a missing row or a stored 0; callers that must tell them apart need to
    // check the index first.
    return SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam : 0;
}

// Index -1 applies the state to all rows. The parent is notified of the rows that really change
// before this returns, unless reports are being held back or silenced.
bool CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    LVITEMW item;
    item.state = state;
    item.stateMask = mask;
    return SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != 0;
}

UINT CListCtrl::GetItemState(int index, UINT mask)
{
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), static_cast<LPARAM>(mask)));
}

// False also for a missing row and for a list without LVS_EX_CHECKBOXES, since the state image is
// then 0.
bool CListCtrl::GetCheck(int index) { return GetItemState(index, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2); }

// Has no effect on the box unless LVS_EX_CHECKBOXES is set, though the message still succeeds for
// an existing row.
bool CListCtrl::SetCheck(int index, bool check)
{
    return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// To walk the selected rows, start with -1 and pass each result back in until -1 is returned.
int CListCtrl::GetNextItem(int start, UINT flags)
{
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), static_cast<LPARAM>(flags)));
}

bool CListCtrl::GetItemRect(int index, RECT* rect, int code)
{
    if (!rect)
        return false;
    // The code travels in the rectangle's left field and is overwritten by the result, so it must
    // be set anew for each call.
    rect->left = code;
    return SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)) != 0;
}

bool CListCtrl::GetSubItemRect(int index, int subItem, int code, RECT& rect)
{
    rect.top = subItem;
    rect.left = code;
    return SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)) != 0;
}

// Asks the widget directly, as there is no message for this. Returns 0 when the object has no list
// widget.
int CListCtrl::GetRowsWidth()
{
    auto* host = dynamic_cast<ListHost*>(GetWidget());
    return host ? RowsAreaWidth(host) : 0;
}

// Null when the header window is gone or when the object for its handle is not a CHeaderCtrl.
CHeaderCtrl* CListCtrl::GetHeaderCtrl()
{
    const auto h = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    return h ? dynamic_cast<CHeaderCtrl*>(CWnd::FromHandle(h)) : nullptr;
}

int CListCtrl::HitTest(POINT point, UINT* flags)
{
    LVHITTESTINFO info;
    info.pt = point;
    const auto item = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (flags)
        *flags = info.flags;
    return item;
}

bool CListCtrl::EnsureVisible(int index, bool partialOk)
{
    return SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk) != 0;
}

bool CListCtrl::RedrawItems(int first, int last)
{
    return SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last) != 0;
}
