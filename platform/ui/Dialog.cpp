/*
 * Turns dialog templates into windows with child controls, runs them modally or modelessly, and
 * moves values between controls and variables. CreateFromTemplate makes a hidden window, places
 * it, adds the controls and only then sends WM_INITDIALOG, whose default handler fills the
 * controls through UpdateData(false). DoModal spins a nested event loop that EndDialog stops by
 * way of the shared members loop, ended and result; a dialog made with Create has no such loop and
 * is merely hidden. On OK, UpdateData(true) runs the same DoDataExchange in the other direction,
 * and a failed field keeps the dialog open. The DDX functions take that direction from the
 * CDataExchange they are given.
 */
#include "platform/ui/Dialog.h"

#include "platform/ui/ControlClass.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ModalLoops.h"
#include "platform/ui/Monitor.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace platform::ui;

namespace {

// Shared by all modal dialogs and kept until SetDialogDriver replaces it. While it is empty,
// DoModal queues no call and waits for input.
DialogDriver g_driver;

// Multiplies in 64 bits so the product cannot overflow, then rounds halves away from zero for a
// positive c. MulDiv(7, 6, 4) is (42 + 2) / 4 = 11, and MulDiv(-7, 6, 4) is -11.
int MulDiv(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p >= 0 ? p + c / 2 : p - c / 2) / c);
}

// Per-window data that Attach hangs on the record; the casts to DialogState in this file rely on
// it. A template without a default push button leaves IDOK here.
struct DialogState : ControlState {
    UINT defId = IDOK;
};

