#include "platform/ui/TreeView.h"

#include "platform/ui/ControlClass.h"
#include "platform/ui/HeaderHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTreeWidget>

#include <unordered_set>

namespace platform::ui {

namespace {

constexpr int kDataRole = Qt::UserRole;

// The tree. Presses and keys that would move the selection ask the parent
// first; the move itself is reported with how it was made.
class TreeHost : public QTreeWidget {
public:
    TreeHost(QWidget* parent, HWND h) : QTreeWidget(parent), handle(h)
    {
        setColumnCount(1);
        header()->hide();
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    HWND handle;
    UINT action = TVC_UNKNOWN;
    bool selecting = false; // TVM_SELECTITEM is moving the caret
    // The selected item. Qt makes an item current by itself (on showing, on
    // taking the focus); the tree has no selection until one is made.
    QPersistentModelIndex caret;
    QTreeWidgetItem* Caret() const { return caret.isValid() ? itemFromIndex(caret) : nullptr; }
    // Handles given out and not deleted: a stale handle must not reach Qt.
    std::unordered_set<QTreeWidgetItem*> live;

    QTreeWidgetItem* Item(HTREEITEM h) const
    {
        auto* item = reinterpret_cast<QTreeWidgetItem*>(h);
        return live.count(item) ? item : nullptr;
    }
    void Forget(QTreeWidgetItem* item)
    {
        for (int i = 0; i < item->childCount(); ++i)
            Forget(item->child(i));
        live.erase(item);
    }
    bool MayChange(QTreeWidgetItem* to, UINT how);
    // Input that lands on the item Qt had already made current changes no
    // current item, yet it selects that item.
    void Settle(QTreeWidgetItem* to)
    {
        QTreeWidgetItem* before = Caret();
        if (!to || to == before || !live.count(to))
            return;
        caret = QPersistentModelIndex(indexFromItem(to));
        WindowRecord* r = Lookup(handle);
        if (r && !r->quiet)
            Changed(to, before);
    }
    // Selects an item as the user's input does: asked for first, then
    // made current and reported.
    void Select(QTreeWidgetItem* to, UINT how)
    {
        if (to != Caret() && !MayChange(to, how))
            return;
        action = how;
        setCurrentItem(to);
        Settle(to);
        action = TVC_UNKNOWN;
    }
    void Changed(QTreeWidgetItem* now, QTreeWidgetItem* before);
    void BeginDrag(QTreeWidgetItem* item, QPoint at);

protected:
    // The rows' mouse input is the tree's messages, as a list's is.
    bool viewportEvent(QEvent* e) override { return TakeViewportMouse(handle, e) || QTreeWidget::viewportEvent(e); }
    // TVS_HASLINES: dotted lines join each item to its parent and siblings
    // (the root items too with TVS_LINESATROOT), under the expand buttons.
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override
    {
        const WindowRecord* r = Lookup(handle);
        if (r && (r->style & TVS_HASLINES))
            DrawLines(painter, rect, index);
        QTreeWidget::drawBranches(painter, rect, index);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        QTreeWidgetItem* to = itemAt(e->position().toPoint());
        // The expand button beside an item opens or closes it and selects
        // nothing; a press anywhere else on the row, its indentation and
        // lines included, selects the row as a press on its text does.
        if (to && OnExpandButton(to, e->position().toPoint())) {
            QTreeWidget::mousePressEvent(e);
            return;
        }
        if (to && to != Caret() && !MayChange(to, TVC_BYMOUSE))
            return;
        action = TVC_BYMOUSE;
        QTreeWidget::mousePressEvent(e);
        Settle(to);
        action = TVC_UNKNOWN;
        dragFrom =
            e->button() == Qt::LeftButton && to ? QPersistentModelIndex(indexFromItem(to)) : QPersistentModelIndex();
        pressedAt = e->position().toPoint();
    }
    // A drag is the parent's to make: the tree only says it began, once per press.
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!dragFrom.isValid() || !(e->buttons() & Qt::LeftButton)) {
            QTreeWidget::mouseMoveEvent(e);
            return;
        }
        if ((e->position().toPoint() - pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        QTreeWidgetItem* item = itemFromIndex(dragFrom);
        dragFrom = QPersistentModelIndex();
        WindowRecord* r = Lookup(handle);
        if (!item || !r || (r->style & TVS_DISABLEDRAGDROP))
            return;
        BeginDrag(item, pressedAt);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        dragFrom = QPersistentModelIndex();
        QTreeWidget::mouseReleaseEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        const CursorAction move = CursorFor(e->key());
        if (move == kNoMove) {
            QTreeWidget::keyPressEvent(e);
            return;
        }
        // moveCursor opens or closes a group itself (Left, Right), so it
        // runs once; the item it names is selected as a press selects one.
        QTreeWidgetItem* to = itemFromIndex(moveCursor(move, e->modifiers()));
        e->accept();
        if (to)
            Select(to, TVC_BYKEYBOARD);
    }
    // Typing selects the next shown item whose text begins with what was
    // typed, asked for as a key move is (Qt's own search would make the
    // item current unasked). Keys typed in quick succession make one word,
    // searched from the selected item on; one key repeated steps through
    // the items it begins.
    void keyboardSearch(const QString& text) override
    {
        if (text.isEmpty())
            return;
        const bool more = typing.isValid() && !typing.hasExpired(QApplication::keyboardInputInterval());
        typed = more ? typed + text : text;
        typing.start();
        const bool repeated = typed.count(typed.front()) == typed.size();
        const QString word = repeated ? QString(typed.front()) : typed;
        const auto below = [this](QTreeWidgetItem* item) {
            QTreeWidgetItem* next = itemBelow(item);
            return next ? next : topLevelItem(0);
        };
        QTreeWidgetItem* item = Caret() ? (repeated ? below(Caret()) : Caret()) : topLevelItem(0);
        for (std::size_t n = 0; item && n < live.size(); ++n, item = below(item))
            if (item->text(0).startsWith(word, Qt::CaseInsensitive)) {
                Select(item, TVC_BYKEYBOARD);
                return;
            }
    }

private:
    // Where Qt takes a press for the item's expand button: the indentation
    // cell before its text, for an item that shows one.
    bool OnExpandButton(QTreeWidgetItem* item, QPoint at) const
    {
        if (!item->parent() && !rootIsDecorated())
            return false;
        bool children = item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
        for (int i = 0; !children && i < item->childCount(); ++i)
            children = !item->child(i)->isHidden();
        if (!children)
            return false;
        const QRect row = visualItemRect(item);
        QStyleOption option;
        option.initFrom(this);
        option.rect = QRect(row.left() - indentation(), row.top(), indentation(), row.height());
        return style()->subElementRect(QStyle::SE_TreeViewDisclosureItem, &option, this).contains(at);
    }
    void DrawLines(QPainter* painter, const QRect& rect, const QModelIndex& index) const
    {
        const int indent = indentation();
        if (indent <= 0)
            return;
        const auto hasNext = [](const QModelIndex& i) { return i.sibling(i.row() + 1, 0).isValid(); };
        painter->save();
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
        const int mid = rect.center().y();
        // The item's own cell is the last one before its text.
        int x = rect.right() + 1 - indent / 2 - indent % 2;
        const bool root = !index.parent().isValid();
        if (!root || rootIsDecorated()) {
            const bool joinedAbove = !root || index.row() > 0;
            painter->drawLine(x, joinedAbove ? rect.top() : mid, x, hasNext(index) ? rect.bottom() : mid);
            painter->drawLine(x, mid, rect.right(), mid);
        }
        // The ancestors' cells carry their lines on past this row.
        for (QModelIndex a = index.parent(); a.isValid(); a = a.parent()) {
            x -= indent;
            if (hasNext(a) && (a.parent().isValid() || rootIsDecorated()))
                painter->drawLine(x, rect.top(), x, rect.bottom());
        }
        painter->restore();
    }

    QPersistentModelIndex dragFrom; // the item pressed, until a drag begins or the button is released
    QPoint pressedAt;
    QString typed;        // the word typed so far
    QElapsedTimer typing; // since its last key
    static constexpr CursorAction kNoMove = static_cast<CursorAction>(-1);
    static CursorAction CursorFor(int key)
    {
        switch (key) {
        case Qt::Key_Up:
            return MoveUp;
        case Qt::Key_Down:
            return MoveDown;
        case Qt::Key_Left:
            return MoveLeft;
        case Qt::Key_Right:
            return MoveRight;
        case Qt::Key_Home:
            return MoveHome;
        case Qt::Key_End:
            return MoveEnd;
        case Qt::Key_PageUp:
            return MovePageUp;
        case Qt::Key_PageDown:
            return MovePageDown;
        default:
            return kNoMove;
        }
    }
};

void Describe(TVITEMW& out, QTreeWidgetItem* item)
{
    out.mask = TVIF_HANDLE | TVIF_PARAM;
    out.hItem = reinterpret_cast<HTREEITEM>(item);
    out.lParam = item ? static_cast<LPARAM>(item->data(0, kDataRole).toLongLong()) : 0;
}

bool TreeHost::MayChange(QTreeWidgetItem* to, UINT how)
{
    NMTREEVIEWW nm;
    nm.hdr.code = TVN_SELCHANGINGW;
    nm.action = how;
    Describe(nm.itemOld, Caret());
    Describe(nm.itemNew, to);
    return NotifyParent(handle, nm.hdr) == 0;
}

void TreeHost::Changed(QTreeWidgetItem* now, QTreeWidgetItem* before)
{
    NMTREEVIEWW nm;
    nm.hdr.code = TVN_SELCHANGEDW;
    nm.action = action;
    Describe(nm.itemOld, live.count(before) ? before : nullptr);
    Describe(nm.itemNew, now);
    NotifyParent(handle, nm.hdr);
}

void TreeHost::BeginDrag(QTreeWidgetItem* item, QPoint at)
{
    NMTREEVIEWW nm;
    nm.hdr.code = TVN_BEGINDRAGW;
    Describe(nm.itemNew, item);
    const QPoint client = viewport()->mapTo(this, at);
    nm.ptDrag = POINT{client.x(), client.y()};
    NotifyParent(handle, nm.hdr);
}

QTreeWidgetItem* Next(TreeHost* tree, QTreeWidgetItem* item, UINT code)
{
    switch (code) {
    case TVGN_ROOT:
        return tree->topLevelItem(0);
    case TVGN_CARET:
        return tree->Caret();
    case TVGN_CHILD:
        return item ? item->child(0) : tree->topLevelItem(0);
    case TVGN_PARENT:
        return item ? item->parent() : nullptr;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        if (!item)
            return nullptr;
        const int step = code == TVGN_NEXT ? 1 : -1;
        QTreeWidgetItem* parent = item->parent();
        const int at = (parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item)) + step;
        return parent ? parent->child(at) : tree->topLevelItem(at);
    }
    default:
        return nullptr;
    }
}

class TreeViewWindowClass : public WindowClass {
public:
    QWidget* CreateWidget(WindowRecord& rec, QWidget* parent) const override
    {
        auto* tree = new TreeHost(parent, rec.handle);
        tree->setRootIsDecorated((rec.style & TVS_LINESATROOT) != 0);
        return tree;
    }
    void Attach(WindowRecord& rec) const override
    {
        auto* tree = Widget<TreeHost>(rec);
        const HWND h = rec.handle;
        QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [h, tree](QTreeWidgetItem* now) {
            if (tree->action == TVC_UNKNOWN && !tree->selecting)
                return;
            QTreeWidgetItem* before = tree->Caret();
            tree->caret = now ? QPersistentModelIndex(tree->indexFromItem(now)) : QPersistentModelIndex();
            WindowRecord* r = Lookup(h);
            if (r && !r->quiet && now != before)
                tree->Changed(now, before);
        });
    }
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CTreeCtrl>(); }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        auto* tree = Widget<TreeHost>(rec);
        switch (msg) {
        case TVM_INSERTITEMW:
            return reinterpret_cast<LRESULT>(Insert(rec, tree, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
        case TVM_DELETEITEM: {
            auto handle = reinterpret_cast<HTREEITEM>(lParam);
            QuietScope q(rec);
            if (handle == TVI_ROOT || !handle) {
                tree->live.clear();
                tree->clear();
                return 1;
            }
            QTreeWidgetItem* item = tree->Item(handle);
            if (!item)
                return 0;
            tree->Forget(item);
            delete item;
            return 1;
        }
        case TVM_GETITEMW:
        case TVM_SETITEMW: {
            auto* item = reinterpret_cast<TVITEMW*>(lParam);
            QTreeWidgetItem* it = item ? tree->Item(item->hItem) : nullptr;
            if (!it)
                return 0;
            if (msg == TVM_SETITEMW) {
                if ((item->mask & TVIF_TEXT) && item->pszText)
                    it->setText(0, QString::fromWCharArray(item->pszText));
                if (item->mask & TVIF_PARAM)
                    it->setData(0, kDataRole, QVariant::fromValue<qlonglong>(item->lParam));
                return 1;
            }
            if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0)
                CopyText(it->text(0), static_cast<WPARAM>(item->cchTextMax), reinterpret_cast<LPARAM>(item->pszText));
            if (item->mask & TVIF_PARAM)
                item->lParam = static_cast<LPARAM>(it->data(0, kDataRole).toLongLong());
            return 1;
        }
        case TVM_EXPAND: {
            QTreeWidgetItem* item = tree->Item(reinterpret_cast<HTREEITEM>(lParam));
            if (!item)
                return 0;
            item->setExpanded((wParam & TVE_EXPAND) != 0);
            return 1;
        }
        case TVM_GETCOUNT:
            return static_cast<LRESULT>(tree->live.size());
        case TVM_GETNEXTITEM: {
            const auto handle = reinterpret_cast<HTREEITEM>(lParam);
            QTreeWidgetItem* item = tree->Item(handle);
            if (handle && handle != TVI_ROOT && !item && wParam != TVGN_ROOT && wParam != TVGN_CARET)
                return 0;
            return reinterpret_cast<LRESULT>(Next(tree, item, static_cast<UINT>(wParam)));
        }
        case TVM_SELECTITEM: {
            if (wParam != TVGN_CARET)
                return 0;
            const auto handle = reinterpret_cast<HTREEITEM>(lParam);
            QTreeWidgetItem* item = tree->Item(handle);
            if (handle && !item)
                return 0;
            if (item == tree->Caret())
                return 1;
            // The code's selection is asked for and reported as the user's is.
            if (item && !tree->MayChange(item, TVC_UNKNOWN))
                return 0;
            tree->selecting = true;
            tree->setCurrentItem(item);
            tree->selecting = false;
            if (!item)
                tree->caret = QPersistentModelIndex();
            return 1;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS; // a typed letter selects an item
        default:
            return WindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }

private:
    static QTreeWidgetItem* Insert(WindowRecord& rec, TreeHost* tree, const TVINSERTSTRUCTW* in)
    {
        if (!in)
            return nullptr;
        QTreeWidgetItem* parent = nullptr;
        if (in->hParent && in->hParent != TVI_ROOT && !(parent = tree->Item(in->hParent)))
            return nullptr;
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        int at = count;
        if (in->hInsertAfter == TVI_FIRST) {
            at = 0;
        } else if (in->hInsertAfter != TVI_LAST && in->hInsertAfter) {
            QTreeWidgetItem* after = tree->Item(in->hInsertAfter);
            if (after && after->parent() == parent)
                at = (parent ? parent->indexOfChild(after) : tree->indexOfTopLevelItem(after)) + 1;
        }
        auto* item = new QTreeWidgetItem();
        if ((in->item.mask & TVIF_TEXT) && in->item.pszText)
            item->setText(0, QString::fromWCharArray(in->item.pszText));
        item->setData(0, kDataRole, QVariant::fromValue<qlonglong>((in->item.mask & TVIF_PARAM) ? in->item.lParam : 0));
        QuietScope q(rec);
        if (parent)
            parent->insertChild(at, item);
        else
            tree->insertTopLevelItem(at, item);
        tree->live.insert(item);
        return item;
    }
};

} // namespace

