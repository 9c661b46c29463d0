/*
 * Adds cell editing, header tips and cell colours to a list control. A double click is resolved to
 * a cell from the point stored at the last button press, and BeginCellEdit lays an editor over
 * that cell. When the editor closes, its LVN_ENDLABELEDITW comes back through OnChildNotify, and
 * OnEndLabelEdit stores the text. The editable columns and read-only rows decide through
 * IsEditable both whether a double click may open an editor and which background a cell gets.
 */
#include "ui/Control/ListCtrlEx.h"

#include "ui/Control/ListCellHit.h"

#include <algorithm>

namespace Control {

namespace {

constexpr int kMinEditWidth = 5;
constexpr DWORD kEditorStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;

} // namespace

CListCtrlEx::CListCtrlEx() = default;

// The header's window is the list's own view: it goes with the list's
// window, before the header object (which would otherwise destroy it alone).
CListCtrlEx::~CListCtrlEx()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

bool CListCtrlEx::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CListCtrl::Create(style, rect, parent, id))
        return false;
    SetUp();
    return true;
}

void CListCtrlEx::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    SetUp();
}

void CListCtrlEx::SetUp()
{
    // Both Create and PreSubclassWindow call this, so a header object from an earlier run must let
    // go of its window before a new one takes it.
    if (header) {
        header->UnsubclassWindow();
        header.reset();
    }
    CHeaderCtrl* current = GetHeaderCtrl();
    if (current) {
        auto ex = std::make_unique<CHeaderCtrlEx>();
        // If subclassing fails, header stays null and the list keeps its plain header without
        // title tips.
        if (ex->SubclassWindow(current->GetSafeHwnd()))
            header = std::move(ex);
    }
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_LABELTIP);
}

void CListCtrlEx::AddEditableColumn(int column)
{
    if (std::find(editableColumns.begin(), editableColumns.end(), column) == editableColumns.end())
        editableColumns.push_back(column);
}

bool CListCtrlEx::IsEditable(int item, int column) const
{
    return std::find(editableColumns.begin(), editableColumns.end(), column) != editableColumns.end() &&
           std::find(readOnlyRows.begin(), readOnlyRows.end(), item) == readOnlyRows.end();
}

bool CListCtrlEx::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // The end of a column drag can change which titles are cut, so the tools are rebuilt; the list
    // still gets the message afterwards.
    if (hdr && (hdr->code == HDN_ENDTRACKW || hdr->code == HDN_ENDTRACKA) && (GetStyle() & LVS_REPORT) && header)
        header->UpdateToolTips();
    return CListCtrl::OnNotify(wParam, lParam, result);
}

// Handles the list's own notifications as its parent reflects them; true means handled, with
// *result as the reply. The editor's end notification takes this way too, because it is sent with
// the list's handle as the sender.
bool CListCtrlEx::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (msg != WM_NOTIFY)
        return CListCtrl::OnChildNotify(msg, wParam, lParam, result);
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    switch (hdr->code) {
    case NM_DBLCLK:
        OnDoubleClick();
        *result = 0;
        return true;
    case LVN_ENDLABELEDITW:
        OnEndLabelEdit(*reinterpret_cast<const NMLVDISPINFOW*>(lParam));
        *result = 0;
        return true;
    case NM_CUSTOMDRAW:
        *result = OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
        return true;
    default:
        return CListCtrl::OnChildNotify(msg, wParam, lParam, result);
    }
}

void CListCtrlEx::OnLButtonDown(UINT flags, POINT point)
{
    // OnDoubleClick looks up its cell at this point, not where the pointer is by then.
    clickPoint = point;
    CListCtrl::OnLButtonDown(flags, point);
}

// Scrolling ends an open editor (taking the focus from it keeps its text).
void CListCtrlEx::OnHScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    if (GetFocus() != this)
        SetFocus();
    CListCtrl::OnHScroll(code, pos, scrollBar);
}

void CListCtrlEx::OnVScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    if (GetFocus() != this)
        SetFocus();
    CListCtrl::OnVScroll(code, pos, scrollBar);
}

