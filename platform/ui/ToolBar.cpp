/*
 * Implements a toolbar window whose buttons are painted and hit-tested here rather than being
 * child widgets. A window's data lives in a ToolState that Attach creates; messages reach it
 * through DefProc, and painting, hit testing and tips take their geometry from Layout, so they
 * agree on where a button is. Mouse messages drive two indexes, the pressed and the hot button,
 * and a completed click goes to the parent as WM_COMMAND. Most CToolBar methods send messages,
 * while SetStrip, LoadToolBar and GetToolTips look up the record and work on the state directly,
 * after checking its class.
 */
#include "platform/ui/ToolBar.h"

#include "platform/core/Resource.h"
#include "platform/ui/ControlClass.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Resource.h"
#include "platform/ui/ToolTip.h"

#include <QWidget>

#include <algorithm>

namespace platform::ui {

namespace {

// Greys with three equal bytes, so the byte order of a COLORREF makes no difference here.
constexpr COLORREF kFace = 0xF0F0F0;
constexpr COLORREF kShadow = 0xA0A0A0;
constexpr COLORREF kChecked = 0xFAFAFA;
constexpr COLORREF kHot = 0xFFFFFF;
constexpr int kButtonPadding = 7; // around the image: the button is 23x22 for a 16x15 image
constexpr int kSeparatorWidth = 8, kMargin = 2;

// Per-window data. The indexes pressed and hot refer to positions in buttons, so whatever removes
// or reorders buttons must reset them. The heights derive from the image size: a 15-pixel image
// gives a 22-pixel button and a 26-pixel bar.
struct ToolState : ControlState {
    std::vector<TBBUTTON> buttons;
    QImage strip;
    int imageWidth = CToolBar::kImageWidth, imageHeight = CToolBar::kImageHeight;
    int pressed = -1; // index of the button under a held press
    int hot = -1;     // index of the button under the pointer
    std::unique_ptr<CToolTipCtrl> tips;
    int ButtonWidth() const { return imageWidth + kButtonPadding; }
    int ButtonHeight() const { return imageHeight + kButtonPadding; }
    int BarHeight() const { return ButtonHeight() + 2 * kMargin; }
};

// Unchecked cast: valid only for a record of ToolBarClass whose Attach has already stored the
// ToolState.
ToolState& State(WindowRecord& rec) { return static_cast<ToolState&>(*rec.state); }

bool IsSeparator(const TBBUTTON& b) { return (b.fsStyle & TBSTYLE_SEP) != 0; }

// The buttons' rectangles from the left, hidden ones empty.
std::vector<RECT> Layout(const ToolState& st)
{
    // One rectangle per button, hidden ones included, so an index into the result is also an index
    // into st.buttons.
    std::vector<RECT> out;
    int x = kMargin;
    for (const TBBUTTON& b : st.buttons) {
        if (b.fsState & TBSTATE_HIDDEN) {
            // x does not advance, so the buttons after a hidden one close up to the left.
            out.push_back(RECT{x, kMargin, x, kMargin});
            continue;
        }
        // A separator has no image; a positive iBitmap is its width instead. With 16-pixel images,
        // a button, a default separator and a button span 2 to 25, 25 to 33 and 33 to 56.
        const int w = IsSeparator(b) ? (b.iBitmap > 0 ? b.iBitmap : kSeparatorWidth) : st.ButtonWidth();
        out.push_back(RECT{x, kMargin, x + w, kMargin + st.ButtonHeight()});
        x += w;
    }
    return out;
}

// Finds the first button with the command id, or -1. Separators are skipped, because their
// idCommand must not match a real command.
int IndexOf(const ToolState& st, WPARAM id)
{
    for (std::size_t i = 0; i < st.buttons.size(); ++i)
        if (!IsSeparator(st.buttons[i]) && st.buttons[i].idCommand == static_cast<int>(id))
            return static_cast<int>(i);
    return -1;
}

// The button under a client point, or -1 for a gap, a separator or the margin. Right and bottom
// edges are exclusive, so neighbours never both match and the empty rectangle of a hidden button
// matches nothing.
int ButtonAt(const ToolState& st, POINT p)
{
    const std::vector<RECT> rects = Layout(st);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        if (!IsSeparator(st.buttons[i]) && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Copies one image out of the strip, where images lie side by side: index 2 at width 16 starts at
// column 32. The loops also stop at the strip's edges, so a missing strip or an index past its end
// draws nothing. Fully transparent pixels leave the background as it is.
void DrawImage(CDC& dc, const ToolState& st, int index, int x, int y, bool enabled)
{
    const QImage& strip = st.strip;
    const int sx = index * st.imageWidth;
    for (int j = 0; j < st.imageHeight && j < strip.height(); ++j)
        for (int i = 0; i < st.imageWidth && sx + i < strip.width(); ++i) {
            const QRgb c = strip.pixel(sx + i, j);
            if (qAlpha(c) == 0)
                continue;
            if (!enabled) {
                // Greyed: the image's light and dark reduced to two greys.
                dc.SetPixel(x + i, y + j, qGray(c) < 128 ? kShadow : kFace);
                continue;
            }
            dc.SetPixel(x + i, y + j, RGB(qRed(c), qGreen(c), qBlue(c)));
        }
}

void Paint(WindowRecord& rec)
{
    CPaintDC dc(CWnd::FromHandle(rec.handle));
    const ToolState& st = State(rec);
    dc.FillSolidRect(RECT{0, 0, rec.widget->width(), rec.widget->height()}, kFace);
    const std::vector<RECT> rects = Layout(st);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const TBBUTTON& b = st.buttons[i];
        const RECT& r = rects[i];
        if (b.fsState & TBSTATE_HIDDEN)
            continue;
        if (IsSeparator(b)) {
            // A one-pixel line in the middle of the gap: a separator from 25 to 33 gets it at 29.
            const int x = (r.left + r.right) / 2;
            dc.FillSolidRect(RECT{x, r.top + 2, x + 1, r.bottom - 2}, kShadow);
            continue;
        }
        // Checked and pressed look the same, and this look takes precedence over the hot one.
        const bool down = (b.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED)) != 0;
        const bool enabled = (b.fsState & TBSTATE_ENABLED) != 0;
        if (down) {
            dc.FillSolidRect(r, kChecked);
            dc.FillSolidRect(RECT{r.left, r.top, r.right, r.top + 1}, kShadow);
            dc.FillSolidRect(RECT{r.left, r.top, r.left + 1, r.bottom}, kShadow);
        } else if (static_cast<int>(i) == st.hot && enabled) {
            // The flat button under the pointer stands out.
            dc.FillSolidRect(RECT{r.left, r.top, r.right, r.top + 1}, kHot);
            dc.FillSolidRect(RECT{r.left, r.top, r.left + 1, r.bottom}, kHot);
            dc.FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, kShadow);
            dc.FillSolidRect(RECT{r.right - 1, r.top, r.right, r.bottom}, kShadow);
        }
        // The padding of 7 puts 3 pixels before the image and 4 after it, which leaves room to
        // shift it by one when the button is down.
        const int off = down ? 1 : 0;
        DrawImage(dc, st, b.iBitmap, r.left + 3 + off, r.top + 3 + off, enabled);
    }
}

// Sets or clears state bits of the button with the command id; false when there is none.
LRESULT ChangeState(WindowRecord& rec, WPARAM id, BYTE bits, bool set)
{
    ToolState& st = State(rec);
    const int i = IndexOf(st, id);
    if (i < 0)
        return 0;
    BYTE& s = st.buttons[static_cast<std::size_t>(i)].fsState;
    // The other bits of the state stay as they were.
    s = set ? (s | bits) : (s & ~bits);
    rec.Object()->Invalidate();
    return 1;
}

LRESULT HasState(WindowRecord& rec, WPARAM id, BYTE bits)
{
    ToolState& st = State(rec);
    const int i = IndexOf(st, id);
    // An unknown id answers 0, the same as a cleared bit; TB_GETSTATE tells the two apart with -1.
    return i < 0 ? 0 : (st.buttons[static_cast<std::size_t>(i)].fsState & bits) != 0;
}

// Ends a press begun by WM_LBUTTONDOWN. The pressed look is removed wherever the release happens,
// but the command is sent only if the pointer is still on the same button and code has not
// disabled it meanwhile.
void Release(WindowRecord& rec, POINT p)
{
    ToolState& st = State(rec);
    const int i = st.pressed;
    // Cleared before anything is sent, so a handler that runs during WM_COMMAND finds no press
    // pending.
    st.pressed = -1;
    if (i < 0 || i >= static_cast<int>(st.buttons.size()))
        return;
    TBBUTTON& b = st.buttons[static_cast<std::size_t>(i)];
    b.fsState &= ~TBSTATE_PRESSED;
    rec.Object()->Invalidate();
    // Only a release over the pressed button counts.
    if (ButtonAt(st, p) != i || !(b.fsState & TBSTATE_ENABLED))
        return;
    // Toggled before WM_COMMAND, so the parent already reads the new checked state when it handles
    // the command.
    if (b.fsStyle & TBSTYLE_CHECK)
        b.fsState ^= TBSTATE_CHECKED;
    const HWND h = rec.handle;
    // Kept as the last step: the parent's handler may delete buttons or destroy the bar, after
    // which b and rec could not be used.
    if (rec.parent)
        Send(rec.parent, WM_COMMAND, MAKEWPARAM(b.idCommand, 0), reinterpret_cast<LPARAM>(h));
}

// The tip of a command: the part of its string-table entry after the first
// "\n" (the part before it is the status-bar prompt); none without one.
std::wstring TipOf(int id)
{
    // For example, "Opens a file\nOpen" gives the tip "Open".
    std::string text;
    if (id == 0 || !platform::LoadString(static_cast<UINT>(id), text))
        return {};
    const std::size_t nl = text.find('\n');
    return nl == std::string::npos ? std::wstring{} : QString::fromStdString(text.substr(nl + 1)).toStdWString();
}

// Creates the tooltip on first use; the ToolState owns it from then on.
CToolTipCtrl& Tips(WindowRecord& rec)
{
    ToolState& st = State(rec);
    if (!st.tips) {
        st.tips = std::make_unique<CToolTipCtrl>();
        st.tips->Create(rec.Object());
    }
    return *st.tips;
}

// Makes the button at index (-1: none) the hot one, tells the parent with
// TBN_HOTITEMCHANGE and gives the tip the button's rectangle and text.
void SetHot(WindowRecord& rec, int index, DWORD flags)
{
    ToolState& st = State(rec);
    if (index == st.hot)
        return;
    // No button counts as id 0, both when the pointer enters the bar and when it leaves.
    const auto idAt = [&](int i) { return i < 0 ? 0 : st.buttons[static_cast<std::size_t>(i)].idCommand; };
    NMTBHOTITEM info;
    info.hdr.code = TBN_HOTITEMCHANGE;
    info.idOld = idAt(st.hot);
    info.idNew = idAt(index);
    info.dwFlags = flags;
    // Stored before the notification, so a message sent back from the parent's handler sees the
    // new hot button.
    st.hot = index;
    rec.Object()->Invalidate();
    const HWND self = rec.handle;
    if (index >= 0) {
        std::wstring text = TipOf(info.idNew);
        TOOLINFOW tool;
        tool.hwnd = self;
        tool.uId = static_cast<UINT_PTR>(info.idNew);
        tool.rect = Layout(st)[static_cast<std::size_t>(index)];
        // Points into the local text, which therefore has to live until the AddTool call below has
        // returned.
        tool.lpszText = text.empty() ? nullptr : text.data();
        CToolTipCtrl& tips = Tips(rec);
        tips.AddTool(tool);
        tips.Update();
    }
    NotifyParent(self, info.hdr); // the parent may destroy the bar: nothing of rec is used after it
}

// Passes a mouse message on to the tips, with its screen position.
void RelayToTips(WindowRecord& rec, UINT msg, LPARAM lParam)
{
    // Tips exist only after a button first became hot or GetToolTips was called; until then there
    // is nothing to relay to.
    if (!State(rec).tips || !rec.widget)
        return;
    const QPoint screen = rec.widget->mapToGlobal(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    MSG m{rec.handle, msg, 0, lParam, 0, POINT{screen.x(), screen.y()}};
    State(rec).tips->RelayEvent(&m);
}

// Fits the bar to the parent's full width and the given height while keeping its top. It moves
// only when one of the two differs, so a WM_SIZE that finds the bar already fitting causes no
// further move.
void KeepWidthAndHeight(WindowRecord& rec, int height)
{
    WindowRecord* parent = Lookup(rec.parent);
    if (!parent || !parent->widget)
        return;
    const QRect now = rec.widget->geometry();
    if (now.width() != parent->widget->width() || now.height() != height)
        rec.Object()->MoveWindow(RECT{0, now.top(), parent->widget->width(), now.top() + height});
}

class ToolBarWindowClass : public PaintedWindowClass {
public:
    void Attach(WindowRecord& rec) const override
    {
        // The state has to exist before the next line, which takes the bar's height from it.
        rec.state = std::make_unique<ToolState>();
        PlaceAlongEdge(rec, State(rec).BarHeight());
    }
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CToolBar>(); }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        ToolState& st = State(rec);
        const int count = static_cast<int>(st.buttons.size());
        // Meaningful only for the mouse messages; for the others lParam is a pointer or a flag and
        // p is not used.
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        switch (msg) {
        case TB_ADDBUTTONSW: {
            const auto* in = reinterpret_cast<const TBBUTTON*>(lParam);
            // A null array is accepted only with a count of zero, which adds nothing and still
            // succeeds.
            if (!in && wParam)
                return 0;
            st.buttons.insert(st.buttons.end(), in, in + wParam);
            rec.Object()->Invalidate();
            return 1;
        }
        case TB_DELETEBUTTON: {
            const auto i = static_cast<int>(wParam);
            if (i < 0 || i >= count)
                return 0;
            st.buttons.erase(st.buttons.begin() + i);
            // Buttons after the erased one move down by one, so kept indexes could name a
            // different button. The parent gets no TBN_HOTITEMCHANGE for this reset.
            st.pressed = -1;
            st.hot = -1;
            rec.Object()->Invalidate();
            return 1;
        }
        case TB_BUTTONCOUNT:
            return count;
        case TB_GETBUTTON: {
            const auto i = static_cast<int>(wParam);
            if (i < 0 || i >= count || !lParam)
                return 0;
            *reinterpret_cast<TBBUTTON*>(lParam) = st.buttons[static_cast<std::size_t>(i)];
            return 1;
        }
        case TB_COMMANDTOINDEX:
            return IndexOf(st, wParam);
        case TB_GETITEMRECT: {
            const auto i = static_cast<int>(wParam);
            if (i < 0 || i >= count || !lParam || (st.buttons[static_cast<std::size_t>(i)].fsState & TBSTATE_HIDDEN))
                return 0;
            *reinterpret_cast<RECT*>(lParam) = Layout(st)[static_cast<std::size_t>(i)];
            return 1;
        }
        case TB_ENABLEBUTTON:
            // Enabling or disabling by code also clears a checked state.
            if (!ChangeState(rec, wParam, TBSTATE_CHECKED, false))
                return 0;
            return ChangeState(rec, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
        case TB_CHECKBUTTON:
            return ChangeState(rec, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
        case TB_HIDEBUTTON:
            return ChangeState(rec, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
        case TB_ISBUTTONENABLED:
            return HasState(rec, wParam, TBSTATE_ENABLED);
        case TB_ISBUTTONCHECKED:
            return HasState(rec, wParam, TBSTATE_CHECKED);
        case TB_ISBUTTONHIDDEN:
            return HasState(rec, wParam, TBSTATE_HIDDEN);
        case TB_GETSTATE: {
            const int i = IndexOf(st, wParam);
            return i < 0 ? -1 : st.buttons[static_cast<std::size_t>(i)].fsState;
        }
        case TB_SETSTATE: {
            const int i = IndexOf(st, wParam);
            if (i < 0)
                return 0;
            // Replaces the whole state byte, unlike the messages that go through ChangeState and
            // touch a single bit.
            st.buttons[static_cast<std::size_t>(i)].fsState = static_cast<BYTE>(LOWORD(lParam));
            rec.Object()->Invalidate();
            return 1;
        }
        case WM_LBUTTONDOWN: {
            RelayToTips(rec, msg, lParam);
            const int i = ButtonAt(st, p);
            // A disabled button takes no press, though it can still become hot and show its tip.
            if (i >= 0 && (st.buttons[static_cast<std::size_t>(i)].fsState & TBSTATE_ENABLED)) {
                st.pressed = i;
                st.buttons[static_cast<std::size_t>(i)].fsState |= TBSTATE_PRESSED;
                rec.Object()->Invalidate();
            }
            return 0;
        }
        case WM_LBUTTONUP:
            Release(rec, p);
            return 0;
        case WM_MOUSEMOVE: {
            // Asks for the WM_MOUSELEAVE that later clears the hot button.
            rec.Object()->TrackMouseLeave();
            const HWND self = rec.handle;
            SetHot(rec, ButtonAt(st, p), HICF_MOUSE);
            // SetHot notifies the parent, which may destroy the bar, so the record is looked up
            // again. The relay comes second so that the tip already has the new button's rectangle
            // and text.
            if (WindowRecord* alive = Lookup(self))
                RelayToTips(*alive, msg, lParam);
            return 0;
        }
        case WM_MOUSELEAVE:
            // Relayed before SetHot, because rec may be gone once the parent has been notified.
            RelayToTips(rec, msg, 0);
            SetHot(rec, -1, HICF_LEAVING);
            return 0;
        // CCS_BOTTOM (3) contains the bit of CCS_TOP (1), so only a comparison with the full value
        // tells a bottom bar from a top one.
        case WM_SIZE:
            // Along the bottom it follows the parent's edge; along the top it
            // keeps the place the bar layout gave it (other bars may be above).
            if ((rec.style & CCS_BOTTOM) == CCS_BOTTOM)
                PlaceAlongEdge(rec, st.BarHeight());
            else
                KeepWidthAndHeight(rec, st.BarHeight());
            return 0;
        case WM_PAINT:
            Paint(rec);
            return 0;
        default:
            return PaintedWindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }
};

} // namespace

const WindowClass& ToolBarClass()
{
    // One instance serves all toolbars, and its address is what the class checks below compare
    // with before casting a state to ToolState.
    static const ToolBarWindowClass cls;
    return cls;
}

} // namespace platform::ui

using namespace platform::ui;

bool CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    // True only when neither placement bit is set, so a bar without a stated edge goes to the top.
    if (!(style & CCS_BOTTOM))
        style |= CCS_TOP;
    return CreateOfClass(ToolBarClass(), parent, RECT{0, 0, 0, 0}, id, {}, style | WS_CHILD);
}

// Changes the images only; the size of one image in the strip is set by LoadToolBar, or stays at
// the defaults. Ignored if the window is not a live toolbar.
void CToolBar::SetStrip(const QImage& strip)
{
    WindowRecord* rec = Lookup(m_hWnd);
    if (!rec || rec->cls != &ToolBarClass())
        return;
    static_cast<ToolState&>(*rec->state).strip = strip.convertToFormat(QImage::Format_ARGB32);
    Invalidate();
}

bool CToolBar::AddButtons(const std::vector<TBBUTTON>& buttons)
{
    return SendMessage(TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data())) != 0;
}

