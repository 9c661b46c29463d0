/*
 * Draws a status bar split into panes, and a stand-alone size grip, as two window classes that the
 * CStatusBar and CSizeGrip wrappers create and drive. The wrappers mostly turn calls into SB_
 * messages; the class's DefProc changes the StatusState held in the window's record and
 * invalidates, and a later WM_PAINT draws from that state. Both classes position themselves from
 * the parent's size, on creation and again on WM_SIZE. A bar's edges and panes must stay the same
 * length, because one index is used for both.
 */
#include "platform/ui/StatusBar.h"

#include "platform/ui/ControlClass.h"
#include "platform/ui/Gdi.h"

#include <QFontMetrics>

#include <algorithm>
#include <numeric>

namespace platform::ui {

namespace {

constexpr COLORREF kFace = 0xF0F0F0;
constexpr COLORREF kShadow = 0xA0A0A0;
constexpr COLORREF kHighlight = 0xFFFFFF;
constexpr int kBorder = 2; // above the panes and around their text

// The type holds the SBT_ bits exactly as they arrive in the SB_SETTEXTW wParam (mask 0xFF00).
// Text and data exclude each other: setting one clears the other.
struct Pane {
    QString text;
    UINT type = 0;
    LPARAM data = 0; // an owner-drawn pane's value
};

// Each edge is a pane's right side in client pixels, and a negative one means the end of the bar,
// less the grip. The simple text is kept apart from the panes, so switching simple mode on and off
// loses neither.
struct StatusState : ControlState {
    std::vector<int> edges{-1};
    std::vector<int> widths; // when set, the edges follow the width
    std::vector<Pane> panes{Pane{}};
    Pane simpleText;
    bool simple = false;
    int minHeight = 0;
};

// The cast is unchecked, so the record must belong to a status bar whose Attach has already run; a
// size grip's record has no StatusState.
StatusState& State(WindowRecord& rec) { return static_cast<StatusState&>(*rec.state); }

bool HasGrip(const WindowRecord& rec) { return (rec.style & SBARS_SIZEGRIP) != 0; }

int Width(const WindowRecord& rec) { return rec.widget->width(); }
int Height(const WindowRecord& rec) { return rec.widget->height(); }

// The pane's rectangle in client pixels, inside the bar's top border.
RECT PaneRect(WindowRecord& rec, int pane)
{
    StatusState& st = State(rec);
    const int end = Width(rec) - (HasGrip(rec) ? SizeGripSide() : 0);
    if (st.simple)
        return RECT{0, kBorder, end, Height(rec)};
    // A pane starts where the one before it ends. In a bar that has become too narrow, a fixed
    // edge can lie beyond the end: with a previous edge of 250 and an end of 200, the std::min
    // below gives left 200 and an empty pane instead of an inverted rectangle.
    const int left = pane == 0 ? 0 : std::max(0, st.edges[pane - 1]);
    const int right = st.edges[pane] < 0 ? end : st.edges[pane];
    return RECT{std::min(left, right), kBorder, right, Height(rec)};
}

// Recomputes the edges from the stored widths, where a negative width takes what the fixed ones
// leave. With 300 pixels available and widths {-1, 80, 50}, fixed is 130, the first pane gets 170,
// and the edges come out as 170, 250 and 300, the last then replaced by -1. Bars set up through
// SB_SETPARTS have no widths and keep their edges.
void ApplyWidths(WindowRecord& rec)
{
    StatusState& st = State(rec);
    if (st.widths.empty())
        return;
    const int avail = Width(rec) - (HasGrip(rec) ? SizeGripSide() : 0);
    int fixed = 0;
    for (int w : st.widths)
        fixed += std::max(0, w);
    int x = 0;
    st.edges.clear();
    for (int w : st.widths) {
        x += w < 0 ? std::max(0, avail - fixed) : w;
        st.edges.push_back(x);
    }
    // The last pane runs to the end whatever its width says, so widths that add up to less than
    // the bar leave no gap.
    st.edges.back() = -1;
}

void Place(WindowRecord& rec)
{
    // The text height gets the border twice plus 4 pixels: a 12-pixel font gives 20, unless the
    // minimum height is larger.
    PlaceAlongEdge(rec, std::max(State(rec).minHeight, QFontMetrics(rec.widget->font()).height() + 2 * kBorder + 4));
}

void DrawGrip(CDC& dc, int w, int h)
{
    // Three diagonal rows of dots, the usual look of a grip.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i <= row; ++i) {
            // In a 16 by 16 corner, row 0 puts its dot at (12, 12) and row 2 puts dots at (4, 12),
            // (8, 8) and (12, 4), so the rows run diagonally and fill the lower right triangle.
            const int x = w - 4 - 4 * (row - i), y = h - 4 - 4 * i;
            dc.FillSolidRect(RECT{x - 1, y - 1, x + 1, y + 1}, kShadow);
        }
}

void PaintPane(WindowRecord& rec, CDC& dc, const Pane& pane, int index, const RECT& r)
{
    if (!(pane.type & SBT_NOBORDERS)) {
        // Shadow above and highlight below make a pane look sunken; SBT_POPOUT swaps the two so
        // that it looks raised.
        const COLORREF topLeft = (pane.type & SBT_POPOUT) ? kHighlight : kShadow;
        const COLORREF bottomRight = (pane.type & SBT_POPOUT) ? kShadow : kHighlight;
        dc.FillSolidRect(RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
        dc.FillSolidRect(RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
        dc.FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
        dc.FillSolidRect(RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    }
    RECT inner{r.left + kBorder, r.top + 1, r.right - kBorder, r.bottom - 1};
    if (pane.type & SBT_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_STATUSBAR;
        dis.CtlID = rec.id;
        dis.itemID = static_cast<UINT>(index);
        dis.hwndItem = rec.handle;
        dis.hDC = &dc;
        dis.rcItem = inner;
        dis.itemData = static_cast<UINT_PTR>(pane.data);
        // The structure lives on this stack frame, so the owner may use it only during the call.
        // Nothing of rec is used afterwards, since the owner's code may have destroyed the window.
        if (auto* bar = dynamic_cast<CStatusBar*>(rec.Object()))
            bar->DrawItem(&dis);
        return;
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(0x000000);
    dc.DrawText(pane.text.toStdWString(), inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void Paint(WindowRecord& rec)
{
    const HWND h = rec.handle;
    CPaintDC dc(CWnd::FromHandle(h));
    const int w = Width(rec), ht = Height(rec);
    dc.FillSolidRect(RECT{0, 0, w, ht}, kFace);
    CFont* old = dc.SelectObject(GetStockDefaultFont());
    StatusState& st = State(rec);
    if (st.simple) {
        const Pane pane = st.simpleText;
        // In simple mode an owner-drawn text reports SB_SIMPLEID as its item, which tells the
        // owner it is not pane 0.
        PaintPane(rec, dc, pane, static_cast<int>(SB_SIMPLEID), PaneRect(rec, 0));
    } else {
        // Copies: a pane's owner may change the panes while it draws.
        const std::vector<Pane> panes = st.panes;
        // Owner drawing runs outside code, so the handle is looked up again before each pane; once
        // the window is gone, rec must not be touched.
        for (int i = 0; i < static_cast<int>(panes.size()) && Lookup(h); ++i)
            PaintPane(rec, dc, panes[i], i, PaneRect(rec, i));
    }
    if (!Lookup(h))
        return;
    dc.SelectObject(old);
    if (HasGrip(rec))
        DrawGrip(dc, w, ht);
}

// Packs the length into the low word and the type into the high word: "Ready" with SBT_POPOUT
// (0x0200) gives 0x02000005. An owner-drawn pane answers SB_GETTEXTW with its data value instead.
// The buffer's size is not passed, so the caller must provide the length plus a terminator.
LRESULT PaneText(const Pane& pane, UINT msg, LPARAM buffer)
{
    if (msg == SB_GETTEXTW && (pane.type & SBT_OWNERDRAW))
        return pane.data;
    const LRESULT n = static_cast<LRESULT>(pane.text.toStdWString().size());
    if (msg == SB_GETTEXTW && buffer)
        CopyTextUnbounded(pane.text, buffer);
    return static_cast<LRESULT>(MAKEWPARAM(static_cast<int>(n), static_cast<int>(pane.type)));
}

class StatusBarWindowClass : public PaintedWindowClass {
public:
    void Attach(WindowRecord& rec) const override
    {
        // The state has to exist before Place, which reads the minimum height from it.
        rec.state = std::make_unique<StatusState>();
        Place(rec);
    }
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CStatusBar>(); }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        StatusState& st = State(rec);
        const int count = static_cast<int>(st.panes.size());
        switch (msg) {
        case SB_SETPARTS: {
            const int n = static_cast<int>(wParam);
            const auto* edges = reinterpret_cast<const int*>(lParam);
            if (n <= 0 || n > kMaxStatusParts || !edges)
                return 0;
            // Explicit edges replace stretching widths; if the widths stayed, the next WM_SIZE
            // would overwrite these edges. Panes that remain keep their text, and added ones start
            // empty.
            st.widths.clear();
            st.edges.assign(edges, edges + n);
            st.panes.resize(static_cast<std::size_t>(n));
            rec.Object()->Invalidate();
            return 1;
        }
        case SB_GETPARTS: {
            auto* out = reinterpret_cast<int*>(lParam);
            for (int i = 0; out && i < std::min(count, static_cast<int>(wParam)); ++i)
                out[i] = st.edges[i];
            // The full count is returned even when the buffer is null or shorter, so a caller can
            // ask for the count alone.
            return count;
        }
        case SB_SETTEXTW: {
            const int pane = static_cast<int>(wParam & 0xFF);
            const UINT type = static_cast<UINT>(wParam) & 0xFF00;
            if (pane != static_cast<int>(SB_SIMPLEID) && pane >= count)
                return 0;
            Pane& p = pane == static_cast<int>(SB_SIMPLEID) ? st.simpleText : st.panes[pane];
            p.type = type;
            // For an owner-drawn pane lParam is the owner's own value and is not read as a string.
            p.data = (type & SBT_OWNERDRAW) ? lParam : 0;
            p.text = (type & SBT_OWNERDRAW) ? QString() : TextArg(lParam);
            rec.Object()->Invalidate();
            return 1;
        }
        case SB_GETTEXTW:
        case SB_GETTEXTLENGTHW: {
            const int pane = static_cast<int>(wParam & 0xFF);
            if (pane == static_cast<int>(SB_SIMPLEID))
                return PaneText(st.simpleText, msg, lParam);
            return pane < count ? PaneText(st.panes[pane], msg, lParam) : 0;
        }
        case SB_SIMPLE:
            st.simple = wParam != 0;
            rec.Object()->Invalidate();
            return 0;
        case SB_ISSIMPLE:
            return st.simple ? 1 : 0;
        case SB_GETRECT: {
            const int pane = static_cast<int>(wParam);
            // Simple mode has a single rectangle, so only index 0 is accepted there.
            if (!lParam || pane < 0 || pane >= (st.simple ? 1 : count))
                return 0;
            *reinterpret_cast<RECT*>(lParam) = PaneRect(rec, pane);
            return 1;
        }
        case SB_SETMINHEIGHT:
            st.minHeight = static_cast<int>(wParam);
            Place(rec);
            return 0;
        case WM_SIZE:
            // Sent by the parent on its own size changes: follow its edge.
            Place(rec);
            // Must follow Place, because the widths are shared out over the bar's new width.
            ApplyWidths(rec);
            rec.Object()->Invalidate();
            return 0;
        case WM_NCHITTEST: {
            // The position arrives in screen coordinates. On a 300 by 20 bar with a 16-pixel grip,
            // points from x 284 and y 4 onwards count as the sizing corner.
            const QPoint p = rec.widget->mapFromGlobal(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            const int side = SizeGripSide();
            return HasGrip(rec) && p.x() >= Width(rec) - side && p.y() >= Height(rec) - side ? HTBOTTOMRIGHT : HTCLIENT;
        }
        case WM_PAINT:
            Paint(rec);
            return 0;
        case WM_ERASEBKGND:
            if (auto* dc = reinterpret_cast<CDC*>(wParam))
                dc->FillSolidRect(RECT{0, 0, rec.backing.width(), rec.backing.height()}, kFace);
            return 1;
        default:
            return PaintedWindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }
};

// The grip alone, kept in its parent's bottom right corner.
class SizeGripWindowClass : public PaintedWindowClass {
public:
    static void PlaceGrip(WindowRecord& rec)
    {
        WindowRecord* parent = Lookup(rec.parent);
        if (!parent || !parent->widget)
            return;
        const int side = SizeGripSide();
        const QRect want(parent->widget->width() - side, parent->widget->height() - side, side, side);
        // Moving only on a real difference keeps a WM_SIZE caused by the move itself from starting
        // another one.
        if (rec.widget->geometry() != want)
            CWnd::FromHandle(rec.handle)
                ->MoveWindow(RECT{want.left(), want.top(), want.left() + side, want.top() + side});
    }
    void Attach(WindowRecord& rec) const override { PlaceGrip(rec); }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        switch (msg) {
        case WM_SIZE:
            PlaceGrip(rec);
            return 0;
        case WM_NCHITTEST:
            return HTBOTTOMRIGHT;
        case WM_PAINT: {
            CPaintDC dc(CWnd::FromHandle(rec.handle));
            dc.FillSolidRect(RECT{0, 0, Width(rec), Height(rec)}, kFace);
            DrawGrip(dc, Width(rec), Height(rec));
            return 0;
        }
        default:
            return PaintedWindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }
};

} // namespace

int SizeGripSide() { return 16; }

void PlaceAlongEdge(WindowRecord& rec, int height)
{
    WindowRecord* parent = Lookup(rec.parent);
    if (!parent || !parent->widget)
        return;
    const int pw = parent->widget->width(), ph = parent->widget->height();
    // CCS_BOTTOM (3) includes the CCS_TOP bit (1), so both bits are masked and compared; testing
    // CCS_TOP alone would also match bottom bars.
    const bool top = (rec.style & CCS_BOTTOM) == CCS_TOP;
    const QRect want(0, top ? 0 : ph - height, pw, height);
    if (rec.widget->geometry() != want)
        CWnd::FromHandle(rec.handle)->MoveWindow(RECT{0, want.top(), pw, want.top() + height});
}

// Does nothing for a handle that is not a live status bar, which the State cast relies on, or for
// an empty list, which would leave no last edge to set. The panes are resized together with the
// edges that ApplyWidths rebuilds.
void SetStatusPaneWidths(HWND h, const std::vector<int>& widths)
{
    WindowRecord* rec = Lookup(h);
    if (!rec || rec->cls != &StatusBarClass() || widths.empty())
        return;
    StatusState& st = State(*rec);
    st.widths = widths;
    st.panes.resize(widths.size());
    ApplyWidths(*rec);
    rec->Object()->Invalidate();
}

const WindowClass& StatusBarClass()
{
    static const StatusBarWindowClass cls;
    return cls;
}

const WindowClass& SizeGripClass()
{
    static const SizeGripWindowClass cls;
    return cls;
}

} // namespace platform::ui

using namespace platform::ui;

bool CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, id); }

bool CStatusBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id)
{
    // The CCS_TOP bit is set in both placements, so only a style that names neither gets the
    // bottom default. Bits in ctrlStyle are merged later and are not looked at here.
    if (!(style & CCS_TOP))
        style |= CCS_BOTTOM;
    // The empty rectangle is only a start; Attach gives the bar its real place along the parent's
    // edge.
    return CreateOfClass(StatusBarClass(), parent, RECT{0, 0, 0, 0}, id, {}, style | ctrlStyle | WS_CHILD);
}

bool CStatusBar::SetParts(const std::vector<int>& rightEdges)
{
    return SendMessage(SB_SETPARTS, rightEdges.size(), reinterpret_cast<LPARAM>(rightEdges.data())) != 0;
}

// Offers room for kMaxStatusParts edges, then cuts the list to the count returned. A pane that
// reaches the bar's end is reported as -1, not as a pixel position.
std::vector<int> CStatusBar::GetParts()
{
    std::vector<int> edges(kMaxStatusParts);
    edges.resize(
        static_cast<std::size_t>(SendMessage(SB_GETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()))));
    return edges;
}

bool CStatusBar::SetPaneWidths(const std::vector<int>& widths)
{
    if (widths.empty() || widths.size() > kMaxStatusParts || !Lookup(m_hWnd))
        return false;
    SetStatusPaneWidths(m_hWnd, widths);
    return true;
}

bool CStatusBar::SetText(const std::wstring& text, int pane, UINT type)
{
    // The pane index fills the low byte and the type the bits above it: pane 2 with SBT_POPOUT is
    // sent as 0x0202.
    return SendMessage(SB_SETTEXTW, static_cast<WPARAM>(pane) | type, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

std::wstring CStatusBar::GetText(int pane, UINT* type)
{
    const LRESULT info = SendMessage(SB_GETTEXTLENGTHW, static_cast<WPARAM>(pane));
    if (type)
        *type = HIWORD(info);
    // An owner-drawn pane has no text, and SB_GETTEXTW would return its data without filling the
    // buffer.
    if (HIWORD(info) & SBT_OWNERDRAW)
        return {};
    // One extra character leaves room for the terminator, which the resize below removes again.
    std::wstring text(LOWORD(info) + 1, L'\0');
    SendMessage(SB_GETTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text.data()));
    text.resize(LOWORD(info));
    return text;
}

void CStatusBar::DrawItem(DRAWITEMSTRUCT* dis)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_DRAWITEM, dis->CtlID, reinterpret_cast<LPARAM>(dis));
}

bool CSizeGrip::Create(CWnd* parent, UINT id)
{
    return CreateOfClass(SizeGripClass(), parent, RECT{0, 0, 0, 0}, id, {}, WS_CHILD | WS_VISIBLE);
}