const WindowClass& TreeViewClass()
{
    static const TreeViewWindowClass cls;
    return cls;
}

} // namespace platform::ui

using namespace platform::ui;

bool CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateOfClass(TreeViewClass(), parent, rect, id, {}, style | WS_CHILD);
}

HTREEITEM CTreeCtrl::InsertItem(const std::wstring& text, HTREEITEM parent, HTREEITEM after)
{
    std::wstring copy = text;
    TVINSERTSTRUCTW in;
    in.hParent = parent;
    in.hInsertAfter = after;
    in.item.mask = TVIF_TEXT;
    in.item.pszText = copy.data();
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
}

bool CTreeCtrl::DeleteItem(HTREEITEM item)
{
    return SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)) != 0;
}

std::wstring CTreeCtrl::GetItemText(HTREEITEM item)
{
    wchar_t buffer[260] = {};
    TVITEMW it;
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = item;
    it.pszText = buffer;
    it.cchTextMax = 260;
    return SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)) ? buffer : L"";
}

bool CTreeCtrl::SetItemData(HTREEITEM item, LPARAM data)
{
    TVITEMW it;
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = item;
    it.lParam = data;
    return SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)) != 0;
}

LPARAM CTreeCtrl::GetItemData(HTREEITEM item)
{
    TVITEMW it;
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = item;
    return SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)) ? it.lParam : 0;
}

bool CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    return SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)) != 0;
}

bool CTreeCtrl::SelectItem(HTREEITEM item)
{
    return SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) != 0;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}