void CListCtrlEx::OnDoubleClick()
{
    // Outside report view there are no columns, so the row hit counts as column 0; in report view
    // the walk below replaces it.
    ListCell cell{HitTest(clickPoint), 0};
    if (GetStyle() & LVS_REPORT) {
        ListRows rows;
        rows.topIndex = GetTopIndex();
        rows.perPage = GetCountPerPage();
        rows.count = GetItemCount();
        rows.itemBounds = [this](int item, RECT& bounds) { return GetItemRect(item, &bounds, LVIR_BOUNDS); };
        CHeaderCtrl* head = GetHeaderCtrl();
        rows.columnCount = head ? head->GetItemCount() : 0;
        rows.columnWidth = [this](int column) { return GetColumnWidth(column); };
        cell = FindListCell(rows, clickPoint);
    }
    if (cell.item < 0)
        return;
    // The first double click on a row selects it; column 0 of a list that
    // edits labels itself is left to the list.
    if (!(GetItemState(cell.item, LVIS_FOCUSED) & LVIS_FOCUSED) ||
        (cell.column == 0 && (GetStyle() & LVS_EDITLABELS))) {
        SetItemState(cell.item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return;
    }
    if (IsEditable(cell.item, cell.column))
        BeginCellEdit(cell.item, cell.column);
}

// Returns the open editor, or null when the row cannot be shown, the column does not exist or is
// too narrow, or no window can be made. It does not ask IsEditable; that is up to the caller. The
// pointer must not be kept, since the editor deletes itself when it loses the focus.
CInPlaceEdit* CListCtrlEx::BeginCellEdit(int item, int column)
{
    CHeaderCtrl* head = GetHeaderCtrl();
    if (!EnsureVisible(item, true) || !head || column < 0 || column >= head->GetItemCount() ||
        GetColumnWidth(column) < kMinEditWidth)
        return nullptr;
    int offset = 0;
    for (int c = 0; c < column; ++c)
        offset += GetColumnWidth(c);
    RECT rect;
    if (!GetItemRect(item, &rect, LVIR_BOUNDS))
        return nullptr;
    RECT client;
    GetClientRect(&client);
    // The cell's left edge in client coordinates. With column widths 100, 80 and 60 and the row
    // starting at -200, column 2 has offset 180 and x -20; the list scrolls by -20, rect.left
    // becomes -180, and the editor starts at 4.
    const int x = offset + static_cast<int>(rect.left);
    if (x < 0 || x > client.right) {
        Scroll(SIZE{x, 0});
        rect.left -= x;
    }
    LVCOLUMNW col;
    col.mask = LVCF_FMT;
    GetColumn(column, &col);
    DWORD style = kEditorStyle;
    if ((col.fmt & 3) == LVCFMT_RIGHT)
        style |= ES_RIGHT;
    else if ((col.fmt & 3) == LVCFMT_CENTER)
        style |= ES_CENTER;
    RECT editRect = rect;
    editRect.left = rect.left + offset + 4;
    // A cell that runs past the view gets an editor cut off at the client edge.
    editRect.right = std::min<LONG>(client.right, editRect.left + GetColumnWidth(column) - 3);
    // The editor owns itself from here: it deletes itself when its window goes.
    auto* edit = new CInPlaceEdit(item, column, GetItemText(item, column));
    if (!edit->Create(style, editRect, this, CInPlaceEdit::kControlId)) {
        delete edit;
        return nullptr;
    }
    return edit;
}

void CListCtrlEx::OnEndLabelEdit(const NMLVDISPINFOW& info)
{
    // Null text means the edit was cancelled and the cell keeps its text; an empty string is not
    // null and clears the cell.
    if (info.item.pszText)
        SetItemText(info.item.iItem, info.item.iSubItem, info.item.pszText);
}

LRESULT CListCtrlEx::OnCustomDraw(NMLVCUSTOMDRAW& draw)
{
    // Each stage must ask for the next finer one, or the subitem stage, where the colours are set,
    // would not arrive.
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        // CDRF_NEWFONT makes the list use the colours just written into the structure.
        return GetCellColor(static_cast<int>(draw.nmcd.dwItemSpec), draw.iSubItem, &draw.clrText, &draw.clrTextBk)
                   ? CDRF_NEWFONT
                   : CDRF_DODEFAULT;
    default:
        return CDRF_DODEFAULT;
    }
}

// Sets only the background and leaves the text colour alone. Cells that cannot be edited get the
// list's own background explicitly, so that the colour of the subitem drawn before does not carry
// over.
bool CListCtrlEx::GetCellColor(int item, int subItem, COLORREF*, COLORREF* backColor)
{
    *backColor = IsEditable(item, subItem) ? kEditableBack : GetTextBkColor();
    return true;
}

} // namespace Control