// The window class of dialogs: a painted window in the dialog colour whose
// close box means Cancel and which knows its default button.
class DialogWindowClass : public PaintedWindowClass {
public:
    void Attach(WindowRecord& rec) const override { rec.state = std::make_unique<DialogState>(); }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        switch (msg) {
        case WM_ERASEBKGND:
            if (auto* dc = reinterpret_cast<CDC*>(wParam))
                dc->FillSolidRect(RECT{0, 0, rec.backing.width(), rec.backing.height()}, 0xF0F0F0);
            // Reports the background as erased even when no device context came with the message.
            return 1;
        case WM_CLOSE:
            // Closing is turned into a Cancel command instead of destroying the window, so the
            // dialog's own cancel handling decides what happens.
            Send(rec.handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            return 0;
        case WM_SETFOCUS:
            // The keyboard given to the dialog goes on to its first control,
            // never rests on the dialog where no key would reach a control.
            FocusFirstTabStop(rec.handle);
            return 0;
        case DM_GETDEFID:
            // The id goes in the low word and the flag in the high word. The flag is set in every
            // answer, because defId has a value from the start.
            return MAKELPARAM(static_cast<int>(static_cast<DialogState&>(*rec.state).defId), DC_HASDEFID);
        case DM_SETDEFID: {
            auto& st = static_cast<DialogState&>(*rec.state);
            // The old default button loses its look, the new one gets it.
            for (UINT id : {st.defId, static_cast<UINT>(wParam)}) {
                CWnd* b = CWnd::FromHandle(rec.handle)->GetDlgItem(id);
                // The style goes only to real push button controls, since BM_SETSTYLE means
                // nothing to other classes. If the old and new ids are equal, both passes set the
                // default look, so the button does not lose it.
                if (b && Lookup(b->GetSafeHwnd())->cls == &ButtonClass())
                    b->SendMessage(BM_SETSTYLE, id == wParam ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            }
            st.defId = static_cast<UINT>(wParam);
            return 1;
        }
        default:
            return PaintedWindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }
};

// A combo box's template height includes its open list; the closed box is one line.
int ControlHeight(const ControlTemplate& c, int templatePixels, QWidget* widget)
{
    if (c.className == "ComboBox")
        return std::min(templatePixels, widget->sizeHint().height());
    return templatePixels;
}

} // namespace

namespace platform::ui {

const WindowClass& DialogClass()
{
    static const DialogWindowClass cls;
    return cls;
}

QFont DialogFont(const std::wstring& face, int pointSize)
{
    // Faces the templates name, and the installed face of the same kind:
    // proportional faces (narrow kana and Latin) to the proportional IPA face,
    // fixed-width ones to the fixed-width one, so that texts keep the widths
    // the templates were laid out for.
    static const struct {
        const wchar_t* name;
        const char* installed;
    } kFaces[] = {
        {L"MS UI Gothic", "IPAPGothic"}, {L"MS Gothic", "IPAGothic"},        {L"MS PGothic", "IPAPGothic"},
        {L"ＭＳ ゴシック", "IPAGothic"}, {L"ＭＳ Ｐゴシック", "IPAPGothic"},
    };
    // A face that is not in the table keeps its own name and is left to Qt's font matching.
    QString family = QString::fromStdWString(face);
    for (const auto& f : kFaces)
        if (face == f.name)
            family = QString::fromUtf8(f.installed);
    // Qt needs an application object before a QFont is made, so this has to stay ahead of the next
    // line.
    EnsureApplication();
    QFont font(family);
    // One point is 1/72 inch, so at 96 dpi 9 points become 12 pixels. A pixel size keeps the
    // result independent of the screen's real resolution.
    font.setPixelSize(MulDiv(pointSize, 96, 72));
    return font;
}

BaseUnits DialogBaseUnits(const std::wstring& face, int pointSize)
{
    const QFontMetrics fm(DialogFont(face, pointSize));
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The string has 52 letters, so width / 26 is twice the average; adding 1 before halving
    // rounds it. A width of 338 gives 13, then 14 / 2 = 7.
    return BaseUnits{(width / 26 + 1) / 2, fm.height()};
}

RECT DialogUnitsToPixels(int x, int y, int cx, int cy, BaseUnits base)
{
    const int left = MulDiv(x, base.x, 4), top = MulDiv(y, base.y, 8);
    // Right and bottom are the rounded origin plus the rounded size, not rounded edges, so
    // controls with equal cx come out equally wide wherever they stand. With base.x = 6, x = 7 and
    // cx = 50 give left 11 and right 11 + 75 = 86.
    return RECT{left, top, left + MulDiv(cx, base.x, 4), top + MulDiv(cy, base.y, 8)};
}

UINT CreateTemplateControls(HWND window, const DialogTemplate& t)
{
    const BaseUnits base = DialogBaseUnits(t.fontFace, t.pointSize);
    const QFont font = DialogFont(t.fontFace, t.pointSize);
    UINT defId = 0;
    for (const ControlTemplate& c : t.controls) {
        const WindowClass* cls = FindControlClass(c.className);
        // A class name that is not known drops that one control; the rest of the template is still
        // built.
        if (!cls)
            continue;
        RECT cr = DialogUnitsToPixels(c.x, c.y, c.cx, c.cy, base);
        const HWND ch = CreateRecord(ClassForStyle(*cls, c.style), nullptr, window, cr, c.id, c.text, c.style);
        if (WindowRecord* crec = Lookup(ch)) {
            // Set before ControlHeight asks for the size hint, which would otherwise be measured
            // in another font.
            crec->widget->setFont(font);
            const int height = ControlHeight(c, cr.bottom - cr.top, crec->widget);
            if (height != cr.bottom - cr.top)
                CWnd::FromHandle(ch)->MoveWindow(RECT{cr.left, cr.top, cr.right, cr.top + height}, false);
        }
        if (c.className == "Button" && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            defId = c.id;
    }
    return defId;
}

void SetDialogDriver(DialogDriver driver) { g_driver = std::move(driver); }

void RunMessageLoop(CWnd& mainWindow)
{
    QWidget* widget = mainWindow.GetWidget();
    if (!widget)
        return;
    QEventLoop loop;
    QObject::connect(widget, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace platform::ui

// Only records the failure and does not interrupt DoDataExchange, so the fields after it are still
// exchanged. With two bad fields the later one asks for the focus last.
void CDataExchange::Fail(UINT controlId)
{
    failed = true;
    if (CWnd* c = m_pDlgWnd->GetDlgItem(controlId))
        c->SetFocus();
}

CDialog::CDialog(UINT id, CWnd* parent) : templateId(id), parentWnd(parent) {}

// Shared by DoModal and Create. Fails without a template, and also when this object already has a
// window, so one object cannot stand for two dialogs at once.
bool CDialog::CreateFromTemplate(CWnd* owner, bool child)
{
    const ResourceFile* res = GetResources();
    const DialogTemplate* t = ownTemplate ? ownTemplate : res ? res->FindDialog(templateId) : nullptr;
    if (!t || GetSafeHwnd())
        return false;
    const BaseUnits base = DialogBaseUnits(t->fontFace, t->pointSize);
    const QFont font = DialogFont(t->fontFace, t->pointSize);
    RECT r = DialogUnitsToPixels(t->x, t->y, t->cx, t->cy, base);
    const HWND parentHandle = child && owner ? owner->GetSafeHwnd() : nullptr;
    // WS_VISIBLE is held back so the window does not appear before it is placed and filled; the
    // callers show it afterwards.
    const DWORD style = (t->style & ~WS_VISIBLE) | (child ? WS_CHILD : 0);
    if (!CreateRecord(DialogClass(), this, parentHandle, r, 0, t->caption, style))
        return false;
    WindowRecord* rec = Lookup(m_hWnd);
    rec->widget->setFont(font);
    if (!child) {
        // The owner passed in may itself be a child window, so ownership goes to its top-level
        // window.
        SetWindowOwner(*rec, owner ? TopLevelOf(owner->GetSafeHwnd()) : nullptr);
        SetDialogWindow(m_hWnd, true);
        // Centred on the owner, or on the screen.
        RECT area{0, 0, 0, 0};
        if (CWnd* o = FromHandle(rec->owner)) {
            o->GetWindowRect(&area);
        } else if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect g = s->availableGeometry();
            area = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        }
        // The template sizes the client area; the window rectangle has the frame around it.
        const QMargins frame = NormalFrameMargins(Outer(rec));
        const int w = r.right - r.left + frame.left() + frame.right();
        const int h = r.bottom - r.top + frame.top() + frame.bottom();
        // The midpoint of the area less half the size: an owner from 100 to 900 and a width of 300
        // give left = (1000 - 300) / 2 = 350.
        int left = (area.left + area.right - w) / 2, top = (area.top + area.bottom - h) / 2;
        // Kept inside the work area of its monitor, as the system keeps a
        // dialog on screen when its owner stands partly off it.
        MONITORINFO info;
        if (GetMonitorInfo(MonitorFromRect(RECT{left, top, left + w, top + h}, MONITOR_DEFAULTTONEAREST), &info)) {
            const RECT& work = info.rcWork;
            // The outer max wins when the dialog is larger than the work area, so its left and top
            // edges stay in view. In a work area from 0 to 1000, a width of 300 at left 850 moves
            // to 700, while a width of 1200 starts at 0.
            left = std::max(work.left, std::min(left, work.right - w));
            top = std::max(work.top, std::min(top, work.bottom - h));
        }
        MoveWindow(RECT{left, top, left + w, top + h}, false);
    }
    // The controls must exist before WM_INITDIALOG, because its handler writes values into them.
    // The id is stored directly, without DM_SETDEFID, since the template has already given the
    // button its default style; 0 leaves IDOK in place.
    if (const UINT defId = CreateTemplateControls(m_hWnd, *t))
        static_cast<DialogState&>(*rec->state).defId = defId;
    // A nonzero answer asks for the focus to go to the first tab stop; zero means the handler has
    // placed it itself.
    focusFirst = SendMessage(WM_INITDIALOG) != 0;
    // The handler may have destroyed the window, so success is judged by the handle and not by the
    // earlier creation.
    return GetSafeHwnd() != nullptr;
}

INT_PTR CDialog::DoModal()
{
    CWnd* owner = FromHandle(ModalOwnerOf(parentWnd));
    // The program is closing: the dialog would only be cancelled.
    if (ModalLoopsClosing())
        return IDCANCEL;
    ended = false;
    // Stays -1 if the window is destroyed without a call to EndDialog, so callers can get -1 from
    // a dialog that was shown.
    result = -1;
    bool made = false;
    {
        // Ended as the user's Cancel ends it; a dialog that refuses is ended
        // anyway. The owner's window only is held, not the program's other
        // windows (its tool windows go on working), and from before the
        // dialog is made: what it shows meanwhile takes no keyboard, and keys
        // typed meanwhile wait for it.
        ModalLoopScope scope(
            nullptr, owner ? owner->GetSafeHwnd() : nullptr,
            [this] {
                SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                if (!ended)
                    EndDialog(IDCANCEL);
            },
            [this] { return ended; });
        made = CreateFromTemplate(owner, false);
        scope.SetWindow(m_hWnd);
        // Becomes null by itself when the widget is deleted, which the initialisation handler can
        // cause. The test below also skips the loop if that handler has already called EndDialog.
        QPointer<QWidget> widget = GetWidget();
        if (made && !ended && widget) {
            if (owner)
                MarkModal(Outer(Lookup(m_hWnd)));
            ShowWindow(true);
            if (focusFirst)
                FocusFirstControl();
            scope.TakeKeyboard(Outer(Lookup(m_hWnd)));
            QEventLoop nested;
            // From here EndDialog and WM_NCDESTROY can stop the loop through this pointer. It
            // points at a local, so it is cleared as soon as exec returns.
            loop = &nested;
            modalRunning = true;
            // Without this, a window destroyed from outside would leave exec waiting for an
            // EndDialog that never comes.
            QObject::connect(widget.data(), &QObject::destroyed, &nested, &QEventLoop::quit);
            if (g_driver) {
                // Queued so that the driver runs inside exec. Quitting a QEventLoop before exec
                // starts has no effect, so a direct call that ended the dialog would leave the
                // loop running.
                QMetaObject::invokeMethod(
                    &nested,
                    [this] {
                        g_driver(*this);
                        if (!ended)
                            EndDialog(IDCANCEL);
                    },
                    Qt::QueuedConnection);
            }
            nested.exec();
            modalRunning = false;
            loop = nullptr;
        }
    }
    if (!made)
        return -1;
    // Done after the inner block, so the scope, whose callbacks use this dialog, has ended before
    // the window goes. The result is a member and outlives the window.
    DestroyWindow();
    return result;
}

// As the dialog manager does when OnInitDialog returns true: the first tab
// stop that shows and takes input, nested pages included.
void CDialog::FocusFirstControl() { FocusFirstTabStop(GetSafeHwnd()); }

bool CDialog::Create(UINT id, CWnd* parent)
{
    templateId = id;
    parentWnd = parent;
    const ResourceFile* res = GetResources();
    const DialogTemplate* t = res ? res->FindDialog(id) : nullptr;
    if (!t)
        return false;
    // The template's own style decides between a page embedded in the parent and a separate window
    // owned by it.
    const bool child = (t->style & WS_CHILD) != 0;
    if (!CreateFromTemplate(parent, child))
        return false;
    // A modeless window has its keyboard control from the start: the window
    // gives it the keyboard each time it is activated.
    if (!child && focusFirst)
        FocusFirstControl();
    if (t->style & WS_VISIBLE)
        ShowWindow(true);
    return true;
}

// Records the result before stopping the loop, since DoModal reads it after exec returns. Called
// from OnInitDialog, it finds no loop yet: it hides the window, and DoModal then sees ended and
// does not start one.
void CDialog::EndDialog(int r)
{
    result = r;
    ended = true;
    if (loop)
        loop->quit();
    else if (!modalRunning)
        ShowWindow(false); // a modeless dialog is hidden; its owner destroys it
}

bool CDialog::UpdateData(bool save)
{
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    return !dx.Failed();
}

// An override that does not call this leaves the controls without the variables' values, unless it
// calls UpdateData(false) itself.
bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

// A failed exchange leaves the dialog open with the focus on a field that was refused.
void CDialog::OnOK()
{
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::OnCommand(WPARAM wParam, LPARAM)
{
    // Only codes 0 (button click or menu) and 1 (accelerator) count as a command. Other
    // notifications, such as a text change in a control whose id happens to be IDOK, must not end
    // the dialog.
    if (HIWORD(wParam) != 0 && HIWORD(wParam) != 1)
        return false;
    if (LOWORD(wParam) == IDOK) {
        OnOK();
        return true;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

LRESULT CDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
        return OnInitDialog() ? 1 : 0;
    // Covers a window destroyed while DoModal is still waiting on it.
    if (msg == WM_NCDESTROY && loop)
        loop->quit();
    return CWnd::WindowProc(msg, wParam, lParam);
}

// ---------------------------------------------------------------- data exchange

namespace {

// Strips spaces and tabs at both ends, so "  12 " becomes "12". Text of nothing but blanks is
// emptied by the first loop.
std::wstring Trimmed(std::wstring s)
{
    while (!s.empty() && (s.back() == L' ' || s.back() == L'\t'))
        s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == L' ' || s[i] == L'\t'))
        ++i;
    return s.substr(i);
}

// Null when the dialog has no such control; the callers test for it and then leave the variable
// unchanged.
CWnd* Item(CDataExchange* dx, int id) { return dx->m_pDlgWnd->GetDlgItem(static_cast<UINT>(id)); }

} // namespace

// Returns 0 both for a real zero and for text it refuses; only translated tells them apart. A
// negative signed value comes back as its UINT bit pattern, which the int form of DDX_Text casts
// back.
UINT GetDlgItemInt(CWnd* dialog, int id, bool* translated, bool isSigned)
{
    if (translated)
        *translated = false;
    const std::wstring t = Trimmed(dialog->GetDlgItemText(static_cast<UINT>(id)));
    if (t.empty())
        return 0;
    wchar_t* end = nullptr;
    const long long v = std::wcstoll(t.c_str(), &end, 10);
    // The whole text must be a number: "12a" stops at the a and is refused. A minus sign is
    // refused for unsigned reads here, because the range test below checks only the upper limit.
    if (!end || *end != 0 || (!isSigned && t[0] == L'-'))
        return 0;
    // Parsing in 64 bits lets values just past 32 bits be seen. Longer numbers are clamped by
    // wcstoll to the 64-bit limits and fail here too.
    if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : (v > UINT32_MAX))
        return 0;
    if (translated)
        *translated = true;
    return static_cast<UINT>(v);
}

void SetDlgItemInt(CWnd* dialog, int id, UINT value, bool isSigned)
{
    dialog->SetDlgItemText(static_cast<UINT>(id),
                           isSigned ? std::to_wstring(static_cast<int>(value)) : std::to_wstring(value));
}

void DDX_Text(CDataExchange* dx, int id, std::wstring& value)
{
    if (dx->m_bSaveAndValidate)
        value = dx->m_pDlgWnd->GetDlgItemText(static_cast<UINT>(id));
    else
        dx->m_pDlgWnd->SetDlgItemText(static_cast<UINT>(id), value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    if (!dx->m_bSaveAndValidate) {
        SetDlgItemInt(dx->m_pDlgWnd, id, static_cast<UINT>(value), true);
        return;
    }
    bool ok = false;
    const UINT v = GetDlgItemInt(dx->m_pDlgWnd, id, &ok, true);
    // On bad input the variable keeps its old value and the exchange is marked failed.
    if (ok)
        value = static_cast<int>(v);
    else
        dx->Fail(static_cast<UINT>(id));
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    if (!dx->m_bSaveAndValidate) {
        // Fifteen significant digits hide binary rounding noise: 0.1 shows as 0.1, where 17 digits
        // would show 0.10000000000000001.
        dx->m_pDlgWnd->SetDlgItemText(static_cast<UINT>(id), FormatCW("%.15g", value));
        return;
    }
    const std::wstring t = Trimmed(dx->m_pDlgWnd->GetDlgItemText(static_cast<UINT>(id)));
    double v = 0;
    if (ParseDoubleC(QString::fromStdWString(t).toStdString(), v))
        value = v;
    else
        dx->Fail(static_cast<UINT>(id));
}

namespace {

// A value a control reads with one message and takes in the wParam of another.
void ExchangeByMessages(CDataExchange* dx, int id, int& value, UINT get, UINT set)
{
    if (CWnd* c = Item(dx, id)) {
        if (dx->m_bSaveAndValidate)
            value = static_cast<int>(c->SendMessage(get));
        else
            c->SendMessage(set, static_cast<WPARAM>(value));
    }
}

} // namespace

void DDX_Check(CDataExchange* dx, int id, int& value) { ExchangeByMessages(dx, id, value, BM_GETCHECK, BM_SETCHECK); }

// Walks the dialog's children in order from the control id and numbers the buttons from 0. Saving
// gives -1 when none is checked, and loading -1 unchecks the whole group. If the second of three
// is checked, the value is 1.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    CWnd* first = Item(dx, id);
    WindowRecord* parent = first ? Lookup(dx->m_pDlgWnd->GetSafeHwnd()) : nullptr;
    if (!parent)
        return;
    const auto& all = parent->children;
    auto it = std::find(all.begin(), all.end(), first->GetSafeHwnd());
    int index = 0;
    if (dx->m_bSaveAndValidate)
        value = -1;
    for (; it != all.end(); ++it) {
        WindowRecord* r = Lookup(*it);
        // The first button normally carries WS_GROUP itself, so the style ends the walk only after
        // a button has been counted. A control of another class with WS_GROUP ends it too.
        if (index > 0 && (r->style & WS_GROUP))
            break;
        // Other controls between the buttons are passed over without using up an index.
        if (r->cls != &ButtonClass())
            continue;
        CWnd* b = CWnd::FromHandle(*it);
        if (dx->m_bSaveAndValidate) {
            if (b->SendMessage(BM_GETCHECK) == BST_CHECKED)
                value = index;
        } else {
            b->SendMessage(BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& value)
{
    ExchangeByMessages(dx, id, value, CB_GETCURSEL, CB_SETCURSEL);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& value)
{
    ExchangeByMessages(dx, id, value, LB_GETCURSEL, LB_SETCURSEL);
}

void DDX_Slider(CDataExchange* dx, int id, int& value)
{
    if (CWnd* c = Item(dx, id)) {
        if (dx->m_bSaveAndValidate)
            value = static_cast<int>(c->SendMessage(TBM_GETPOS));
        else
            c->SendMessage(TBM_SETPOS, 1, value);
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // DoDataExchange runs on each UpdateData in both directions, so an object attached by an
    // earlier pass must be left as it is.
    if (control.GetSafeHwnd())
        return;
    if (CWnd* c = Item(dx, id))
        control.SubclassWindow(c->GetSafeHwnd());
}
