#include "platform/ui/Keyboard.h"

#include "platform/ui/ControlClass.h"
#include "platform/ui/KeyboardOwner.h"
#include "platform/ui/MenuBarWidget.h"
#include "platform/ui/WindowRecord.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

using namespace platform::ui;

namespace {

// Unshifted symbols of the physical keys that carry digits and punctuation,
// by X11 key code (evdev code + 8) of the standard layout.
struct ScanSymbol {
    unsigned scan;
    char symbol;
};
constexpr ScanSymbol kScanSymbols[] = {
    {10, '1'}, {11, '2'},  {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'},  {16, '7'},   {17, '8'},
    {18, '9'}, {19, '0'},  {20, '-'}, {21, '='}, {34, '['}, {35, ']'},  {47, ';'},   {48, '\''},
    {49, '`'}, {51, '\\'}, {59, ','}, {60, '.'}, {61, '/'}, {97, '\\'}, {132, '\\'},
};

UINT VirtualKeyOfSymbol(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<UINT>(c);
    static constexpr struct {
        char symbol;
        UINT vk;
    } kOem[] = {
        {';', VK_OEM_1},      {'=', VK_OEM_PLUS}, {',', VK_OEM_COMMA}, {'-', VK_OEM_MINUS},
        {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2},    {'`', VK_OEM_3},     {'[', VK_OEM_4},
        {'\\', VK_OEM_5},     {']', VK_OEM_6},    {'\'', VK_OEM_7},
    };
    for (const auto& o : kOem)
        if (o.symbol == c)
            return o.vk;
    return 0;
}

struct NamedKey {
    int qt;
    UINT vk;
};
constexpr NamedKey kNamedKeys[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},      {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
};

// Punctuation Qt reports for keys without a known physical position (shifted or not).
constexpr struct {
    int qt;
    char symbol;
} kQtPunctuation[] = {
    {Qt::Key_Minus, '-'},     {Qt::Key_Equal, '='},       {Qt::Key_BracketLeft, '['}, {Qt::Key_BracketRight, ']'},
    {Qt::Key_Semicolon, ';'}, {Qt::Key_Apostrophe, '\''}, {Qt::Key_QuoteLeft, '`'},   {Qt::Key_Backslash, '\\'},
    {Qt::Key_Comma, ','},     {Qt::Key_Period, '.'},      {Qt::Key_Slash, '/'},
};

bool Matches(const ACCEL& a, UINT vk, Qt::KeyboardModifiers mods)
{
    if (!(a.fVirt & FVIRTKEY) || a.key != vk)
        return false;
    return ((a.fVirt & FSHIFT) != 0) == ((mods & Qt::ShiftModifier) != 0) &&
           ((a.fVirt & FCONTROL) != 0) == ((mods & Qt::ControlModifier) != 0) &&
           ((a.fVirt & FALT) != 0) == ((mods & Qt::AltModifier) != 0);
}

// The modifiers of the key being handled (synthetic keys carry their own),
// else the application's.
bool g_inKey = false;
Qt::KeyboardModifiers g_keyModifiers;

Qt::KeyboardModifiers CurrentModifiers() { return g_inKey ? g_keyModifiers : QApplication::keyboardModifiers(); }

} // namespace

namespace platform::ui {

UINT VirtualKeyFromKey(int qtKey, unsigned scanCode, bool keypad)
{
    for (const auto& s : kScanSymbols)
        if (s.scan == scanCode && !keypad)
            return VirtualKeyOfSymbol(s.symbol);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<UINT>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(qtKey - Qt::Key_F1);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + static_cast<UINT>(qtKey - Qt::Key_0) : static_cast<UINT>(qtKey);
    if (keypad) {
        static constexpr NamedKey kPad[] = {{Qt::Key_Asterisk, VK_MULTIPLY},
                                            {Qt::Key_Plus, VK_ADD},
                                            {Qt::Key_Minus, VK_SUBTRACT},
                                            {Qt::Key_Period, VK_DECIMAL},
                                            {Qt::Key_Slash, VK_DIVIDE}};
        for (const auto& k : kPad)
            if (k.qt == qtKey)
                return k.vk;
    }
    for (const auto& k : kNamedKeys)
        if (k.qt == qtKey)
            return k.vk;
    for (const auto& p : kQtPunctuation)
        if (p.qt == qtKey)
            return VirtualKeyOfSymbol(p.symbol);
    return 0;
}

UINT VirtualKeyOf(const QKeyEvent& e)
{
    return VirtualKeyFromKey(e.key(), e.nativeScanCode(), (e.modifiers() & Qt::KeypadModifier) != 0);
}

void SetWindowAccelerators(HWND topLevel, const CAcceleratorTable* table)
{
    if (WindowRecord* r = Lookup(topLevel))
        r->accel = table;
}

void SetDialogWindow(HWND topLevel, bool isDialog)
{
    if (WindowRecord* r = Lookup(topLevel))
        r->dialog = isDialog;
}

} // namespace platform::ui

namespace {

short ModifierKeyState(int vk, Qt::KeyboardModifiers mods)
{
    const bool down = (vk == static_cast<int>(VK_SHIFT) && (mods & Qt::ShiftModifier)) ||
                      (vk == static_cast<int>(VK_CONTROL) && (mods & Qt::ControlModifier)) ||
                      (vk == static_cast<int>(VK_MENU) && (mods & Qt::AltModifier));
    return down ? static_cast<short>(0x8000) : 0;
}

} // namespace

short GetKeyState(int vk) { return ModifierKeyState(vk, CurrentModifiers()); }

short GetAsyncKeyState(int vk)
{
    platform::ui::EnsureApplication();
    return ModifierKeyState(vk, QGuiApplication::queryKeyboardModifiers());
}

bool TranslateAccelerator(HWND hwnd, const CAcceleratorTable* table, const MSG* msg)
{
    if (!table || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return false;
    // A key aimed at another top-level window (a dialog or tool window the
    // window owns) is that window's, even when it passes the owner's
    // pre-translation: an accelerator edit there must receive Ctrl+O.
    if (Lookup(msg->hwnd) && Lookup(hwnd) && TopLevelOf(msg->hwnd) != TopLevelOf(hwnd))
        return false;
    const Qt::KeyboardModifiers mods = CurrentModifiers();
    for (const ACCEL& a : table->Entries()) {
        if (Matches(a, static_cast<UINT>(msg->wParam), mods)) {
            Send(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
            return true;
        }
    }
    return false;
}

namespace {

std::wstring TextOf(HWND h)
{
    CWnd* w = CWnd::FromHandle(h);
    return w ? w->GetWindowText() : std::wstring{};
}

wchar_t Upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// The character after a single '&' of a control's text, letters upper case; 0 when none.
wchar_t MnemonicOf(const std::wstring& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&')
            continue;
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        return Upper(text[i + 1]);
    }
    return 0;
}

// Whether the control is on the screen and takes input as far as its dialog
// goes: it and every window up to the dialog are shown and enabled. The
// controls of a hidden page are out of reach, whatever their own state.
bool IsReachable(HWND control, HWND dialog)
{
    WindowRecord* top = Lookup(dialog);
    if (!top || control == dialog)
        return false;
    for (WindowRecord* r = Lookup(control); r; r = Lookup(r->parent)) {
        if (r == top)
            return true;
        if (!r->enabled || !r->widget || r->widget->isHidden())
            return false;
    }
    return false;
}

bool IsTabStop(HWND control, HWND dialog)
{
    const WindowRecord* r = Lookup(control);
    return r && (r->style & WS_TABSTOP) && IsReachable(control, dialog);
}

// Controls of a dialog in tab order, nested windows included.
void CollectControls(HWND h, std::vector<HWND>& out)
{
    WindowRecord* r = Lookup(h);
    if (!r)
        return;
    for (HWND c : r->children) {
        out.push_back(c);
        CollectControls(c, out);
    }
}

std::vector<HWND> ControlsOf(HWND dialog)
{
    std::vector<HWND> all;
    CollectControls(dialog, all);
    return all;
}

HWND FocusedIn(HWND dialog)
{
    WindowRecord* f = RecordOf(QApplication::focusWidget());
    return f && TopLevelOf(f->handle) == dialog ? f->handle : nullptr;
}

// The keyboard to a control as the dialog manager gives it: an edit has all
// its text selected.
void GiveFocus(HWND h)
{
    if (CWnd* w = CWnd::FromHandle(h))
        w->SetFocus();
    if (Lookup(h) && (Send(h, WM_GETDLGCODE) & DLGC_HASSETSEL))
        Send(h, EM_SETSEL, 0, -1);
}

// The index of the first control after `from` (before it, backwards) round
// the list that `take` accepts, or -1; from a control not in the list, the
// search starts at the list's first (last) control.
template <class Take>
std::ptrdiff_t FindRound(const std::vector<HWND>& controls, HWND from, bool backwards, Take take)
{
    const auto n = static_cast<std::ptrdiff_t>(controls.size());
    std::ptrdiff_t at = std::find(controls.begin(), controls.end(), from) - controls.begin();
    if (at == n)
        at = backwards ? n : -1;
    for (std::ptrdiff_t step = 1; step <= n; ++step) {
        const std::ptrdiff_t i = ((at + (backwards ? -step : step)) % n + n) % n;
        if (take(controls[static_cast<std::size_t>(i)]))
            return i;
    }
    return -1;
}

bool MoveTabFocus(HWND dialog, HWND from, bool backwards)
{
    const std::vector<HWND> all = ControlsOf(dialog);
    const std::ptrdiff_t i = FindRound(all, from, backwards, [&](HWND h) { return IsTabStop(h, dialog); });
    if (i < 0)
        return false;
    GiveFocus(all[static_cast<std::size_t>(i)]);
    return true;
}

// An arrow key on a control that leaves the arrows to the dialog: the
// keyboard goes on round the control's group to the next control that shows,
// takes input and is no label, and an auto radio button reached is chosen.
void MoveInGroup(HWND dialog, HWND from, bool backwards)
{
    const std::vector<HWND> group = GroupOf(from);
    const std::ptrdiff_t i = FindRound(group, from, backwards, [&](HWND h) {
        return h != from && IsReachable(h, dialog) && !(Send(h, WM_GETDLGCODE) & DLGC_STATIC);
    });
    if (i < 0)
        return;
    const HWND next = group[static_cast<std::size_t>(i)];
    GiveFocus(next);
    const WindowRecord* r = Lookup(next);
    if (r && (Send(next, WM_GETDLGCODE) & DLGC_RADIOBUTTON) && (r->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
        Send(next, BM_GETCHECK) != BST_CHECKED)
        Send(next, BM_CLICK);
}

// How many windows lie between a control and its dialog.
int NestingOf(HWND control, HWND dialog)
{
    int depth = 0;
    for (WindowRecord* r = Lookup(control); r && r->handle != dialog; r = Lookup(r->parent))
        ++depth;
    return depth;
}

// The dialog's controls that have the mnemonic and are on the screen, the
// innermost first, so that a nested page's come before the row of the
// window around it; creation order among equals.
std::vector<HWND> MnemonicOwners(const std::vector<HWND>& controls, HWND dialog, wchar_t mnemonic)
{
    std::vector<std::pair<int, HWND>> owners;
    for (HWND h : controls)
        if (IsReachable(h, dialog) && MnemonicOf(TextOf(h)) == mnemonic)
            owners.emplace_back(NestingOf(h, dialog), h);
    std::stable_sort(owners.begin(), owners.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<HWND> out;
    out.reserve(owners.size());
    for (const auto& o : owners)
        out.push_back(o.second);
    return out;
}

// The control a mnemonic gives the keyboard to: a label hands it to the next
// tab stop after it; none when there is none.
HWND MnemonicTarget(const std::vector<HWND>& controls, HWND dialog, HWND owner)
{
    if (!(Send(owner, WM_GETDLGCODE) & DLGC_STATIC))
        return owner;
    const auto next = std::find_if(std::find(controls.begin(), controls.end(), owner), controls.end(),
                                   [&](HWND c) { return IsTabStop(c, dialog); });
    return next == controls.end() ? nullptr : *next;
}

// A mnemonic, among the controls on the screen. A letter of one control
// acts on it: a button is pressed, a label passes the keyboard to the next
// tab stop after it. A letter that several controls share only moves the
// keyboard, from one of them to the next, round, from elsewhere to the first
// (the shown page's before the window's row), so that each press reaches
// the next and Space acts on the one reached.
bool RunMnemonic(HWND dialog, HWND focus, wchar_t mnemonic)
{
    const std::vector<HWND> all = ControlsOf(dialog);
    const std::vector<HWND> owners = MnemonicOwners(all, dialog, mnemonic);
    if (owners.empty())
        return false;
    if (owners.size() > 1) {
        const auto at =
            std::find_if(owners.begin(), owners.end(), [&](HWND h) { return MnemonicTarget(all, dialog, h) == focus; });
        const HWND next = at == owners.end() || std::next(at) == owners.end() ? owners.front() : *std::next(at);
        if (const HWND to = MnemonicTarget(all, dialog, next))
            GiveFocus(to);
        return true;
    }
    const HWND to = MnemonicTarget(all, dialog, owners.front());
    if (!to)
        return false;
    GiveFocus(to);
    if (to == owners.front() &&
        (Send(to, WM_GETDLGCODE) & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)))
        Send(to, BM_CLICK);
    return true;
}

// A control of the dialog where Return does no harm: its first tab stop that
// is no push button (Return there presses the default button, which takes
// nothing while greyed), else its default button; none when it has neither.
HWND HarmlessStop(HWND dialog)
{
    const std::vector<HWND> all = ControlsOf(dialog);
    const auto first = std::find_if(all.begin(), all.end(), [&](HWND h) {
        return IsTabStop(h, dialog) && !(Send(h, WM_GETDLGCODE) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
    });
    if (first != all.end())
        return *first;
    const LRESULT def = Send(dialog, DM_GETDEFID);
    if (HIWORD(def) != DC_HASDEFID)
        return nullptr;
    const auto button = std::find_if(all.begin(), all.end(), [&](HWND h) {
        return Lookup(h)->id == static_cast<UINT>(LOWORD(def)) && IsTabStop(h, dialog);
    });
    return button != all.end() ? *button : nullptr;
}

// Ctrl+Tab and Ctrl+PageDown (backwards: with Shift, Ctrl+PageUp) anywhere
// in the dialog go to the next tab of its tab control, round, as a click on
// that tab does. False when the dialog shows no tab control.
bool StepTabs(HWND dialog, bool backwards)
{
    for (HWND h : ControlsOf(dialog)) {
        const WindowRecord* r = Lookup(h);
        if (!r || r->cls != &TabClass() || !IsReachable(h, dialog))
            continue;
        const auto count = static_cast<int>(Send(h, TCM_GETITEMCOUNT));
        if (count > 0) {
            const auto current = static_cast<int>(Send(h, TCM_GETCURSEL));
            SelectTabAsUser(h, ((current < 0 ? 0 : current) + (backwards ? count - 1 : 1)) % count);
        }
        return true;
    }
    return false;
}

// A typed character (WM_CHAR, or WM_SYSCHAR with Alt): with Alt, or where
// the focused control takes no characters (a button), a mnemonic.
bool DialogCharacter(HWND dialog, HWND focus, LRESULT code, const MSG& msg)
{
    const auto c = static_cast<wchar_t>(msg.wParam);
    if (c <= L' ' || c == 0x7F)
        return false;
    if (msg.message == WM_CHAR && (code & (DLGC_WANTCHARS | DLGC_HASSETSEL)))
        return false;
    return RunMnemonic(dialog, focus, Upper(c));
}

// Return: the focused push button, whose command goes where its clicks go
// (to its parent: a nested page's button to the page); else the dialog's
// default button, which takes nothing while it is greyed.
void PressForReturn(HWND dialog, HWND focus, LRESULT code)
{
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        NotifyCommand(focus, BN_CLICKED);
        return;
    }
    UINT id = IDOK;
    if (const LRESULT def = Send(dialog, DM_GETDEFID); HIWORD(def) == DC_HASDEFID) {
        id = static_cast<UINT>(LOWORD(def));
        const CWnd* button = CWnd::FromHandle(dialog)->GetDlgItem(id);
        if (button && !button->IsWindowEnabled())
            return;
    }
    Send(dialog, WM_COMMAND, MAKEWPARAM(static_cast<int>(id), 0), 0);
}

bool DialogKey(HWND dialog, HWND focus, LRESULT code, UINT vk)
{
    const Qt::KeyboardModifiers mods = CurrentModifiers();
    const bool ctrl = (mods & Qt::ControlModifier) != 0, alt = (mods & Qt::AltModifier) != 0;
    const bool shift = (mods & Qt::ShiftModifier) != 0;
    if (ctrl && !alt && (vk == VK_TAB || vk == VK_NEXT || vk == VK_PRIOR))
        return StepTabs(dialog, vk == VK_TAB ? shift : vk == VK_PRIOR);
    if (vk == VK_TAB && !ctrl && !alt && !(code & DLGC_WANTTAB))
        return MoveTabFocus(dialog, focus, shift);
    if ((vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN) && !ctrl && !alt && focus &&
        !(code & DLGC_WANTARROWS)) {
        MoveInGroup(dialog, focus, vk == VK_LEFT || vk == VK_UP);
        return true;
    }
    if (vk == VK_RETURN) {
        PressForReturn(dialog, focus, code);
        return true;
    }
    if (vk == VK_ESCAPE) {
        Send(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return true;
    }
    return false;
}

} // namespace

bool IsDialogMessage(HWND dialog, MSG* msg)
{
    if (!msg)
        return false;
    const UINT m = msg->message;
    const bool character = m == WM_CHAR || m == WM_SYSCHAR;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && !character)
        return false;
    // The control the key went to (the focus, for keys from the system).
    HWND focus = msg->hwnd != dialog && TopLevelOf(msg->hwnd) == dialog ? msg->hwnd : FocusedIn(dialog);
    if (focus == dialog)
        focus = nullptr;
    const LRESULT code = focus ? Send(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
    if (code & DLGC_WANTMESSAGE)
        return false;
    return character ? DialogCharacter(dialog, focus, code, *msg)
                     : DialogKey(dialog, focus, code, static_cast<UINT>(msg->wParam));
}

namespace platform::ui {

bool FocusFirstTabStop(HWND dialog)
{
    for (HWND h : ControlsOf(dialog))
        if (IsTabStop(h, dialog)) {
            GiveFocus(h);
            return true;
        }
    return false;
}

void MoveFocusOffDisabled(HWND window)
{
    const WindowRecord* r = Lookup(window);
    // The window's own focus, also while another window is the active one.
    const QWidget* focus = r && r->widget ? r->widget->window()->focusWidget() : nullptr;
    if (!focus || (focus != r->widget && !r->widget->isAncestorOf(focus)))
        return;
    for (const WindowRecord* d = Lookup(r->parent); d; d = Lookup(d->parent))
        if (d->cls == &DialogClass())
            if (const HWND to = HarmlessStop(d->handle)) {
                GiveFocus(to);
                return;
            }
}

} // namespace platform::ui

namespace {

// The application-level filter: every key of a layer window passes here once.
class KeyboardFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t == QEvent::MouseButtonPress || t == QEvent::Wheel)
            loneAlt = nullptr; // Alt held for the pointer is no lone Alt
        if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress && t != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (HeldAfterList(*key)) {
            e->accept();
            return true;
        }
        // Typed ahead into a window a box now holds, into a window the
        // keyboard is on its way from, or into the box or window before the
        // keys typed ahead for it arrived: theirs, in order.
        if (t != QEvent::ShortcutOverride && HandKeyToKeyboardOwner(widget, *key)) {
            e->accept();
            return true;
        }
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && HighlightByMnemonic(*menu, *key))
            return true;
        WindowRecord* rec = RecordOf(widget);
        if (!rec)
            rec = DroppedListOf(widget); // a dropped list's keys are its combo box's
        if (!rec) {
            // A dropped list of the toolkit's own (in a file dialog) keeps
            // its keys as the layer's do. Qt hands the list's view both the
            // shortcut check and the key; a shortcut check that reaches the
            // dialog's focused control instead while the list is open (as
            // Qt's focus object may be) is the list's too.
            QComboBox* list = ComboOfDroppedList(widget);
            if (!list && t == QEvent::ShortcutOverride)
                list = ComboOfDroppedList(QApplication::activePopupWidget());
            if (list) {
                const bool open = list->view()->isVisible();
                const bool result = ToolkitListKey(*list, *key);
                NoteListClosedBy(*key, open && !list->view()->isVisible() && QApplication::focusWidget() == list);
                return result;
            }
            return false; // not ours (menus, file dialogs): Qt handles it
        }
        if (t == QEvent::ShortcutOverride) {
            e->accept(); // claimed: no Qt shortcut takes the key from the loop
            return true;
        }
        // A key Qt offers to the parents again (the widget ignored it) is the
        // same key; the next key may be made at the same address.
        if (key == last && t == lastType && key->key() == lastKey && key->timestamp() == lastTime && lastReceiver &&
            widget != lastReceiver && widget->isAncestorOf(lastReceiver))
            return lastResult;
        last = key;
        lastType = t;
        lastKey = key->key();
        lastTime = key->timestamp();
        lastReceiver = widget;
        const HWND top = TopLevelOf(rec->handle);
        const bool lone = TrackLoneAlt(top, *key);
        if (auto* bar = dynamic_cast<MenuBarWidget*>(widget)) {
            // The bar has the keyboard: it takes every key, and one it
            // ignores goes to no window under it (Esc must not close it).
            lastResult = true;
            if (!AcceptsInput(rec->handle))
                return true;
            if (!bar->HasKeyboard()) {
                // The focus a bar keeps with no title highlighted (its window
                // was activated while its menu was open, or the pointer left
                // it) goes back to the control that had it.
                bar->clearFocus();
                return true;
            }
            if (lone || (t == QEvent::KeyPress && IsPlainF10(*key))) {
                bar->ToggleKeyboard();
                return true;
            }
            return false;
        }
        const bool outer = g_inKey;
        const Qt::KeyboardModifiers outerMods = g_keyModifiers;
        g_inKey = true;
        g_keyModifiers = key->modifiers();
        const bool listOpen = IsDroppedList(rec->handle);
        bool result = Handle(rec->handle, *key);
        if (listOpen) {
            const QWidget* focus = QApplication::focusWidget();
            NoteListClosedBy(*key, result && !IsDroppedList(rec->handle) && focus && RecordOf(focus) == rec);
        }
        g_inKey = outer;
        g_keyModifiers = outerMods;
        // Alt pressed and released alone gives the keyboard to the menu bar
        // (not from a dropped list, which keeps it).
        if (lone && AcceptsInput(rec->handle) && !IsDroppedList(rec->handle))
            if (MenuBarWidget* bar = MenuBarOf(top)) {
                bar->ToggleKeyboard();
                result = true;
            }
        lastResult = result;
        if (result)
            e->accept(); // taken: Qt offers it to no parent
        return result;
    }

private:
    static bool IsPlainF10(const QKeyEvent& key)
    {
        return key.key() == Qt::Key_F10 &&
               !(key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    }
    // True for the release of an Alt pressed in the same window with no key between.
    bool TrackLoneAlt(HWND top, const QKeyEvent& key)
    {
        if (key.key() != Qt::Key_Alt) {
            if (key.type() == QEvent::KeyPress)
                loneAlt = nullptr;
            return false;
        }
        if (key.type() == QEvent::KeyPress) {
            if (!key.isAutoRepeat())
                loneAlt = top;
            return false;
        }
        const bool lone = loneAlt == top;
        loneAlt = nullptr;
        return lone;
    }
    // The key as the system's message for the window.
    static MSG MessageOf(HWND target, const QKeyEvent& key)
    {
        const UINT vk = VirtualKeyOf(key);
        const bool alt = (key.modifiers() & Qt::AltModifier) && !(key.modifiers() & Qt::ControlModifier);
        const bool down = key.type() == QEvent::KeyPress;
        const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        LPARAM lParam = 1 | (static_cast<LPARAM>(key.nativeScanCode() & 0xFF) << 16);
        if (alt)
            lParam |= LPARAM(1) << 29;
        if (key.isAutoRepeat())
            lParam |= LPARAM(1) << 30;
        if (!down)
            lParam |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
        const QPoint g = QCursor::pos();
        return MSG{target, message, vk, lParam, TickMs(), POINT{g.x(), g.y()}};
    }
    static bool Handle(HWND target, QKeyEvent& key)
    {
        if (!AcceptsInput(target))
            return true;
        MSG msg = MessageOf(target, key);
        const bool down = key.type() == QEvent::KeyPress;
        if (IsDroppedList(target))
            return DroppedListKey(target, key, msg);
        if (PreTranslateChain(msg))
            return true;
        if (down && RunLoopTranslation(target, msg, IsPlainF10(key)))
            return true;
        DispatchResult r = DispatchSystem(msg, false);
        bool toQt = r.toQt;
        // The character passes the same chain, so a typed character is a
        // mnemonic only where the control with the keyboard takes none.
        if (std::optional<MSG> ch = CharacterOf(key, msg); ch && Lookup(target)) {
            if (PreTranslateChain(*ch) || RunLoopTranslation(target, *ch, false))
                return true;
            const bool charToQt = DispatchSystem(*ch, false).toQt;
            toQt = toQt && charToQt;
        }
        return !toQt;
    }
    // The character of a key, as the system makes it from the key down.
    static std::optional<MSG> CharacterOf(const QKeyEvent& key, const MSG& down)
    {
        const QString text = key.text();
        if (key.type() != QEvent::KeyPress || text.isEmpty() || text[0].unicode() < 0x20 || text[0].unicode() == 0x7F ||
            (key.modifiers() & Qt::ControlModifier))
            return std::nullopt;
        const UINT message = down.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
        return MSG{down.hwnd, message, text[0].unicode(), down.lParam, down.time, down.pt};
    }
    // A dropped list holds the keyboard: a key and its character go to its
    // combo box alone, ahead of every window's pre-translation, accelerator,
    // dialog key and menu. A key that closed the list without using it (Tab)
    // goes on as the combo box's own.
    static bool DroppedListKey(HWND combo, QKeyEvent& key, MSG& msg)
    {
        bool toQt = DispatchSystem(msg, false).toQt;
        if (std::optional<MSG> ch = CharacterOf(key, msg); ch && Lookup(combo))
            toQt = DispatchSystem(*ch, false).toQt && toQt;
        if (toQt && Lookup(combo) && !IsDroppedList(combo))
            return Handle(combo, key);
        return !toQt;
    }
    // The same for a list of a combo box that is not the layer's: the
    // keys that go on are Qt's, the list's own (its highlight moves) or,
    // once the key closed the list (Tab), the combo box's (the dialog moves
    // the keyboard on). No shortcut and no window under the list sees a key.
    static bool ToolkitListKey(QComboBox& combo, QKeyEvent& key)
    {
        key.accept();
        if (key.type() != QEvent::KeyPress)
            return true;
        const MSG msg = MessageOf(nullptr, key);
        const bool ctrl = (key.modifiers() & Qt::ControlModifier) != 0;
        bool goesOn = platform::ui::DroppedListKey(combo, msg.message, msg.wParam, ctrl);
        if (std::optional<MSG> ch = CharacterOf(key, msg))
            goesOn = platform::ui::DroppedListKey(combo, ch->message, ch->wParam, ctrl) && goesOn;
        if (!goesOn)
            return true;
        if (combo.view()->isVisible())
            return false;
        const std::unique_ptr<QKeyEvent> again(key.clone());
        QCoreApplication::sendEvent(&combo, again.get());
        return true;
    }
    // Accelerators of the top-level window (never its owner's), then the
    // dialog manager, then the window's menu bar: Alt and a title's
    // mnemonic open its menu, F10 gives the bar the keyboard.
    static bool RunLoopTranslation(HWND target, MSG& msg, bool f10)
    {
        HWND top = TopLevelOf(target);
        WindowRecord* t = Lookup(top);
        if (t && t->accel && TranslateAccelerator(top, t->accel, &msg))
            return true;
        if (t && t->dialog && IsDialogMessage(top, &msg))
            return true;
        MenuBarWidget* bar = MenuBarOf(top);
        if (!bar)
            return false;
        if (msg.message == WM_SYSCHAR)
            return bar->OpenByMnemonic(Upper(static_cast<wchar_t>(msg.wParam)));
        if (f10)
            bar->ToggleKeyboard();
        return f10;
    }

    // A key that closed a dropped list and left the keyboard on its combo
    // box (Esc, Return, F4, Alt+Up/Down): while it is held down, its repeats
    // are the list's too, so holding Esc closes the list, not the dialog
    // under it. The X server repeats a held key as a release and a press
    // made at the same moment; Qt marks the pair as a repeat only when it
    // has read the press by the time it hands on the release, which a busy
    // or an idle program often has not, so the times decide. The key's own
    // release is kept back as well, as it may be a repeat's; a press of the
    // key later than that, or of any other key, is pressed anew and ends it.
    void NoteListClosedBy(const QKeyEvent& key, bool closedHere)
    {
        if (key.type() == QEvent::KeyPress && closedHere)
            held = HeldKey{key.key()};
    }
    bool HeldAfterList(const QKeyEvent& key)
    {
        if (!held.key)
            return false;
        if (key.key() != held.key) {
            if (key.type() == QEvent::KeyPress)
                held = {};
            return false;
        }
        if (key.type() == QEvent::KeyRelease) {
            held.releasedAt = key.timestamp();
            held.released = true;
            return true;
        }
        if (key.isAutoRepeat() || (held.released && key.timestamp() - held.releasedAt <= kRepeatPairMs))
            return true;
        if (key.type() == QEvent::KeyPress)
            held = {};
        return false;
    }

    // The most the X server's times of a repeat's release and press lie
    // apart; no hand presses a key again that soon.
    static constexpr quint64 kRepeatPairMs = 10;
    struct HeldKey {
        int key = 0;
        bool released = false;
        quint64 releasedAt = 0;
    };
    HeldKey held;
    HWND loneAlt = nullptr; // the top-level window where Alt went down alone
    const QKeyEvent* last = nullptr;
    int lastKey = 0;
    quint64 lastTime = 0;
    QPointer<QWidget> lastReceiver;
    QEvent::Type lastType = QEvent::None;
    bool lastResult = false;
};

} // namespace

namespace platform::ui {

void InstallKeyboardFilter()
{
    static KeyboardFilter* filter = nullptr;
    if (filter || !QApplication::instance())
        return;
    filter = new KeyboardFilter;
    filter->setParent(QApplication::instance());
    QApplication::instance()->installEventFilter(filter);
    platform::SetAcceleratorHandleFunctions({[](const ACCEL* entries, int count) -> HACCEL {
                                                 return new CAcceleratorTable(
                                                     std::vector<ACCEL>(entries, entries + count));
                                             },
                                             [](HACCEL handle) { delete handle; }});
}

} // namespace platform::ui
