/*
 * Implements the combo box and the list box as window classes over QComboBox and QListWidget.
 * CreateWidget builds the Qt widget from the style bits, Attach turns Qt's signals into
 * notification codes for the parent, and DefProc answers the control's messages by reading or
 * changing the widget, which is the sole store of strings, choice and item data. Attach and
 * DefProc need the widget already in the record. While a combo's list is open, its key messages go
 * through DroppedListKey instead of the usual handling. The CComboBox and CListBox members at the
 * end work by creating these classes and sending them messages.
 */
#include "platform/ui/ControlClass.h"

#include "platform/ui/Keyboard.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>

namespace platform::ui {

namespace {

// Item data is stored in the item itself, so it moves along when strings are inserted or removed
// before it. An item that was never given data reads back as 0.
constexpr int kDataRole = Qt::UserRole + 1;

// Where a new string goes: at the end, or in order when the control sorts.
int SortedPosition(const QStringList& items, const QString& s)
{
    int i = 0;
    // Expects the items to be in order already, as the scan stops at the first greater one. Equal
    // strings are passed over, so a duplicate lands behind its twins: "b" added to "a", "B", "c"
    // gets index 2.
    while (i < items.size() && QString::compare(items[i], s, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

// Index of the first item from start+1 (wrapping) that begins with / equals text, or -1.
int FindItem(const QStringList& items, WPARAM startParam, const QString& text, bool exact)
{
    const int n = static_cast<int>(items.size());
    // The signed cast brings back a -1 that the caller passed through the unsigned WPARAM.
    const int start = static_cast<int>(static_cast<std::intptr_t>(startParam));
    for (int k = 1; k <= n; ++k) {
        // The start item itself is tried last: with 4 items and start 2 the order is 3, 0, 1, 2,
        // and with start -1 it is 0, 1, 2, 3. An empty list never enters the loop, so there is no
        // division by zero.
        const int i = ((start < 0 ? -1 : start) + k) % n;
        const bool hit = exact ? QString::compare(items[i], text, Qt::CaseInsensitive) == 0
                               : items[i].startsWith(text, Qt::CaseInsensitive);
        if (hit)
            return i;
    }
    return -1;
}

// A combo box that reports its list opening and closing, however the list
// closes (a key, a click on an entry or beside the list, its window losing
// the keyboard).
class ComboWidget : public QComboBox {
public:
    ComboWidget(HWND h, QWidget* parent) : QComboBox(parent), handle(h) {}
    HWND handle;
    bool Dropped() const { return view()->isVisible(); }
    void showPopup() override
    {
        // Sent before the list opens, while CBN_CLOSEUP comes from the event filter when the
        // list's window hides.
        NotifyCommand(handle, CBN_DROPDOWN);
        QComboBox::showPopup();
        // The list's window, made by the first drop, lives as long as the box.
        if (QWidget* list = view()->window(); list != window() && list != listWindow) {
            // The test against window() keeps the filter off the combo's own top-level window,
            // whose hiding would otherwise be reported as a closed list.
            list->installEventFilter(this);
            listWindow = list;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == listWindow && e->type() == QEvent::Hide)
            NotifyCommand(handle, CBN_CLOSEUP);
        // The event is only observed here. QComboBox filters events of its own parts too, so its
        // verdict must still be asked for and returned.
        return QComboBox::eventFilter(watched, e);
    }

private:
    QObject* listWindow = nullptr;
};

// Closes the list; with `take` the highlighted entry becomes the choice, as
// a click on it makes it.
void CloseList(QComboBox& c, bool take)
{
    // Read while the list is still open, because the highlight belongs to the open list and may
    // differ from the combo's current index.
    const int highlighted = c.view()->currentIndex().row();
    c.hidePopup();
    if (take && highlighted >= 0) {
        // setCurrentIndex does not emit activated, so the signals of a real click are emitted by
        // hand; through them Attach sends CBN_SELCHANGE and CBN_SELENDOK, even when the entry was
        // the choice already. The parent hears CBN_CLOSEUP first, since the list was hidden above.
        c.setCurrentIndex(highlighted);
        emit c.activated(highlighted);
        emit c.textActivated(c.itemText(highlighted));
    }
}

QStringList Items(QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

// Holds no state of its own: one const instance serves all combo boxes, and what differs between
// them is in the WindowRecord and the widget.
class ComboWindowClass : public WindowClass {
public:
    QWidget* CreateWidget(WindowRecord& rec, QWidget* parent) const override
    {
        auto* c = new ComboWidget(rec.handle, parent);
        // The low two bits are a number, not two flags: CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST is
        // 3, so the masked value has to be compared as a whole.
        c->setEditable((rec.style & 3) != CBS_DROPDOWNLIST);
        // Otherwise Return in the edit field would add the typed text as a new entry and the
        // program's indexes would no longer match.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMaxVisibleItems(30);
        return c;
    }
    void Attach(WindowRecord& rec) const override
    {
        auto* c = Widget<QComboBox>(rec);
        const HWND h = rec.handle;
        // activated fires for the user's choice only, never for setCurrentIndex.
        QObject::connect(c, &QComboBox::activated, c, [h] {
            NotifyCommand(h, CBN_SELCHANGE);
            NotifyCommand(h, CBN_SELENDOK);
        });
        // A drop-down list has no line edit. textEdited is emitted for typing but not for text set
        // by code, so WM_SETTEXT causes no edit notification.
        if (c->lineEdit())
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [h] {
                NotifyCommand(h, CBN_EDITUPDATE);
                NotifyCommand(h, CBN_EDITCHANGE);
            });
    }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        auto* c = Widget<ComboWidget>(rec);
        const int n = c->count();
        // The signed test turns down -1. The count n was taken before the message acts, so a reply
        // that needs the count afterwards, as for CB_DELETESTRING, asks the widget again.
        auto valid = [&](WPARAM i) { return static_cast<std::intptr_t>(i) >= 0 && static_cast<int>(i) < n; };
        switch (msg) {
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            const QString s = TextArg(lParam);
            int at = msg == CB_ADDSTRING ? ((rec.style & CBS_SORT) ? SortedPosition(Items(c), s) : n)
                                         : static_cast<int>(static_cast<std::intptr_t>(wParam));
            // An index outside the list appends instead of failing: with 3 entries, both -1 and 7
            // become 3. CB_INSERTSTRING ignores CBS_SORT and takes the position as given.
            if (at < 0 || at > n)
                at = n;
            // Remembered because Qt makes the first entry put into an empty combo the current one.
            // An existing choice needs no care, as Qt shifts its index when an entry is inserted
            // before it.
            const int current = c->currentIndex();
            c->insertItem(at, s);
            if (current < 0)
                c->setCurrentIndex(-1); // adding never selects
            if (c->isEditable() && current < 0)
                c->setEditText(QString());
            return at;
        }
        case CB_DELETESTRING:
            if (!valid(wParam))
                return CB_ERR;
            c->removeItem(static_cast<int>(wParam));
            return c->count();
        case CB_RESETCONTENT:
            c->clear();
            return 0;
        case CB_GETCOUNT:
            return n;
        case CB_GETCURSEL:
            return c->currentIndex();
        case CB_SETCURSEL:
            // Passing -1 is the way to clear the choice and is answered with CB_ERR as well, so
            // that reply need not mean a mistake. Either way the parent gets no CBN_SELCHANGE,
            // which is tied to activated.
            if (!valid(wParam)) {
                c->setCurrentIndex(-1);
                return CB_ERR;
            }
            c->setCurrentIndex(static_cast<int>(wParam));
            return static_cast<LRESULT>(wParam);
        case CB_GETLBTEXTLEN:
            // Counted in wchar_t, the unit of the caller's buffer. Where wchar_t has 32 bits,
            // QString::size would count a character outside the basic plane as two.
            return valid(wParam) ? static_cast<LRESULT>(c->itemText(static_cast<int>(wParam)).toStdWString().size())
                                 : CB_ERR;
        case CB_GETLBTEXT:
            // The message carries no buffer size: the caller must have made room for the length
            // from CB_GETLBTEXTLEN plus the terminating null.
            return valid(wParam) ? CopyTextUnbounded(c->itemText(static_cast<int>(wParam)), lParam) : CB_ERR;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            return FindItem(Items(c), wParam, TextArg(lParam), msg == CB_FINDSTRINGEXACT);
        case CB_SELECTSTRING: {
            // Matches by prefix. When nothing matches, the present choice stays and the reply is
            // -1.
            const int i = FindItem(Items(c), wParam, TextArg(lParam), false);
            if (i >= 0)
                c->setCurrentIndex(i);
            return i;
        }
        case CB_SETITEMDATA:
            if (!valid(wParam))
                return CB_ERR;
            // A qlonglong is wide enough for a pointer passed in the LPARAM.
            c->setItemData(static_cast<int>(wParam), QVariant::fromValue<qlonglong>(lParam), kDataRole);
            return 0;
        case CB_GETITEMDATA:
            return valid(wParam) ? static_cast<LRESULT>(c->itemData(static_cast<int>(wParam), kDataRole).toLongLong())
                                 : CB_ERR;
        case CB_SHOWDROPDOWN:
            // Goes through the overridden showPopup, so a list opened by message is reported to
            // the parent just like one the user opens.
            if (wParam)
                c->showPopup();
            else
                c->hidePopup();
            return 1;
        case CB_GETDROPPEDSTATE:
            return c->Dropped() ? 1 : 0;
        case CB_LIMITTEXT:
            // A limit of 0 stands for the largest length instead of an edit field that takes
            // nothing. Without an edit field the message has no effect but still succeeds.
            if (c->lineEdit())
                c->lineEdit()->setMaxLength(wParam == 0 ? 0x7FFFFFFE : static_cast<int>(wParam));
            return 1;
        case WM_SETTEXT:
            if (c->isEditable())
                c->setEditText(TextArg(lParam));
            return 1;
        case WM_GETTEXTLENGTH:
            return c->currentText().toStdWString().size();
        case WM_GETTEXT:
            return CopyText(c->currentText(), wParam, lParam);
        case WM_SETFOCUS:
            NotifyCommand(rec.handle, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            NotifyCommand(rec.handle, CBN_KILLFOCUS);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
            // DroppedListKey may close the list, and its result says whether Qt still gets the
            // key; otherwise the key ends here. The high bit of GetKeyState makes the short
            // negative while Ctrl is held.
            if (c->Dropped()) {
                if (DroppedListKey(*c, msg, wParam, GetKeyState(VK_CONTROL) < 0))
                    PassToQt();
                return 0;
            }
            if (msg == WM_SYSKEYDOWN && wParam == VK_UP) {
                c->showPopup(); // Alt+Up drops the list as Alt+Down does
                return 0;
            }
            return WindowClass::DefProc(rec, msg, wParam, lParam);
        case WM_GETDLGCODE:
            // A drop-down list takes letters too: each selects the next entry
            // it begins. Dropped, it wants every key: Esc and Return are the
            // list's then, not the dialog's.
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->isEditable() ? DLGC_HASSETSEL : 0) |
                   (c->Dropped() ? DLGC_WANTALLKEYS : 0);
        default:
            return WindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CComboBox>(); }
};

QStringList Items(QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

class ListBoxWindowClass : public WindowClass {
public:
    QWidget* CreateWidget(WindowRecord& rec, QWidget* parent) const override
    {
        auto* l = new QListWidget(parent);
        // LBS_EXTENDEDSEL is tested first and wins when both multiple-selection styles are set.
        l->setSelectionMode((rec.style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                            : (rec.style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                            : QAbstractItemView::SingleSelection);
        return l;
    }
    void Attach(WindowRecord& rec) const override
    {
        auto* l = Widget<QListWidget>(rec);
        const HWND h = rec.handle;
        // Selection changes made through the list box messages are the layer's
        // own (quiet); only the user's reach the parent, and only with LBS_NOTIFY.
        QObject::connect(l, &QListWidget::itemSelectionChanged, l, [h] {
            // The lambda keeps the handle and looks the record up at each signal, so a signal that
            // comes after the record is gone finds null and sends nothing.
            WindowRecord* r = Lookup(h);
            if (r && !r->quiet && (r->style & LBS_NOTIFY))
                NotifyCommand(h, LBN_SELCHANGE);
        });
        QObject::connect(l, &QListWidget::itemDoubleClicked, l, [h] {
            WindowRecord* r = Lookup(h);
            if (r && (r->style & LBS_NOTIFY))
                NotifyCommand(h, LBN_DBLCLK);
        });
    }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        auto* l = Widget<QListWidget>(rec);
        const int n = l->count();
        auto valid = [&](WPARAM i) { return static_cast<std::intptr_t>(i) >= 0 && static_cast<int>(i) < n; };
        switch (msg) {
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            // Lives to the end of the case, so a selection change that Qt makes along with the
            // insertion is not reported as the user's.
            QuietScope q(rec);
            const QString s = TextArg(lParam);
            int at = msg == LB_ADDSTRING ? ((rec.style & LBS_SORT) ? SortedPosition(Items(l), s) : n)
                                         : static_cast<int>(static_cast<std::intptr_t>(wParam));
            if (at < 0 || at > n)
                at = n;
            l->insertItem(at, s);
            return at;
        }
        case LB_DELETESTRING: {
            if (!valid(wParam))
                return LB_ERR;
            QuietScope q(rec);
            // takeItem gives up ownership of the item, so it has to be deleted here.
            delete l->takeItem(static_cast<int>(wParam));
            return l->count();
        }
        case LB_RESETCONTENT: {
            QuietScope q(rec);
            l->clear();
            return 0;
        }
        case LB_GETCOUNT:
            return n;
        case LB_GETCURSEL: {
            const auto sel = l->selectedItems();
            // With nothing selected, a single-selection box answers LB_ERR, while the
            // multiple-selection kinds answer the row that has the keyboard position, itself -1
            // when there is none.
            return sel.isEmpty() ? (l->selectionMode() == QAbstractItemView::SingleSelection ? LB_ERR : l->currentRow())
                                 : l->row(sel.front());
        }
        case LB_SETCURSEL: {
            QuietScope q(rec);
            // Any invalid index clears the selection; the reply tells -1, a deliberate clearing
            // answered with 0, from a wrong index. This differs from CB_SETCURSEL, which answers
            // CB_ERR to both.
            if (!valid(wParam)) {
                l->clearSelection();
                return static_cast<std::intptr_t>(wParam) == -1 ? 0 : LB_ERR;
            }
            l->setCurrentRow(static_cast<int>(wParam));
            return static_cast<LRESULT>(wParam);
        }
        case LB_SETSEL: {
            QuietScope q(rec);
            // The index is in lParam and the new state in wParam, the reverse of what the
            // neighbouring messages suggest. With 3 items, 1 changes the middle one, -1 changes
            // all three, and 5 matches none and still returns 0.
            const auto i = static_cast<std::intptr_t>(lParam);
            for (int k = 0; k < n; ++k)
                if (i == -1 || k == i)
                    l->item(k)->setSelected(wParam != 0);
            return 0;
        }
        case LB_GETSEL:
            return valid(wParam) ? (l->item(static_cast<int>(wParam))->isSelected() ? 1 : 0) : LB_ERR;
        case LB_GETSELCOUNT:
            return l->selectedItems().size();
        case LB_GETTEXTLEN:
            return valid(wParam) ? static_cast<LRESULT>(l->item(static_cast<int>(wParam))->text().toStdWString().size())
                                 : LB_ERR;
        case LB_GETTEXT:
            return valid(wParam) ? CopyTextUnbounded(l->item(static_cast<int>(wParam))->text(), lParam) : LB_ERR;
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            return FindItem(Items(l), wParam, TextArg(lParam), msg == LB_FINDSTRINGEXACT);
        case LB_SETITEMDATA:
            if (!valid(wParam))
                return LB_ERR;
            l->item(static_cast<int>(wParam))->setData(kDataRole, QVariant::fromValue<qlonglong>(lParam));
            return 0;
        case LB_GETITEMDATA:
            return valid(wParam) ? static_cast<LRESULT>(l->item(static_cast<int>(wParam))->data(kDataRole).toLongLong())
                                 : LB_ERR;
        case LB_GETTOPINDEX: {
            // Asks which item lies just inside the top left corner of the view; an empty list has
            // none there and answers 0.
            const QModelIndex top = l->indexAt(QPoint(1, 1));
            return top.isValid() ? top.row() : 0;
        }
        case LB_SETTOPINDEX:
            if (!valid(wParam))
                return LB_ERR;
            // The view cannot scroll past its end: of 10 rows with room for 4, asking for row 9
            // leaves row 6 on top, and LB_GETTOPINDEX then says 6.
            l->scrollToItem(l->item(static_cast<int>(wParam)), QAbstractItemView::PositionAtTop);
            return 0;
        case WM_SETFOCUS:
            if (rec.style & LBS_NOTIFY)
                NotifyCommand(rec.handle, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            if (rec.style & LBS_NOTIFY)
                NotifyCommand(rec.handle, LBN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        default:
            return WindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CListBox>(); }
};

} // namespace

QComboBox* ComboOfDroppedList(const QWidget* widget)
{
    const QWidget* list = widget ? widget->window() : nullptr;
    auto* combo = list && list->windowType() == Qt::Popup ? qobject_cast<QComboBox*>(list->parentWidget()) : nullptr;
    // A popup whose parent is a combo need not be its list; a context menu can be one as well. So
    // the combo's view must be visible and sit in this very window.
    return combo && combo->view()->isVisible() && combo->view()->window() == list ? combo : nullptr;
}

WindowRecord* DroppedListOf(const QWidget* widget)
{
    WindowRecord* r = RecordOfWidgetExactly(ComboOfDroppedList(widget));
    // Classes are compared by address, which works because ComboBoxClass returns the same static
    // object at every call. A plain QComboBox that is not a window of this class gives null.
    return r && r->cls == &ComboBoxClass() ? r : nullptr;
}

bool IsDroppedList(HWND h)
{
    WindowRecord* r = Lookup(h);
    // The class test has to come before the cast, since Dropped exists only on the ComboWidget
    // that this class creates.
    return r && r->cls == &ComboBoxClass() && r->widget && Widget<ComboWidget>(*r)->Dropped();
}

// While its list is dropped a combo box takes every key: Esc closes the list
// as it was; Return, F4 and Alt+Up/Down close it taking the highlighted
// entry; Tab takes it too and goes on (the dialog moves the keyboard on);
// the list moves its highlight with the other keys and with typed
// characters. Nothing else: no Alt key, no Space, no key release, no
// Ctrl+Tab (a tab switched under the list would leave it open over another
// page, or close it unseen).
bool DroppedListKey(QComboBox& c, UINT msg, WPARAM key, bool ctrl)
{
    // True means the key should go on to Qt; false means it ends here, whether or not it closed
    // the list.
    switch (msg) {
    case WM_KEYDOWN:
        if (key == VK_ESCAPE) {
            CloseList(c, false);
            return false;
        }
        if (key == VK_RETURN || key == VK_F4) {
            CloseList(c, true);
            return false;
        }
        if (key == VK_TAB) {
            if (ctrl)
                return false;
            // Falls through to the return of true on purpose: the entry is taken and the Tab still
            // travels on.
            CloseList(c, true);
        }
        return true;
    case WM_SYSKEYDOWN:
        if (key == VK_UP || key == VK_DOWN)
            CloseList(c, true);
        return false;
    case WM_CHAR:
        // Control characters and the space stay out: Tab is 9, Return 13, Esc 27 and space 32,
        // whereas "a" with 97 goes to the list's search by typing.
        return key > L' ';
    default:
        return false;
    }
}

const WindowClass& ComboBoxClass()
{
    static const ComboWindowClass cls;
    return cls;
}

const WindowClass& ListBoxClass()
{
    static const ListBoxWindowClass cls;
    return cls;
}

} // namespace platform::ui

using namespace platform::ui;

bool CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateOfClass(ComboBoxClass(), parent, rect, id, {}, style | WS_CHILD);
}

namespace {

// An item's text through its length message and its text message.
std::wstring ItemText(CWnd& w, UINT lengthMsg, UINT textMsg, int i)
{
    const LRESULT n = w.SendMessage(lengthMsg, static_cast<WPARAM>(i));
    // An invalid index is answered with -1 and gives an empty string, which the caller cannot tell
    // from an item without text.
    if (n < 0)
        return {};
    // One more than the length, for the null the text message writes; the resize below drops it.
    // For "abc" the reply is 3, the buffer holds 4 and the result 3.
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    w.SendMessage(textMsg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<std::size_t>(n));
    return s;
}

} // namespace

std::wstring CComboBox::GetLBText(int i) { return ItemText(*this, CB_GETLBTEXTLEN, CB_GETLBTEXT, i); }

bool CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateOfClass(ListBoxClass(), parent, rect, id, {}, style | WS_CHILD);
}

std::wstring CListBox::GetText(int i) { return ItemText(*this, LB_GETTEXTLEN, LB_GETTEXT, i); }
