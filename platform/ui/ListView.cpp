#include "platform/ui/ListView.h"

#include "platform/ui/ControlClass.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>

namespace platform::ui {

namespace {

constexpr int kDataRole = Qt::UserRole;
constexpr int kReportedRole = Qt::UserRole + 1; // the state last reported to the parent

RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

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
        header()->setStretchLastSection(false);
        header()->setSectionsMovable(false);
        setColumnCount(0);
    }
    HWND handle;
    DWORD exStyle = 0;
    int batch = 0;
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

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        ++batch;
        ++input;
        QTreeWidget::mousePressEvent(e);
        --input;
        --batch;
        Report();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        ++batch;
        ++input;
        QTreeWidget::mouseReleaseEvent(e);
        --input;
        --batch;
        Report();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        ++batch;
        ++input;
        QTreeWidget::keyPressEvent(e);
        --input;
        --batch;
        Report();
    }
};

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
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->Remember(list->topLevelItem(i), StateOf(list, i));
}

void ListHost::Report()
{
    if (batch > 0)
        return;
    WindowRecord* rec = Lookup(handle);
    if (!rec)
        return;
    if (rec->quiet) {
        Adopt(this);
        return;
    }
    // Items that lose a state are told before those that gain one. A handler
    // may change the list again: the count is read on each step and the
    // reported state is stored before the parent hears of it.
    for (const bool losing : {true, false}) {
        for (int i = 0; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = topLevelItem(i);
            const UINT now = StateOf(this, i);
            const UINT before = item->data(0, kReportedRole).toUInt();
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
            if (!Lookup(handle))
                return;
        }
    }
}

struct Batch {
    ListHost* l;
    explicit Batch(ListHost* list) : l(list) { ++l->batch; }
    ~Batch()
    {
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
    const QPoint p = list->viewport()->mapTo(list, list->viewport()->mapFromGlobal(QCursor::pos()));
    nm.ptAction = POINT{p.x(), p.y()};
    NotifyParent(h, nm.hdr);
}

void SetState(ListHost* list, int row, UINT state, UINT mask)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (mask & LVIS_SELECTED)
        item->setSelected((state & LVIS_SELECTED) != 0);
    if (mask & LVIS_FOCUSED) {
        const QModelIndex index = list->model()->index(row, 0);
        if (state & LVIS_FOCUSED) {
            list->focus = index;
            list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        } else if (list->focus.isValid() && list->focus.row() == row) {
            list->focus = QPersistentModelIndex();
        }
    }
    if ((mask & LVIS_STATEIMAGEMASK) && (list->exStyle & LVS_EX_CHECKBOXES))
        item->setCheckState(0, (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2) ? Qt::Checked : Qt::Unchecked);
}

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

int RowHeight(ListHost* list)
{
    if (list->topLevelItemCount() > 0)
        return std::max(1, list->visualItemRect(list->topLevelItem(0)).height());
    return std::max(1, list->fontMetrics().height() + 2);
}

QTreeWidgetItem* ItemAt(ListHost* list, WPARAM wParam)
{
    const auto row = static_cast<int>(static_cast<std::intptr_t>(wParam));
    return row >= 0 && row < list->topLevelItemCount() ? list->topLevelItem(row) : nullptr;
}

