/*
 * Builds static, button and edit controls from Qt widgets and makes them answer window messages as
 * the Windows controls do. CreateWidget picks and sets up a widget from the style bits, Attach
 * turns Qt signals into notifications, and DefProc translates messages into widget calls and hands
 * the rest to the base class. The class objects hold no data of their own: what differs between
 * controls lives in the WindowRecord, the widget and, for edits, an EditState. Statics and buttons
 * keep their raw text in the widget's window title, apart from what is displayed. FindControlClass
 * leads from a template's class name to the shared class object, and the Create methods at the end
 * use the same objects.
 */
#include "platform/ui/ControlClass.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QTextCursor>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace platform::ui {

LRESULT CopyText(const QString& text, WPARAM capacity, LPARAM buffer)
{
    // Capacity 0 must leave here, because capacity - 1 below would wrap to a huge count.
    if (capacity == 0 || !buffer)
        return 0;
    const std::wstring t = text.toStdWString();
    // One place is kept for the terminator: "Hello" with a capacity of 4 is copied as "Hel" and 3
    // is returned.
    const std::size_t n = std::min<std::size_t>(t.size(), capacity - 1);
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    std::copy_n(t.data(), n, out);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT CopyTextUnbounded(const QString& text, LPARAM buffer)
{
    // -1 tells a missing buffer from an empty text, which returns 0.
    if (!buffer)
        return -1;
    const std::wstring t = text.toStdWString();
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    std::copy(t.begin(), t.end(), out);
    out[t.size()] = 0;
    return static_cast<LRESULT>(t.size());
}

QString WithoutMnemonics(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the mark and copies whatever follows it, so "Save && &Exit" becomes "Save & Exit".
        // A lone '&' at the very end has nothing to mark and stays.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

std::vector<HWND> GroupOf(HWND control)
{
    const WindowRecord* self = Lookup(control);
    const WindowRecord* parent = self ? Lookup(self->parent) : nullptr;
    // An unknown handle or a control without a parent has no group, not even one of its own.
    if (!parent)
        return {};
    const std::vector<HWND>& all = parent->children;
    auto first = std::find(all.begin(), all.end(), control);
    if (first == all.end())
        return {};
    // Stops at once when the control carries WS_GROUP itself. With children A (WS_GROUP), B, C
    // (WS_GROUP) and D, the group of B is A and B.
    while (first != all.begin() && !(Lookup(*first)->style & WS_GROUP))
        --first;
    // The search starts after the first member, whose own WS_GROUP would otherwise end the group
    // before it began.
    auto last = std::next(first);
    while (last != all.end() && !(Lookup(*last)->style & WS_GROUP))
        ++last;
    return std::vector<HWND>(first, last);
}

void DrawFocusFrame(QPainter& painter, const QWidget* control, const QRect& rect)
{
    QStyleOptionFocusRect frame;
    frame.initFrom(control);
    // Set by hand so that the style draws the focused look whatever state initFrom took from the
    // widget.
    frame.state |= QStyle::State_HasFocus;
    frame.rect = rect;
    frame.backgroundColor = control->palette().color(control->backgroundRole());
    // The frame only: a style that fills it would tint what the control shows
    // inside (the colours a list's owner chose for its rows).
    const QRegion band = QRegion(rect) - QRegion(rect.adjusted(2, 2, -2, -2));
    // Save and restore keep the narrowed clip from affecting what the caller paints next.
    painter.save();
    // The band is a ring 2 pixels wide. A clip already set by the caller is narrowed, not
    // replaced, so the frame cannot spill out of the area being painted.
    painter.setClipRegion(band, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    control->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, control);
    painter.restore();
}

namespace {

// Text messages answered from the raw text kept as the widget's title
// (mnemonic marks included, as the dialog manager needs them).
LRESULT TitleText(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Counted after the conversion to wchar_t, the unit CopyText copies in, so a buffer of this
    // length plus one holds the whole text.
    if (msg == WM_GETTEXTLENGTH)
        return rec.widget->windowTitle().toStdWString().size();
    return CopyText(rec.widget->windowTitle(), wParam, lParam);
}

// ---------------------------------------------------------------- static

// Mouse and dialog-manager messages of statics, painted by Qt or by their parent.
LRESULT StaticInput(WindowRecord& rec, UINT msg)
{
    const bool notify = (rec.style & SS_NOTIFY) != 0;
    switch (msg) {
    case WM_NCHITTEST:
        // Without SS_NOTIFY a static lets the mouse through to its parent.
        return notify ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (notify)
            NotifyCommand(rec.handle, msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
        return 0;
    // WM_GETDLGCODE is what remains of the messages both static classes pass here.
    default:
        return DLGC_STATIC;
    }
}

class StaticWindowClass : public WindowClass {
public:
    QWidget* CreateWidget(WindowRecord& rec, QWidget* parent) const override
    {
        auto* label = new QLabel(parent);
        // Without this QLabel may take text that looks like markup for rich text.
        label->setTextFormat(Qt::PlainText);
        const DWORD align = rec.style & SS_TYPEMASK;
        Qt::Alignment a = align == SS_CENTER ? Qt::AlignHCenter : align == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        a |= (rec.style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
        label->setAlignment(a);
        // Only the three plain text types wrap. This is a first setting, and WM_SIZE decides again
        // once the height is known.
        label->setWordWrap(align == SS_LEFT || align == SS_CENTER || align == SS_RIGHT);
        if (rec.style & SS_SUNKEN)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return label;
    }
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CStatic>(); }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        switch (msg) {
        case WM_SETTEXT:
            rec.widget->setWindowTitle(TextArg(lParam));
            // The label gets the text without marks, while the title above keeps them for
            // WM_GETTEXT.
            Widget<QLabel>(rec)->setText(WithoutMnemonics(TextArg(lParam)));
            return 1;
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return TitleText(rec, msg, wParam, lParam);
        case WM_NCHITTEST:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_GETDLGCODE:
            return StaticInput(rec, msg);
        case WM_SIZE: {
            // A box one line high keeps its text on that line: a label wider
            // than its box (Japanese texts in boxes laid out for another font)
            // loses its end, not whole words to an invisible second line.
            auto* label = Widget<QLabel>(rec);
            const DWORD align = rec.style & SS_TYPEMASK;
            const bool text = align == SS_LEFT || align == SS_CENTER || align == SS_RIGHT;
            // The high word of lParam is the new height. With a font 16 pixels high, wrapping
            // starts at a box height of 32.
            label->setWordWrap(text && HIWORD(lParam) >= 2 * label->fontMetrics().height());
            return 0;
        }
        default:
            return WindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }
};

// A static its parent draws (SS_OWNERDRAW): each paint asks with WM_DRAWITEM.
class OwnerDrawStaticClass : public PaintedWindowClass {
public:
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CStatic>(); }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        switch (msg) {
        case WM_PAINT: {
            const HWND h = rec.handle, parent = rec.parent;
            CPaintDC dc(CWnd::FromHandle(h));
            DRAWITEMSTRUCT dis;
            dis.CtlType = ODT_STATIC;
            dis.CtlID = rec.id;
            dis.hwndItem = h;
            // The device context and the structure are locals of this case, so the parent has to
            // finish drawing before it returns from WM_DRAWITEM and must keep neither pointer.
            dis.hDC = &dc;
            dis.rcItem = RECT{0, 0, rec.backing.width(), rec.backing.height()};
            Send(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            return 0;
        }
        case WM_SETTEXT:
            rec.widget->setWindowTitle(TextArg(lParam));
            return 1;
        case WM_NCHITTEST:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_GETDLGCODE:
            return StaticInput(rec, msg);
        default:
            return PaintedWindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }
};

// ---------------------------------------------------------------- buttons

DWORD ButtonType(const WindowRecord& rec) { return rec.style & BS_TYPEMASK; }

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
// The check box types form a range of values with BS_RADIOBUTTON in the middle, hence the
// exception. BS_AUTORADIOBUTTON lies above the range.
bool IsCheck(DWORD type) { return type >= BS_CHECKBOX && type <= BS_AUTO3STATE && type != BS_RADIOBUTTON; }

// Auto radio buttons uncheck the others of their group.
void UncheckGroupOthers(WindowRecord& rec)
{
    for (HWND h : GroupOf(rec.handle)) {
        WindowRecord* r = Lookup(h);
        // A group may hold labels, edits or other buttons, so the class is tested before the cast.
        // setChecked does not emit clicked, so the buttons unchecked here send no BN_CLICKED.
        if (r && r != &rec && r->cls == &ButtonClass() && ButtonType(*r) == BS_AUTORADIOBUTTON)
            Widget<QAbstractButton>(*r)->setChecked(false);
    }
}

bool IsPushButton(const WindowRecord& rec)
{
    // The class is tested first because the same style bits mean something else in other control
    // classes.
    return rec.cls == &ButtonClass() && (ButtonType(rec) == BS_PUSHBUTTON || ButtonType(rec) == BS_DEFPUSHBUTTON);
}

// Goes down through all descendants, so buttons on nested pages are found too. Each button is
// listed before its own children, in creation order.
void CollectPushButtons(const WindowRecord& rec, std::vector<HWND>& out)
{
    for (HWND c : rec.children)
        if (const WindowRecord* r = Lookup(c)) {
            if (IsPushButton(*r))
                out.push_back(c);
            CollectPushButtons(*r, out);
        }
}

// The default-button look follows the keyboard, as the dialog manager draws
// it: a push button with the focus is the default one (Return presses it);
// with the focus on any other control of the dialog, its default button
// (pages and other nested dialogs included) is drawn so again.
void ShowDefaultButtonFor(QWidget* focused)
{
    WindowRecord* f = focused ? RecordOf(focused) : nullptr;
    WindowRecord* dialog = f ? Lookup(TopLevelOf(f->handle)) : nullptr;
    // Nothing changes when the focus leaves the application (focused is null), when the top-level
    // window is no dialog, or while the dialog is being destroyed.
    if (!dialog || !dialog->dialog || dialog->destroying)
        return;
    std::vector<HWND> buttons;
    CollectPushButtons(*dialog, buttons);
    HWND chosen = nullptr;
    if (IsPushButton(*f)) {
        // DM_GETDEFID answers with DC_HASDEFID in the high word and the button's id in the low
        // word. If there is no default, or no push button has that id, chosen stays null and every
        // button gets the plain look.
        chosen = f->handle;
    } else if (const LRESULT def = Send(dialog->handle, DM_GETDEFID); HIWORD(def) == DC_HASDEFID) {
        const auto isDefault = [def](HWND b) { return Lookup(b) && Lookup(b)->id == static_cast<UINT>(LOWORD(def)); };
        const auto it = std::find_if(buttons.begin(), buttons.end(), isDefault);
        chosen = it == buttons.end() ? nullptr : *it;
    }
    for (HWND b : buttons) {
        const WindowRecord* r = Lookup(b);
        // BM_SETSTYLE stores the look in the style's type bits, so the style tells which buttons
        // are already right. Only those that differ get a message, usually the old default and the
        // new one.
        if (r && (ButtonType(*r) == BS_DEFPUSHBUTTON) != (b == chosen))
            Send(b, BM_SETSTYLE, b == chosen ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void FollowFocusWithDefaultButton()
{
    // Connects once per application object. The QPointer turns null when that object is destroyed,
    // so a later application is connected anew.
    static QPointer<QObject> following; // the application whose focus changes are followed
    if (following == QApplication::instance())
        return;
    following = QApplication::instance();
    QObject::connect(qApp, &QApplication::focusChanged, qApp,
                     [](QWidget*, QWidget* now) { ShowDefaultButtonFor(now); });
}

// A push button with the keyboard shows a focus frame inside it: a style
// may draw the focused and the default button alike, and the default look
// stays on a button without the keyboard.
class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Any push button of a dialog may become the default one: the styles
    // keep room around each for the default look (Qt's own switching of the
    // default button stays off).
    void initStyleOption(QStyleOptionButton* option) const override
    {
        QPushButton::initStyleOption(option);
        option->features |= QStyleOptionButton::AutoDefaultButton;
    }
    void paintEvent(QPaintEvent* e) override
    {
        // The button is painted first so that the frame lies on top of it.
        QPushButton::paintEvent(e);
        if (!hasFocus())
            return;
        QStyleOptionButton option;
        initStyleOption(&option);
        QPainter p(this);
        DrawFocusFrame(p, this, style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this));
    }
};

class ButtonWindowClass : public WindowClass {
public:
    QWidget* CreateWidget(WindowRecord& rec, QWidget* parent) const override
    {
        const DWORD type = ButtonType(rec);
        // A group box is not a QAbstractButton, which is why Attach and DefProc test their cast
        // for null.
        if (type == BS_GROUPBOX)
            return new QGroupBox(parent);
        if (IsRadio(type)) {
            auto* b = new QRadioButton(parent);
            b->setAutoExclusive(false); // groups follow WS_GROUP, not the parent widget
            return b;
        }
        if (IsCheck(type)) {
            auto* b = new QCheckBox(parent);
            b->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
            return b;
        }
        // Needed only once a push button exists, since the default look concerns no other type.
        FollowFocusWithDefaultButton();
        auto* b = new PushButton(parent);
        b->setAutoDefault(false);
        b->setDefault(type == BS_DEFPUSHBUTTON);
        return b;
    }
    void Attach(WindowRecord& rec) const override
    {
        auto* b = qobject_cast<QAbstractButton*>(rec.widget);
        if (!b)
            return;
        // The handlers keep the handle, not the record, and look it up on each click. A control
        // whose record is gone is then skipped.
        const HWND h = rec.handle;
        // Checked state as it was before the click, for the buttons Windows does not toggle itself.
        QObject::connect(b, &QAbstractButton::pressed, b, [b] { b->setProperty("korvexBefore", b->isChecked()); });
        QObject::connect(b, &QAbstractButton::clicked, b, [h, b] {
            WindowRecord* r = Lookup(h);
            if (!r)
                return;
            const DWORD type = ButtonType(*r);
            // Qt has already changed the state when clicked arrives. These types leave the change
            // to their owner, so the state from before the press is put back. Check boxes use
            // korvexState, since a bool could not tell the third state.
            if (type == BS_CHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE) {
                if (auto* c = qobject_cast<QCheckBox*>(b))
                    c->setCheckState(static_cast<Qt::CheckState>(c->property("korvexState").toInt()));
                else
                    b->setChecked(b->property("korvexBefore").toBool());
            } else if (type == BS_AUTORADIOBUTTON) {
                // With auto-exclusion off, Qt unchecks a checked radio button that is clicked
                // again. Setting it here keeps the choice.
                b->setChecked(true);
                UncheckGroupOthers(*r);
            }
            // Sent last, so the handler of the notification reads the final state of the button
            // and its group.
            NotifyCommand(h, BN_CLICKED);
        });
        if (auto* c = qobject_cast<QCheckBox*>(b))
            QObject::connect(c, &QAbstractButton::pressed, c,
                             [c] { c->setProperty("korvexState", int(c->checkState())); });
    }
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CButton>(); }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        const DWORD type = ButtonType(rec);
        auto* b = qobject_cast<QAbstractButton*>(rec.widget);
        switch (msg) {
        case WM_SETTEXT:
            // The raw text goes to the title first for WM_GETTEXT. Qt's buttons read '&' as a
            // mnemonic mark themselves, while a group box is given the text with the marks taken
            // out.
            rec.widget->setWindowTitle(TextArg(lParam));
            if (b)
                b->setText(TextArg(lParam));
            else
                Widget<QGroupBox>(rec)->setTitle(WithoutMnemonics(TextArg(lParam)));
            return 1;
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return TitleText(rec, msg, wParam, lParam);
        case BM_GETCHECK:
            if (auto* c = qobject_cast<QCheckBox*>(rec.widget))
                return c->checkState() == Qt::Checked            ? BST_CHECKED
                       : c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                                 : BST_UNCHECKED;
            return b && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK:
            // BST_INDETERMINATE on a box with two states unchecks it. Push buttons are not
            // checkable and fall through without effect.
            if (auto* c = qobject_cast<QCheckBox*>(rec.widget))
                c->setCheckState(wParam == BST_CHECKED                            ? Qt::Checked
                                 : wParam == BST_INDETERMINATE && c->isTristate() ? Qt::PartiallyChecked
                                                                                  : Qt::Unchecked);
            else if (b && b->isCheckable())
                b->setChecked(wParam == BST_CHECKED);
            else if (b && IsRadio(type)) {
                // Qt ignores setChecked on a button that is not checkable, so the flag has to be
                // set first.
                b->setCheckable(true);
                b->setChecked(wParam == BST_CHECKED);
            }
            return 0;
        case BM_CLICK:
            if (b && b->isEnabled()) {
                // The state must be recorded before click() changes it, as the clicked handler
                // puts it back for the types that do not toggle themselves. A disabled button
                // ignores the message.
                b->setProperty("korvexBefore", b->isChecked());
                if (auto* c = qobject_cast<QCheckBox*>(b))
                    c->setProperty("korvexState", int(c->checkState()));
                b->click();
            }
            return 0;
        case BM_SETSTYLE:
            // Replaces the type bits and keeps the rest, such as WS_GROUP, which GroupOf relies
            // on. The widget stays the one CreateWidget made.
            rec.style = (rec.style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
            if (auto* p = qobject_cast<QPushButton*>(rec.widget))
                p->setDefault(ButtonType(rec) == BS_DEFPUSHBUTTON);
            return 0;
        case WM_NCHITTEST:
            // A group box lies around other controls, so it lets the mouse through.
            return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
        case WM_GETDLGCODE:
            if (type == BS_GROUPBOX)
                return DLGC_STATIC;
            if (IsRadio(type))
                return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (IsCheck(type))
                return DLGC_BUTTON;
            // Read from the current style, so the answer follows the default look as
            // ShowDefaultButtonFor moves it.
            return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        default:
            return WindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }
};

// ---------------------------------------------------------------- edit

struct EditState : ControlState {
    // What EM_GETLIMITTEXT reports. The start value must match the maximum length MakeEdit gives a
    // line edit.
    int limit = 30000;
};

// An edit without the keyboard keeps its selection but does not show it, so
// that one control only looks focused; ES_NOHIDESEL shows it. Qt draws the
// selection of an edit without the focus in the inactive colours: those are
// made the colours of unselected text.
void HideSelectionWithoutFocus(QWidget* edit)
{
    QPalette p = edit->palette();
    // Only the inactive colours change, so the selection shows again as soon as the edit has the
    // keyboard.
    p.setBrush(QPalette::Inactive, QPalette::Highlight, p.brush(QPalette::Inactive, QPalette::Base));
    p.setBrush(QPalette::Inactive, QPalette::HighlightedText, p.brush(QPalette::Inactive, QPalette::Text));
    edit->setPalette(p);
}

class EditWindowClass : public WindowClass {
public:
    QWidget* CreateWidget(WindowRecord& rec, QWidget* parent) const override
    {
        // DefProc casts rec.state to EditState without a test, so every edit must get one here.
        rec.state = std::make_unique<EditState>();
        QWidget* edit = MakeEdit(rec, parent);
        if (!(rec.style & ES_NOHIDESEL))
            HideSelectionWithoutFocus(edit);
        return edit;
    }
    static QWidget* MakeEdit(const WindowRecord& rec, QWidget* parent)
    {
        if (rec.style & ES_MULTILINE) {
            auto* e = new QPlainTextEdit(parent);
            e->setReadOnly(rec.style & ES_READONLY);
            // Either style means that long lines scroll sideways, so wrapping goes off.
            e->setLineWrapMode((rec.style & WS_HSCROLL) || (rec.style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                                                        : QPlainTextEdit::WidgetWidth);
            return e;
        }
        auto* e = new QLineEdit(parent);
        e->setFrame((rec.style & WS_BORDER) != 0);
        e->setReadOnly(rec.style & ES_READONLY);
        e->setMaxLength(30000);
        // The low two bits hold the alignment. Left is 0 and so has no bit to test for.
        const DWORD align = rec.style & 3;
        e->setAlignment((align == ES_CENTER  ? Qt::AlignHCenter
                         : align == ES_RIGHT ? Qt::AlignRight
                                             : Qt::AlignLeft) |
                        Qt::AlignVCenter);
        if (rec.style & ES_PASSWORD)
            e->setEchoMode(QLineEdit::Password);
        // Accepts digits or nothing at all, so the field can still be emptied. The edit is the
        // validator's parent and deletes it.
        if (rec.style & ES_NUMBER)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        return e;
    }
    void Attach(WindowRecord& rec) const override
    {
        const HWND h = rec.handle;
        // EN_CHANGE follows every change of the text, WM_SETTEXT included, as Windows sends it.
        auto changed = [h] {
            // EN_UPDATE comes before EN_CHANGE, the order Windows uses.
            NotifyCommand(h, EN_UPDATE);
            NotifyCommand(h, EN_CHANGE);
        };
        if (auto* e = qobject_cast<QLineEdit*>(rec.widget)) {
            QObject::connect(e, &QLineEdit::textChanged, e, changed);
            QObject::connect(e, &QLineEdit::inputRejected, e, [h, e] {
                // inputRejected also fires when the validator refuses a character. Only a full
                // edit reports EN_MAXTEXT.
                if (e->text().size() >= e->maxLength())
                    NotifyCommand(h, EN_MAXTEXT);
            });
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(rec.widget)) {
            QObject::connect(m, &QPlainTextEdit::textChanged, m, changed);
        }
    }
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CEdit>(); }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        auto* line = qobject_cast<QLineEdit*>(rec.widget);
        auto* multi = qobject_cast<QPlainTextEdit*>(rec.widget);
        // Exactly one of line and multi is set, as MakeEdit creates one kind or the other. The
        // cases below rely on it and test just one of them.
        auto text = [&] { return line ? line->text() : multi->toPlainText(); };
        switch (msg) {
        case WM_SETTEXT:
            // Text set by code is not a change by the user: the modified flag goes.
            if (line)
                line->setText(TextArg(lParam));
            else
                multi->setPlainText(TextArg(lParam));
            // QLineEdit::setText clears its own modified flag, so only the document needs it done
            // here.
            if (multi)
                multi->document()->setModified(false);
            return 1;
        case WM_GETTEXTLENGTH:
            return text().toStdWString().size();
        case WM_GETTEXT:
            return CopyText(text(), wParam, lParam);
        case EM_SETSEL: {
            const int len = static_cast<int>(text().size());
            // Casting through a signed type of pointer width turns a wParam of -1 back into -1.
            int start = static_cast<int>(static_cast<std::intptr_t>(wParam));
            int end = static_cast<int>(lParam);
            // A negative start drops the selection and leaves the cursor where it is.
            if (start < 0) {
                start = end = line ? line->cursorPosition() : multi->textCursor().position();
            }
            // With 10 characters, (0, -1) selects everything and (3, 99) selects from 3 to 10.
            if (end < 0 || end > len)
                end = len;
            start = std::min(start, len);
            if (line) {
                // QLineEdit takes a start and a length, not two positions.
                line->setSelection(start, end - start);
            } else {
                QTextCursor c = multi->textCursor();
                // The first call sets anchor and cursor, the second moves the cursor alone, which
                // leaves the span between them selected.
                c.setPosition(start);
                c.setPosition(end, QTextCursor::KeepAnchor);
                multi->setTextCursor(c);
            }
            return 0;
        }
        case EM_GETSEL: {
            int start, end;
            if (line) {
                // QLineEdit reports -1 as the start when nothing is selected, so the cursor
                // position serves as both ends.
                start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
                end = line->hasSelectedText() ? line->selectionEnd() : start;
            } else {
                start = multi->textCursor().selectionStart();
                end = multi->textCursor().selectionEnd();
            }
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
            // The return value has 16 bits for each end. Positions above 65535 come back whole
            // only through the two pointers.
            return MAKELPARAM(start, end);
        }
        case EM_REPLACESEL:
            // Both calls replace the selection, or insert at the cursor when there is none.
            if (line)
                line->insert(TextArg(lParam));
            else
                multi->insertPlainText(TextArg(lParam));
            return 0;
        case EM_LIMITTEXT: {
            auto& st = static_cast<EditState&>(*rec.state);
            // 0 asks for the largest limit, and greater values are cut to it so that the result
            // fits an int.
            st.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
            if (line)
                line->setMaxLength(st.limit);
            return 0;
        }
        case EM_GETLIMITTEXT:
            return static_cast<EditState&>(*rec.state).limit;
        case EM_GETMODIFY:
            return line ? line->isModified() : multi->document()->isModified();
        case EM_SETMODIFY:
            if (line)
                line->setModified(wParam != 0);
            else
                multi->document()->setModified(wParam != 0);
            return 0;
        case EM_SETREADONLY:
            if (line)
                line->setReadOnly(wParam != 0);
            else
                multi->setReadOnly(wParam != 0);
            // The style bit is kept in step with the widget, so code that reads the style sees the
            // present state.
            rec.style = wParam ? (rec.style | ES_READONLY) : (rec.style & ~ES_READONLY);
            return 1;
        case WM_KEYDOWN:
        case WM_KEYUP:
            // An edit may be the buddy of an up-down, which gets first say on its arrow keys. Keys
            // it does not take go on as usual.
            if (UpDownBuddyKey(rec.handle, msg, wParam))
                return 0;
            return WindowClass::DefProc(rec, msg, wParam, lParam);
        case WM_SETFOCUS:
            NotifyCommand(rec.handle, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            NotifyCommand(rec.handle, EN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            // lParam may carry the message being asked about, or null for a general question.
            // Return is claimed only by a multi-line edit with ES_WANTRETURN. For other edits it
            // is left to the dialog.
            const auto* m = reinterpret_cast<const MSG*>(lParam);
            if (multi && (rec.style & ES_WANTRETURN) && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN)
                code |= DLGC_WANTMESSAGE;
            return code;
        }
        default:
            return WindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }
};

const WindowClass& OwnerDrawStaticClass_()
{
    static const OwnerDrawStaticClass cls;
    return cls;
}

} // namespace

const WindowClass& StaticClass()
{
    // One object serves all controls of the class, and its address is the class's identity:
    // ClassForStyle and the button helpers compare pointers.
    static const StaticWindowClass cls;
    return cls;
}

const WindowClass& ButtonClass()
{
    static const ButtonWindowClass cls;
    return cls;
}

const WindowClass& EditClass()
{
    static const EditWindowClass cls;
    return cls;
}

// The name must match exactly, upper and lower case included. An unknown name gives null, which
// the caller has to handle.
const WindowClass* FindControlClass(const std::string& name)
{
    static const ControlClassEntry kClasses[] = {
        {"Static", &StaticClass()},
        {"Button", &ButtonClass()},
        {"Edit", &EditClass()},
        {"ComboBox", &ComboBoxClass()},
        {"ListBox", &ListBoxClass()},
        {"msctls_trackbar32", &SliderClass()},
        {"msctls_progress32", &ProgressClass()},
        {"msctls_updown32", &UpDownClass()},
        {"SysTabControl32", &TabClass()},
        {"msctls_statusbar32", &StatusBarClass()},
        {"SizeGrip", &SizeGripClass()},
        {"ToolbarWindow32", &ToolBarClass()},
        {"SysListView32", &ListViewClass()},
        {"SysTreeView32", &TreeViewClass()},
        {"OwnerDrawStatic", &OwnerDrawStaticClass_()},
        {"Custom", &PaintedClass()},
    };
    for (const auto& c : kClasses)
        if (name == c.name)
            return c.cls;
    return nullptr;
}

// A static with SS_OWNERDRAW is drawn by its parent.
const WindowClass& ClassForStyle(const WindowClass& cls, DWORD style)
{
    // Compares the whole type field, since the types are numbers and not single bits. Other
    // classes pass through, as these bits mean something else there.
    if (&cls == &StaticClass() && (style & SS_TYPEMASK) == SS_OWNERDRAW)
        return OwnerDrawStaticClass_();
    return cls;
}

} // namespace platform::ui

using namespace platform::ui;

bool CStatic::Create(const std::wstring& text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // WS_CHILD is added whatever the caller passes. The style may also switch the class, so an
    // SS_OWNERDRAW static gets the painted one.
    return CreateOfClass(ClassForStyle(StaticClass(), style), parent, rect, id, text, style | WS_CHILD);
}

bool CButton::Create(const std::wstring& text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateOfClass(ButtonClass(), parent, rect, id, text, style | WS_CHILD);
}

bool CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateOfClass(EditClass(), parent, rect, id, {}, style | WS_CHILD);
}

void CEdit::GetSel(int& start, int& end)
{
    DWORD s = 0, e = 0;
    // Uses the pointers, not the packed return value, so positions above 65535 arrive whole.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}
