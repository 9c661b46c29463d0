/*
 * Implements the slider, the progress bar and the up-down as window classes that answer the TBM_,
 * PBM_ and UDM_ messages. The first two translate them to a Qt widget that holds the values; the
 * up-down paints itself and keeps its values in UpDownState. The class objects are shared and
 * constant, so whatever belongs to one window lives in its record or widget. User actions go out
 * as scroll messages, and their handlers may destroy the control: code that goes on afterwards
 * keeps the handle and looks the record up again. The control classes at the end create these
 * windows and wrap some of the messages.
 */
#include "platform/ui/ControlClass.h"

#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace platform::ui {

namespace {

// ---------------------------------------------------------------- slider

UINT ScrollMessage(const WindowRecord& rec) { return (rec.style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL; }

// Exists because initStyleOption is protected in QSlider: only a subclass can ask the style for
// the thumb of this very slider.
class SliderHost : public QSlider {
public:
    using QSlider::QSlider;
    // Where the style draws the thumb at the current position.
    QRect ThumbRect() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }
};

class SliderWindowClass : public WindowClass {
public:
    QWidget* CreateWidget(WindowRecord& rec, QWidget* parent) const override
    {
        auto* s = new SliderHost((rec.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        // Starting values until messages change them. The page step stays at 20 when a later
        // message sets another range.
        s->setRange(0, 100);
        s->setSingleStep(1);
        s->setPageStep(20);
        if (rec.style & TBS_VERT) {
            // The minimum is at the top, as on Windows.
            s->setInvertedAppearance(true);
            // Goes with the inverted appearance: with that alone, the Up key would still raise the
            // value and so move the thumb down.
            s->setInvertedControls(true);
        }
        s->setTickPosition((rec.style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
        return s;
    }
    void Attach(WindowRecord& rec) const override
    {
        auto* s = Widget<QSlider>(rec);
        // The handlers capture the handle and not the record, and look it up when they run, since
        // the record can be gone by then.
        const HWND h = rec.handle;
        // Only the user's actions report: actionTriggered and the drag signals
        // never fire for setValue. The position is already the new one.
        QObject::connect(s, &QAbstractSlider::actionTriggered, s, [h, s](int action) {
            WindowRecord* r = Lookup(h);
            if (!r)
                return;
            static constexpr struct {
                int action;
                int code;
            } kCodes[] = {
                {QAbstractSlider::SliderSingleStepAdd, TB_LINEDOWN}, {QAbstractSlider::SliderSingleStepSub, TB_LINEUP},
                {QAbstractSlider::SliderPageStepAdd, TB_PAGEDOWN},   {QAbstractSlider::SliderPageStepSub, TB_PAGEUP},
                {QAbstractSlider::SliderToMinimum, TB_TOP},          {QAbstractSlider::SliderToMaximum, TB_BOTTOM},
                {QAbstractSlider::SliderMove, TB_THUMBTRACK},
            };
            for (const auto& k : kCodes)
                if (k.action == action) {
                    // Actions without an entry in the table, such as SliderNoAction, report
                    // nothing.
                    NotifyScroll(h, ScrollMessage(*r), k.code, s->sliderPosition());
                    // A key or page step is complete at once, so its end is reported right away,
                    // provided the first handler left the window alive. A drag sends only
                    // TB_THUMBTRACK here; its end comes with sliderReleased.
                    if (k.code != TB_THUMBTRACK && Lookup(h))
                        NotifyScroll(h, ScrollMessage(*Lookup(h)), TB_ENDTRACK, 0);
                }
        });
        QObject::connect(s, &QAbstractSlider::sliderReleased, s, [h, s] {
            WindowRecord* r = Lookup(h);
            if (!r)
                return;
            const UINT m = ScrollMessage(*r);
            NotifyScroll(h, m, TB_THUMBPOSITION, s->sliderPosition());
            NotifyScroll(h, m, TB_ENDTRACK, 0);
        });
    }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        auto* s = Widget<SliderHost>(rec);
        switch (msg) {
        case TBM_GETPOS:
            // The slider position and not value(): while actionTriggered is being handled the
            // value is still the old one, and a scroll handler that asks here must get the
            // position it was just told.
            return s->sliderPosition();
        case TBM_SETPOS:
            // Qt clamps the value to the range. The change is not reported, as setValue triggers
            // no action.
            s->setValue(static_cast<int>(lParam));
            return 0;
        case TBM_SETRANGE:
            // The minimum is in the low word and the maximum in the high word, both unsigned:
            // 0x00640000 means 0 to 100. Negative or larger limits need the two separate messages
            // below.
            s->setRange(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
            return 0;
        case TBM_SETRANGEMIN:
            // A minimum above the current maximum takes the maximum along, and TBM_SETRANGEMAX
            // does the same downwards, so the range never turns over.
            s->setMinimum(static_cast<int>(lParam));
            return 0;
        case TBM_SETRANGEMAX:
            s->setMaximum(static_cast<int>(lParam));
            return 0;
        case TBM_GETRANGEMIN:
            return s->minimum();
        case TBM_GETRANGEMAX:
            return s->maximum();
        case TBM_SETPAGESIZE: {
            const int old = s->pageStep();
            s->setPageStep(static_cast<int>(lParam));
            return old;
        }
        case TBM_GETPAGESIZE:
            return s->pageStep();
        case TBM_SETLINESIZE: {
            const int old = s->singleStep();
            s->setSingleStep(static_cast<int>(lParam));
            return old;
        }
        case TBM_GETLINESIZE:
            return s->singleStep();
        case TBM_SETTICFREQ:
            s->setTickInterval(static_cast<int>(wParam));
            return 0;
        case TBM_GETTHUMBRECT:
            // A null pointer is ignored. The right and bottom edges are exclusive, so they are
            // computed from the size: a thumb at 40 that is 11 wide ends at 51, where
            // QRect::right() would say 50.
            if (auto* out = reinterpret_cast<RECT*>(lParam)) {
                const QRect r = s->ThumbRect();
                *out = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
            }
            return 0;
        case WM_GETDLGCODE:
            // Claims the arrow keys, which a dialog would otherwise use to move between controls.
            return DLGC_WANTARROWS;
        default:
            return WindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CSliderCtrl>(); }
};

// ---------------------------------------------------------------- progress

struct ProgressState : ControlState {
    // The amount PBM_STEPIT advances by until PBM_SETSTEP changes it.
    int step = 10;
};

class ProgressWindowClass : public WindowClass {
public:
    QWidget* CreateWidget(WindowRecord& rec, QWidget* parent) const override
    {
        rec.state = std::make_unique<ProgressState>();
        auto* p = new QProgressBar(parent);
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        return p;
    }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        auto* p = Widget<QProgressBar>(rec);
        // Sets a position and returns the one before, as the messages using it must. The clamp is
        // needed because QProgressBar ignores a value outside its range instead of moving to the
        // nearer end.
        auto set = [p](int v) {
            const int old = p->value();
            p->setValue(std::clamp(v, p->minimum(), p->maximum()));
            return static_cast<LRESULT>(old);
        };
        switch (msg) {
        case PBM_SETRANGE: {
            const LRESULT old = MAKELPARAM(p->minimum(), p->maximum());
            p->setRange(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
            return old;
        }
        case PBM_SETRANGE32: {
            // The old range comes back packed in two 16-bit words, so wider limits are cut in this
            // result; PBM_GETRANGE returns either limit in full.
            const LRESULT old = MAKELPARAM(p->minimum(), p->maximum());
            p->setRange(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
            return old;
        }
        case PBM_GETRANGE:
            return wParam ? p->minimum() : p->maximum();
        case PBM_SETPOS:
            return set(static_cast<int>(static_cast<std::intptr_t>(wParam)));
        case PBM_DELTAPOS:
            // Moves by a signed amount and stops at the ends, unlike PBM_STEPIT, which wraps at
            // the maximum.
            return set(p->value() + static_cast<int>(static_cast<std::intptr_t>(wParam)));
        case PBM_SETSTEP: {
            auto& st = static_cast<ProgressState&>(*rec.state);
            const int old = st.step;
            st.step = static_cast<int>(static_cast<std::intptr_t>(wParam));
            return old;
        }
        case PBM_STEPIT: {
            // Stepping past the end starts again from the beginning, as Windows does.
            const int old = p->value();
            // The part beyond the maximum is carried over: in 0 to 100 with a step of 10, 95 goes
            // to 5. Landing exactly on 100 stays there, and the step after that gives 10. A
            // negative step stops at the minimum through the clamp.
            int next = old + static_cast<ProgressState&>(*rec.state).step;
            if (next > p->maximum())
                next = p->minimum() + (next - p->maximum());
            p->setValue(std::clamp(next, p->minimum(), p->maximum()));
            return old;
        }
        case PBM_GETPOS:
            return p->value();
        default:
            return WindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CProgressCtrl>(); }
};

// ---------------------------------------------------------------- up-down

struct UpDownState : ControlState {
    // Lower may be greater than upper, so code that needs ordered limits takes the min and max of
    // the two.
    int lower = 100; // Windows' initial range runs from 100 down to 0
    int upper = 0;
    int pos = 0;
    HWND buddy = nullptr;
    HWND alignedTo = nullptr; // the buddy already made room for this control
    int pressed = 0;          // +1 up arrow, -1 down arrow
    bool keyStepped = false;  // an arrow key in the buddy stepped it: its release ends the steps
    bool overPressed = false; // the pointer is over the pressed arrow: held, it repeats
    // The timer is a child of the widget and is deleted with it; the QPointer then turns null
    // instead of dangling.
    QPointer<QTimer> repeat;  // single-shot: the first wait, then the repeat interval
};

// An arrow held down steps again after a wait and then at a steady rate, as
// long as the pointer stays on it (both far above the 10 ms floor of the layer's timers).
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

// The cast is unchecked: the record must belong to an up-down whose Attach has run. UpDownBuddyKey
// compares the class first for that reason.
UpDownState& UpDown(WindowRecord& rec) { return static_cast<UpDownState&>(*rec.state); }

void ShowInBuddy(WindowRecord& rec)
{
    UpDownState& st = UpDown(rec);
    if (!(rec.style & UDS_SETBUDDYINT) || !Lookup(st.buddy))
        return;
    std::wstring text = std::to_wstring(st.pos);
    if (!(rec.style & UDS_NOTHOUSANDS) && (st.pos >= 1000 || st.pos <= -1000)) {
        // Widened before the sign is dropped, because the negative of the smallest int does not
        // fit an int.
        std::wstring digits = std::to_wstring(st.pos < 0 ? -static_cast<long long>(st.pos) : st.pos);
        // Commas go in from the right: 1234567 becomes 1234,567 and then 1,234,567. The loop stops
        // before index 0, so 123456 gets no leading comma; the minus sign is added afterwards and
        // does not disturb the count.
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<std::size_t>(i), 1, L',');
        text = (st.pos < 0 ? L"-" : L"") + digits;
    }
    Send(st.buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Puts the up-down beside its buddy, taking its width from the buddy.
void AlignToBuddy(WindowRecord& rec)
{
    UpDownState& st = UpDown(rec);
    WindowRecord* b = Lookup(st.buddy);
    // Both must have the same parent, since the geometry used below is relative to it. A buddy
    // that has already made room is left alone, or it would shrink at every call.
    if (!b || !(rec.style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || b->parent != rec.parent || st.alignedTo == st.buddy)
        return;
    // Recorded before anything moves: the MoveWindow below can bring a WM_SIZE, which calls this
    // function again.
    st.alignedTo = st.buddy;
    QRect g = b->widget->geometry();
    const int w = rec.widget->width();
    QRect mine;
    // With a buddy at 10, 80 wide, and an up-down 16 wide, right alignment puts the up-down at 74
    // and leaves the buddy 10 to 74. Left alignment puts it at 10, and the buddy starts at 26 with
    // its right edge unchanged.
    if (rec.style & UDS_ALIGNRIGHT) {
        mine = QRect(g.right() + 1 - w, g.top(), w, g.height());
        g.setWidth(g.width() - w);
    } else {
        mine = QRect(g.left(), g.top(), w, g.height());
        g.setLeft(g.left() + w);
    }
    b->widget->setGeometry(g);
    CWnd::FromHandle(rec.handle)
        ->MoveWindow(RECT{mine.left(), mine.top(), mine.left() + mine.width(), mine.top() + mine.height()});
}

class UpDownWindowClass : public PaintedWindowClass {
public:
    void Attach(WindowRecord& rec) const override
    {
        rec.state = std::make_unique<UpDownState>();
        if (rec.style & UDS_AUTOBUDDY) {
            // The buddy is the control made just before.
            if (WindowRecord* p = Lookup(rec.parent)) {
                auto self = std::find(p->children.begin(), p->children.end(), rec.handle);
                // The first child has no predecessor and so gets no buddy. The handle is only
                // stored here; making room waits until the control has its size.
                if (self != p->children.begin() && self != p->children.end())
                    UpDown(rec).buddy = *(self - 1);
            }
        }
    }
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CSpinButtonCtrl>(); }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        UpDownState& st = UpDown(rec);
        switch (msg) {
        case WM_CREATE:
            return 0;
        case WM_SIZE:
            AlignToBuddy(rec); // once placed, beside the buddy
            return 0;
        case WM_PAINT:
            Paint(rec);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            CWnd::FromHandle(rec.handle)->Invalidate(false);
            return 0;
        case WM_LBUTTONDOWN: {
            // Kept because Step notifies the parent, which may destroy this window; rec and st
            // must not be touched afterwards without a new lookup.
            const HWND h = rec.handle;
            st.pressed = ArrowAt(rec, lParam);
            st.overPressed = true;
            Step(rec, st.pressed);
            // The button may also have been released while a handler ran; pressed is then 0 and no
            // repeat starts.
            if (WindowRecord* alive = Lookup(h); alive && UpDown(*alive).pressed)
                StartRepeat(*alive, kRepeatDelayMs);
            return 0;
        }
        case WM_MOUSEMOVE:
            // Leaving the arrow only pauses the repeat, and coming back resumes it. InClient is
            // needed as well because ArrowAt only tells the halves apart and assigns a point far
            // outside to one of them too.
            if (st.pressed)
                st.overPressed = ArrowAt(rec, lParam) == st.pressed && InClient(rec, lParam);
            return 0;
        case WM_LBUTTONUP:
            if (st.pressed) {
                // Cleared before the notification, so a timer tick arriving while its handler runs
                // does not step again.
                st.pressed = 0;
                if (st.repeat)
                    st.repeat->stop();
                NotifyScroll(rec.handle, (rec.style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, SB_ENDSCROLL, st.pos);
            }
            return 0;
        case UDM_SETRANGE:
            // The order is the reverse of the slider's: the upper limit is in the low word, the
            // lower one in the high word, both signed. 0x00000064 means lower 0 and upper 100. The
            // position is not adjusted here.
            st.upper = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
            st.lower = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
            return 0;
        case UDM_SETRANGE32:
            st.lower = static_cast<int>(static_cast<std::intptr_t>(wParam));
            st.upper = static_cast<int>(lParam);
            return 0;
        case UDM_GETRANGE:
            return MAKELPARAM(st.upper, st.lower);
        case UDM_GETRANGE32:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = st.lower;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = st.upper;
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            // Set by code: shown in the buddy, reported to no one.
            const int old = st.pos;
            // The older message carries a signed 16-bit position in the low word; the other uses
            // the parameter as an int.
            const int v = msg == UDM_SETPOS ? static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)))
                                            : static_cast<int>(lParam);
            // std::clamp requires ordered limits, and an inverted range has them the other way
            // round.
            st.pos = std::clamp(v, std::min(st.lower, st.upper), std::max(st.lower, st.upper));
            ShowInBuddy(rec);
            return old;
        }
        case UDM_GETPOS:
        case UDM_GETPOS32: {
            // Takes over what the user typed since the last step or set, so the answer matches the
            // edit.
            ReadBuddy(rec);
            if (msg == UDM_GETPOS32) {
                if (lParam)
                    *reinterpret_cast<BOOL*>(lParam) = FALSE;
                return st.pos;
            }
            return MAKELPARAM(st.pos, 0);
        }
        case UDM_SETBUDDY: {
            const HWND old = st.buddy;
            // Returns the previous buddy. The new one makes room at once if an alignment style
            // asks for it, but its text stays until the position is next shown.
            st.buddy = reinterpret_cast<HWND>(wParam);
            AlignToBuddy(rec);
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(st.buddy);
        case WM_GETDLGCODE:
            // Asks the dialog for no keys; the arrow keys arrive through the buddy instead, by way
            // of UpDownBuddyKey.
            return 0;
        default:
            return PaintedWindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }

    // Up and Down in the buddy step the control as a click on its arrows
    // does; the key's release ends the steps as the button's does.
    static void BuddyKey(WindowRecord& rec, UINT msg, WPARAM key)
    {
        UpDownState& st = UpDown(rec);
        if (msg == WM_KEYDOWN) {
            // Set before Step, after which the state may be gone. A key held down steps at each
            // WM_KEYDOWN but ends with a single SB_ENDSCROLL, and a release without a step before
            // it reports nothing.
            st.keyStepped = true;
            Step(rec, key == VK_UP ? 1 : -1);
        } else if (st.keyStepped) {
            st.keyStepped = false;
            NotifyScroll(rec.handle, (rec.style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, SB_ENDSCROLL, st.pos);
        }
    }

private:
    // +1 for the up (or right) arrow, which increases the position, -1 for the other.
    static int ArrowAt(const WindowRecord& rec, LPARAM lParam)
    {
        const bool horz = rec.style & UDS_HORZ;
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        // Splits the control with the same integer halves as PaintArrows, so clicks match the
        // drawing: at a height of 23, y = 10 is the up arrow and y = 11 the down arrow.
        const bool first = horz ? x < rec.backing.width() / 2 : y < rec.backing.height() / 2;
        return horz ? (first ? -1 : 1) : (first ? 1 : -1);
    }
    static bool InClient(const WindowRecord& rec, LPARAM lParam)
    {
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        return x >= 0 && y >= 0 && x < rec.backing.width() && y < rec.backing.height();
    }
    // Arms the repeat; each tick steps while the pointer is on the pressed arrow.
    static void StartRepeat(WindowRecord& rec, int delayMs)
    {
        UpDownState& st = UpDown(rec);
        // Made once per control and then reused; start() on a running timer begins the wait anew.
        if (!st.repeat) {
            auto* timer = new QTimer(rec.widget);
            timer->setSingleShot(true);
            st.repeat = timer;
            const HWND h = rec.handle;
            QObject::connect(timer, &QTimer::timeout, timer, [h] {
                WindowRecord* r = Lookup(h);
                if (!r || !UpDown(*r).pressed)
                    return;
                // With the pointer off the arrow the tick does nothing, but the timer is armed
                // again below so that stepping can resume.
                if (UpDown(*r).overPressed)
                    Step(*r, UpDown(*r).pressed);
                // Armed only after the step has returned, so a slow handler delays the next step
                // instead of letting ticks pile up. The step may have destroyed the control, hence
                // the second lookup.
                if (WindowRecord* alive = Lookup(h); alive && UpDown(*alive).pressed)
                    StartRepeat(*alive, kRepeatIntervalMs);
            });
        }
        st.repeat->start(delayMs);
    }
    // A buddy holding a number the user typed gives the position, clamped to
    // the range; returns the number as typed (the position when there is none).
    static long long ReadBuddy(WindowRecord& rec)
    {
        UpDownState& st = UpDown(rec);
        CWnd* buddy = CWnd::FromHandle(st.buddy);
        if (!buddy || !(rec.style & UDS_SETBUDDYINT))
            return st.pos;
        std::wstring t = buddy->GetWindowText();
        // ShowInBuddy writes thousands separators, which the number parser would stop at.
        std::erase(t, L',');
        if (t.empty())
            return st.pos;
        wchar_t* end = nullptr;
        const long long v = std::wcstoll(t.c_str(), &end, 10);
        // Text that is not a whole number, such as 12a or a lone minus sign, leaves the position
        // as it was.
        if (!end || *end != 0)
            return st.pos;
        // The position is clamped but the result is not: with 0 to 100 and 150 typed, the position
        // becomes 100 and 150 is returned. Step compares against that to see whether the edit
        // needs rewriting.
        st.pos = static_cast<int>(std::clamp<long long>(v, std::min(st.lower, st.upper), std::max(st.lower, st.upper)));
        return v;
    }
    static void Step(WindowRecord& rec, int direction)
    {
        const HWND h = rec.handle;
        // Read first, so that the step starts from what the edit shows and not from an older
        // position.
        const long long shown = ReadBuddy(rec);
        UpDownState& st = UpDown(rec);
        // With an inverted range (lower > upper) "up" moves toward upper all the same.
        const int delta = st.lower <= st.upper ? direction : -direction;
        NMUPDOWN nm;
        nm.hdr.code = UDN_DELTAPOS;
        nm.iPos = st.pos;
        nm.iDelta = delta;
        // The parent is asked before anything changes. The delta is read back from the structure
        // below, so a handler can alter the size of the step.
        if (NotifyParent(h, nm.hdr) != 0 || !Lookup(h))
            return; // the parent refused the change
        const int lo = std::min(st.lower, st.upper), hi = std::max(st.lower, st.upper);
        // Computed in 64 bits so that a step near the limits of int cannot overflow. In the
        // initial range, 100 down to 0, the up arrow has delta -1 and goes from 50 to 49.
        long long next = static_cast<long long>(st.pos) + nm.iDelta;
        // Wrapping goes to the opposite end itself and does not carry the excess: from 100 a delta
        // of 5 gives 0, not 4.
        if (next > hi)
            next = (rec.style & UDS_WRAP) ? lo : hi;
        if (next < lo)
            next = (rec.style & UDS_WRAP) ? hi : lo;
        // A number typed outside the range steps from the end it is clamped to,
        // and the edit shows where it went, also where the step stayed at that end.
        if (next == shown)
            return;
        // With 150 typed in a range of 0 to 100, an up step ends at 100, which differs from the
        // 150 shown, so it is still written and reported. The buddy is updated before the report,
        // so a handler reading the edit finds the new number.
        st.pos = static_cast<int>(next);
        ShowInBuddy(rec);
        NotifyScroll(h, (rec.style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, SB_THUMBPOSITION, st.pos);
    }
    static void Paint(WindowRecord& rec)
    {
        // A function of its own, so that its paint context has ended before a QPainter opens on
        // the same backing.
        PaintArrows(rec);
        if (rec.widget->hasFocus()) {
            QPainter p(&rec.backing);
            DrawFocusFrame(p, rec.widget, QRect(QPoint(1, 1), rec.backing.size() - QSize(2, 2)));
        }
    }
    static void PaintArrows(WindowRecord& rec)
    {
        CPaintDC dc(CWnd::FromHandle(rec.handle));
        const int w = rec.backing.width(), h = rec.backing.height();
        dc.FillSolidRect(RECT{0, 0, w, h}, 0xF0F0F0);
        const bool horz = rec.style & UDS_HORZ;
        const RECT a = horz ? RECT{0, 0, w / 2, h} : RECT{0, 0, w, h / 2};
        const RECT b = horz ? RECT{w / 2, 0, w, h} : RECT{0, h / 2, w, h};
        for (const RECT& r : {a, b}) {
            CPen pen(PS_SOLID, 1, 0xA0A0A0);
            CPen* old = dc.SelectObject(&pen);
            dc.MoveTo(r.left, r.top);
            dc.LineTo(r.right - 1, r.top);
            dc.LineTo(r.right - 1, r.bottom - 1);
            dc.LineTo(r.left, r.bottom - 1);
            dc.LineTo(r.left, r.top);
            // The old pen goes back before the local one is destroyed at the end of the loop body,
            // so the context does not keep a dead pen selected.
            dc.SelectObject(old);
        }
        // Arrow heads: small filled triangles drawn row by row.
        auto arrow = [&](const RECT& r, bool pointsUpOrLeft) {
            const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
            // Row i is 2 * i + 1 pixels long, so 1, 3 and 5. For up or left the offset d runs -1,
            // 0, 1 and the tip comes first; for the other direction it runs 1, 0, -1 and the tip
            // comes last.
            for (int i = 0; i < 3; ++i) {
                const int d = pointsUpOrLeft ? i - 1 : 1 - i;
                if (horz)
                    dc.FillSolidRect(RECT{cx + d, cy - i, cx + d + 1, cy + i + 1}, 0x000000);
                else
                    dc.FillSolidRect(RECT{cx - i, cy + d, cx + i + 1, cy + d + 1}, 0x000000);
            }
        };
        arrow(a, true);
        arrow(b, false);
    }
};

} // namespace

// Offers a key of an edit to the up-down that has it as buddy, found among the edit's siblings.
// True means an enabled up-down with UDS_ARROWKEYS took the key, press or release; false leaves it
// to the caller.
bool UpDownBuddyKey(HWND buddy, UINT msg, WPARAM key)
{
    const WindowRecord* b = Lookup(buddy);
    const WindowRecord* parent = b ? Lookup(b->parent) : nullptr;
    if (!parent || (key != VK_UP && key != VK_DOWN) || (msg != WM_KEYDOWN && msg != WM_KEYUP))
        return false;
    for (HWND h : parent->children) {
        WindowRecord* r = Lookup(h);
        if (r && r->cls == &UpDownClass() && (r->style & UDS_ARROWKEYS) && r->enabled && UpDown(*r).buddy == buddy) {
            // The walk ends right after this call, as the handlers it runs may change the list of
            // children being walked.
            UpDownWindowClass::BuddyKey(*r, msg, key);
            return true;
        }
    }
    return false;
}

const WindowClass& SliderClass()
{
    static const SliderWindowClass cls;
    return cls;
}

const WindowClass& ProgressClass()
{
    static const ProgressWindowClass cls;
    return cls;
}

// The single instance also serves as the identity of the class: UpDownBuddyKey recognises an
// up-down by comparing a record's class pointer with this address.
const WindowClass& UpDownClass()
{
    static const UpDownWindowClass cls;
    return cls;
}

} // namespace platform::ui

using namespace platform::ui;

bool CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateOfClass(SliderClass(), parent, rect, id, {}, style | WS_CHILD);
}

bool CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateOfClass(ProgressClass(), parent, rect, id, {}, style | WS_CHILD);
}

bool CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CreateOfClass(UpDownClass(), parent, rect, id, {}, style | WS_CHILD))
        return false;
    // By now Attach has found an automatic buddy and the control has its width, which the
    // alignment uses. If a WM_SIZE has already aligned it, this call changes nothing.
    if (WindowRecord* rec = Lookup(m_hWnd))
        AlignToBuddy(*rec);
    return true;
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper)
{
    // The limits are written straight into the caller's variables through the message parameters.
    SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}

int CSpinButtonCtrl::GetPos32(bool* error)
{
    BOOL e = FALSE;
    const int pos = static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&e)));
    if (error)
        *error = e != 0;
    return pos;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    // A null buddy detaches the control. The message answers with the handle held before, so the
    // result is the former buddy.
    return FromHandle(reinterpret_cast<HWND>(
        SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->GetSafeHwnd() : nullptr))));
}

CWnd* CSpinButtonCtrl::GetBuddy() { return FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