std::vector<TBBUTTON> CToolBar::GetButtons()
{
    std::vector<TBBUTTON> out(static_cast<std::size_t>(SendMessage(TB_BUTTONCOUNT)));
    for (std::size_t i = 0; i < out.size(); ++i)
        SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&out[i]));
    return out;
}

bool CToolBar::DeleteAllButtons()
{
    // Deletes index 0 each time, since the rest move down; a refused deletion ends the loop
    // instead of repeating forever.
    while (SendMessage(TB_BUTTONCOUNT) > 0)
        if (!SendMessage(TB_DELETEBUTTON, 0))
            return false;
    return true;
}

// Replaces images, sizes and buttons from a toolbar resource. The resource, the window and the
// image file are checked before anything changes, so those failures leave the bar as it was.
bool CToolBar::LoadToolBar(UINT id)
{
    const ResourceFile* resources = GetResources();
    const ToolBarTemplate* bar = resources ? resources->FindToolBar(id) : nullptr;
    WindowRecord* rec = Lookup(m_hWnd);
    if (!bar || !rec || rec->cls != &ToolBarClass())
        return false;
    const QImage strip(QString::fromStdString(bar->image));
    if (strip.isNull())
        return false;
    ToolState& st = static_cast<ToolState&>(*rec->state);
    st.imageWidth = bar->buttonWidth;
    st.imageHeight = bar->buttonHeight;
    SetStrip(strip);
    std::vector<TBBUTTON> buttons;
    int image = 0;
    for (UINT command : bar->buttons) {
        TBBUTTON b;
        if (command == ID_SEPARATOR) {
            b.fsStyle = TBSTYLE_SEP;
        } else {
            // Separators use up no image: commands A, separator, B get images 0 and 1 for A and B.
            b.iBitmap = image++;
            b.idCommand = static_cast<int>(command);
        }
        buttons.push_back(b);
    }
    DeleteAllButtons();
    // The height follows the new image size, so the bar is placed again after the sizes are set.
    PlaceAlongEdge(*rec, st.BarHeight());
    return AddButtons(buttons);
}

// Creates the tooltip if there is none yet. The toolbar keeps ownership, so the caller must not
// delete the pointer or use it after the bar is gone.
CToolTipCtrl* CToolBar::GetToolTips()
{
    WindowRecord* rec = Lookup(m_hWnd);
    return rec && rec->cls == &ToolBarClass() ? &Tips(*rec) : nullptr;
}
