#include "platform/ui/Keyboard.h"

#include "platform/ui/Controls.h"
#include "platform/ui/MenuBarWidget.h"
#include "platform/ui/ModalLoops.h"
#include "platform/ui/WindowRecord.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <iterator>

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

// The letter after a single '&' of a control's text, upper case; 0 when none.
wchar_t MnemonicOf(const std::wstring& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&')
            continue;
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        const wchar_t c = text[i + 1];
        return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    }
    return 0;
}

bool CanFocus(WindowRecord* r)
{
    return r && r->enabled && (r->style & WS_TABSTOP) && r->widget && !r->widget->isHidden();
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

HWND FocusedIn(HWND dialog)
{
    WindowRecord* f = RecordOf(QApplication::focusWidget());
    return f && TopLevelOf(f->handle) == dialog ? f->handle : nullptr;
}

void FocusControl(HWND h)
{
    if (CWnd* w = CWnd::FromHandle(h))
        w->SetFocus();
}

bool MoveTabFocus(HWND dialog, HWND from, bool backwards)
{
    std::vector<HWND> all;
    CollectControls(dialog, all);
    if (all.empty())
        return false;
    const auto n = static_cast<std::ptrdiff_t>(all.size());
    std::ptrdiff_t at = std::find(all.begin(), all.end(), from) - all.begin();
    if (at >= n)
        at = backwards ? 0 : n - 1;
    for (std::ptrdiff_t step = 1; step <= n; ++step) {
        const std::ptrdiff_t i = ((at + (backwards ? -step : step)) % n + n) % n;
        const HWND next = all[static_cast<std::size_t>(i)];
        if (CanFocus(Lookup(next))) {
            FocusControl(next);
            // An edit reached by Tab has all its text selected.
            if (Send(next, WM_GETDLGCODE) & DLGC_HASSETSEL)
                Send(next, EM_SETSEL, 0, -1);
            return true;
        }
    }
    return false;
}

bool RunMnemonic(HWND dialog, wchar_t letter)
{
    std::vector<HWND> all;
    CollectControls(dialog, all);
    for (std::size_t i = 0; i < all.size(); ++i) {
        WindowRecord* r = Lookup(all[i]);
        if (!r || !r->enabled || MnemonicOf(TextOf(all[i])) != letter)
            continue;
        const LRESULT code = Send(all[i], WM_GETDLGCODE);
        if (code & DLGC_STATIC) {
            // A label gives the focus to the next control that takes it.
            for (std::size_t j = i + 1; j < all.size(); ++j)
                if (CanFocus(Lookup(all[j]))) {
                    FocusControl(all[j]);
                    return true;
                }
            return false;
        }
        FocusControl(all[i]);
        if (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON))
            Send(all[i], BM_CLICK);
        return true;
    }
    return false;
}

} // namespace

bool IsDialogMessage(HWND dialog, MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_CHAR))
        return false;
    // The control the key went to (the focus, for keys from the system).
    HWND focus = msg->hwnd != dialog && TopLevelOf(msg->hwnd) == dialog ? msg->hwnd : FocusedIn(dialog);
    const LRESULT code = focus ? Send(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
    if (code & DLGC_WANTMESSAGE)
        return false;
    const Qt::KeyboardModifiers mods = CurrentModifiers();
    if (msg->message == WM_CHAR)
        return false;
    const auto vk = static_cast<UINT>(msg->wParam);
    if (vk == VK_TAB && !(mods & (Qt::ControlModifier | Qt::AltModifier)) && !(code & DLGC_WANTTAB))
        return MoveTabFocus(dialog, focus, (mods & Qt::ShiftModifier) != 0);
    if (vk == VK_RETURN) {
        UINT id = IDOK;
        HWND from = nullptr;
        if (code & DLGC_DEFPUSHBUTTON || code & DLGC_UNDEFPUSHBUTTON) {
            id = Lookup(focus)->id;
            from = focus;
        } else if (const LRESULT def = Send(dialog, DM_GETDEFID); HIWORD(def) == DC_HASDEFID) {
            id = static_cast<UINT>(LOWORD(def));
        }
        Send(dialog, WM_COMMAND, MAKEWPARAM(static_cast<int>(id), 0), reinterpret_cast<LPARAM>(from));
        return true;
    }
    if (vk == VK_ESCAPE) {
        Send(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return true;
    }
    const bool letter = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
    if (letter && ((mods & Qt::AltModifier) || !(code & (DLGC_WANTCHARS | DLGC_HASSETSEL))) &&
        !(mods & Qt::ControlModifier))
        return RunMnemonic(dialog, static_cast<wchar_t>(vk));
    return false;
}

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
        WindowRecord* rec = widget ? RecordOf(widget) : nullptr;
        if (!rec)
            return false; // not ours (menus, file dialogs): Qt handles it
        if (t == QEvent::ShortcutOverride) {
            e->accept(); // claimed: no Qt shortcut takes the key from the loop
            return true;
        }
        auto* key = static_cast<QKeyEvent*>(e);
        // Typed ahead into a window a box now holds: the box's.
        if (ForwardKeyToModalWindow(widget, *key)) {
            e->accept();
            return true;
        }
        // A key Qt offers to the parents again (the widget ignored it) is the same key.
        if (key == last && t == lastType && lastReceiver && widget != lastReceiver &&
            widget->isAncestorOf(lastReceiver))
            return lastResult;
        last = key;
        lastType = t;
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
        bool result = Handle(rec->handle, *key);
        g_inKey = outer;
        g_keyModifiers = outerMods;
        // Alt pressed and released alone gives the keyboard to the menu bar.
        if (lone && AcceptsInput(rec->handle))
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
    static bool Handle(HWND target, QKeyEvent& key)
    {
        if (!AcceptsInput(target))
            return true;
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
        MSG msg{target, message, vk, lParam, TickMs(), POINT{g.x(), g.y()}};
        if (PreTranslateChain(msg))
            return true;
        if (down && RunLoopTranslation(target, msg, IsPlainF10(key)))
            return true;
        DispatchResult r = DispatchSystem(msg, false);
        bool toQt = r.toQt;
        const QString text = key.text();
        if (down && !text.isEmpty() && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F &&
            !(key.modifiers() & Qt::ControlModifier) && Lookup(target)) {
            MSG ch{target, alt ? WM_SYSCHAR : WM_CHAR, text[0].unicode(), lParam, msg.time, msg.pt};
            const DispatchResult rc = DispatchSystem(ch, true);
            toQt = toQt && rc.toQt && !rc.translated;
        }
        return !toQt;
    }
    // Accelerators of the top-level window (never its owner's), then the
    // dialog manager, then the window's menu bar: Alt+letter opens the menu
    // with that mnemonic, F10 gives the bar the keyboard.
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
        const auto vk = static_cast<UINT>(msg.wParam);
        if (msg.message == WM_SYSKEYDOWN && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')))
            return bar->OpenByMnemonic(static_cast<wchar_t>(vk));
        if (f10)
            bar->ToggleKeyboard();
        return f10;
    }

    HWND loneAlt = nullptr; // the top-level window where Alt went down alone
    const QKeyEvent* last = nullptr;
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