class ListViewWindowClass : public WindowClass {
public:
    QWidget* CreateWidget(WindowRecord& rec, QWidget* parent) const override
    {
        auto* list = new ListHost(parent, rec.handle);
        list->setSelectionMode((rec.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                           : QAbstractItemView::ExtendedSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        if (rec.style & LVS_NOSORTHEADER)
            list->header()->setSectionsClickable(false);
        return list;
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
                             if (list->input > 0)
                                 list->focus = now.siblingAtColumn(0);
                             list->Report();
                         });
        QObject::connect(list, &QTreeWidget::itemChanged, list, [list] { list->Report(); });
        QObject::connect(list, &QAbstractItemView::clicked, list,
                         [h, list](const QModelIndex& i) { NotifyActivate(h, NM_CLICK, list, i); });
        QObject::connect(list, &QAbstractItemView::doubleClicked, list,
                         [h, list](const QModelIndex& i) { NotifyActivate(h, NM_DBLCLK, list, i); });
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
            list->setColumnWidth(c, static_cast<int>(lParam));
            return 1;
        }
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            const DWORD old = list->exStyle;
            const DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~DWORD{0};
            list->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
            if ((list->exStyle ^ old) & LVS_EX_CHECKBOXES) {
                QuietScope q(rec);
                for (int i = 0; i < list->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* item = list->topLevelItem(i);
                    if (list->exStyle & LVS_EX_CHECKBOXES)
                        item->setCheckState(0, Qt::Unchecked);
                    else
                        item->setData(0, Qt::CheckStateRole, QVariant());
                }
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
            delete item;
            Adopt(list);
            return 1;
        }
        case LVM_DELETEALLITEMS: {
            QuietScope q(rec);
            list->clear();
            return 1;
        }
        case LVM_SETITEMSTATE: {
            const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
            const auto row = static_cast<int>(static_cast<std::intptr_t>(wParam));
            if (!item || row >= list->topLevelItemCount())
                return 0;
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
            const int column = msg == LVM_GETSUBITEMRECT ? r->top : 0;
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
            const QModelIndex top = list->indexAt(QPoint(1, 1));
            return top.isValid() ? top.row() : 0;
        }
        case LVM_GETCOUNTPERPAGE:
            // Whole rows only.
            return list->viewport()->height() / RowHeight(list);
        case LVM_ENSUREVISIBLE: {
            QTreeWidgetItem* item = ItemAt(list, wParam);
            if (!item)
                return 0;
            list->scrollToItem(item, QAbstractItemView::EnsureVisible);
            return 1;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        default:
            return WindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }

private:
    static LRESULT InsertColumn(ListHost* list, WPARAM wParam, const LVCOLUMNW* col)
    {
        if (!col)
            return -1;
        const int at = std::clamp(static_cast<int>(wParam), 0, list->columnCount());
        list->setColumnCount(list->columnCount() + 1);
        // QTreeWidget has no column insertion: the columns after it move right by hand.
        QTreeWidgetItem* head = list->headerItem();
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
        const int fmt = (col->mask & LVCF_FMT) ? col->fmt & 3 : LVCFMT_LEFT;
        const Qt::Alignment align = (fmt == LVCFMT_RIGHT    ? Qt::AlignRight
                                     : fmt == LVCFMT_CENTER ? Qt::AlignHCenter
                                                            : Qt::AlignLeft) |
                                    Qt::AlignVCenter;
        head->setText(at, (col->mask & LVCF_TEXT) && col->pszText ? QString::fromWCharArray(col->pszText) : QString());
        head->setTextAlignment(at, align);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            list->topLevelItem(i)->setText(at, {});
            list->topLevelItem(i)->setTextAlignment(at, align);
        }
        if ((col->mask & LVCF_WIDTH) && col->cx >= 0)
            list->setColumnWidth(at, col->cx);
        return at;
    }

    static LRESULT InsertItem(WindowRecord& rec, ListHost* list, const LVITEMW* item)
    {
        if (!item || item->iSubItem != 0)
            return -1;
        const int at = std::clamp(item->iItem, 0, list->topLevelItemCount());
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
        if ((!whole || (item->mask & LVIF_TEXT)) && item->pszText)
            r->setText(item->iSubItem, QString::fromWCharArray(item->pszText));
        if (whole && (item->mask & LVIF_PARAM))
            r->setData(0, kDataRole, QVariant::fromValue<qlonglong>(item->lParam));
        if (whole && (item->mask & LVIF_STATE)) {
            Batch b(list);
            SetState(list, row, item->state, item->stateMask);
        }
        return 1;
    }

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

DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}

int CListCtrl::InsertColumn(int column, const std::wstring& heading, int format, int width)
{
    std::wstring copy = heading;
    LVCOLUMNW col;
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
    wchar_t buffer[512] = {};
    LVITEMW item;
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = 512;
    SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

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
    return SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam : 0;
}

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

bool CListCtrl::GetCheck(int index) { return GetItemState(index, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2); }

bool CListCtrl::SetCheck(int index, bool check)
{
    return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

int CListCtrl::GetNextItem(int start, UINT flags)
{
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), static_cast<LPARAM>(flags)));
}

bool CListCtrl::GetItemRect(int index, RECT* rect, int code)
{
    if (!rect)
        return false;
    rect->left = code;
    return SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)) != 0;
}

bool CListCtrl::GetSubItemRect(int index, int subItem, int code, RECT& rect)
{
    rect.top = subItem;
    rect.left = code;
    return SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)) != 0;
}

bool CListCtrl::EnsureVisible(int index, bool partialOk)
{
    return SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk) != 0;
}
