/*
 * Captures chosen pages of the option sheet, tiles them into one composite and shows it at half
 * size, ready for the clipboard. Capture collects the checked pages from the list and hands over
 * to Compose, which lays the pictures out for the preview's width; OnSize composes again from the
 * kept pictures, without visiting the sheet. The preview holds a pointer to the composite inside
 * the captures, so the picture's content is swapped in place and the control is then invalidated.
 * OK and Cancel both end in Close, which detaches the preview and drops the pictures before the
 * dialog ends.
 */
#include "Tools/CopySettingDlg.h"

#include "Options/OptionDlg.h"
#include "platform/ui/WindowPlacement.h"
#include "ui/WindowUtility/ClipboardText.h"
#include "ui/WindowUtility/ListViewUtility.h"
#include "ui/WindowUtility/Placement.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace Dialog {

namespace {
// Checked at first: all but "表示の高速化" (3) and "レベルメーター" (7).
constexpr bool kCheckedAtFirst[CCopySettingDlg::kPageCount] = {true, true, true, false, true, true, true, false};
// Selected first while capturing, so that every captured page is a switch.
constexpr int kNeutralPage = 8;
// Lies outside the page numbers 0 to 7 of the list. It stands until Capture finds the sheet's
// active position among its page numbers, and goes back to SelectPage as it is when no entry
// matches.
constexpr int kNoPage = 14;
} // namespace

// Draws into a memory bitmap first and copies the finished picture in one step. Since OnEraseBkgnd
// erases nothing, this also has to cover the whole client area, hence the fill before the image.
void CBitmapCtrl::OnPaint()
{
    CPaintDC paint(this);
    RECT client;
    GetClientRect(&client);
    CDC memory;
    CBitmap image;
    if (!memory.CreateCompatibleDC(&paint) || !image.CreateCompatibleBitmap(&paint, client.right, client.bottom))
        return;
    CBitmap* old = memory.SelectObject(&image);
    // Where the image does not reach, the preview shows the dialog's face.
    memory.FillSolidRect(client, GetSysColor(COLOR_3DFACE));
    if (composite && !composite->IsEmpty() && composite->dc) {
        // The source is read as exactly twice the target, so the scale stays one half even when
        // the control cuts the image off. With a composite 801 wide and a client 500 wide, w is
        // 400 and 800 source columns are read; the odd last one is dropped.
        const int w = std::min<int>(client.right, composite->size.cx / 2);
        const int h = std::min<int>(client.bottom, composite->size.cy / 2);
        memory.StretchBlt(0, 0, w, h, composite->dc.get(), 0, 0, w * 2, h * 2, SRCCOPY);
    }
    paint.BitBlt(0, 0, client.right, client.bottom, &memory, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before it is destroyed, and it is destroyed first, being
    // declared after the DC.
    memory.SelectObject(old);
}

CCopySettingDlg::CCopySettingDlg(CWnd* parent, ICopySettingDlgOwner* owner)
    : CResizableDialog(kTemplateId, parent), mainWindow(parent), owner(owner)
{
}

// Walks the sizes once, keeping the next free x, the row's top and its tallest height so far. With
// maxWidth 700 and sizes 300x200, 300x250 and 300x100, the first two go to (0,0) and (300,0); the
// third would reach 900 and goes to (0,250).
std::vector<POINT> CCopySettingDlg::TilePositions(const std::list<SIZE>& sizes, int maxWidth)
{
    std::vector<POINT> positions;
    LONG x = 0, y = 0, rowHeight = 0;
    for (const SIZE& s : sizes) {
        // The test for x > 0 keeps an image wider than maxWidth from opening another row when it
        // already stands at the start of one.
        if (x + s.cx > maxWidth && x > 0) {
            y += rowHeight;
            x = rowHeight = 0;
        }
        positions.push_back(POINT{x, y});
        x += s.cx;
        rowHeight = std::max(rowHeight, s.cy);
    }
    return positions;
}

void CCopySettingDlg::DoDataExchange(CDataExchange* dx)
{
    CResizableDialog::DoDataExchange(dx);
    DDX_Control(dx, kListId, list);
}

// The order matters: the column must exist before the rows, and the checks, the preview and the
// restored window size must be in place before Capture, which reads the checks and wraps at the
// preview's width.
bool CCopySettingDlg::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    preview = std::make_shared<CBitmapCtrl>(&captures.composite);
    preview->SubclassDlgItem(kPreviewId, this);
    preview->Invalidate(false);

    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    if (list.GetHeaderCtrl() && list.GetHeaderCtrl()->GetItemCount() == 0)
        list.InsertColumn(0, L"", LVCFMT_LEFT, 0);
    list.DeleteAllItems();
    COptionDlg* sheet = owner ? owner->GetOptionDlg() : nullptr;
    for (int page = 0; page < kPageCount; ++page) {
        list.InsertItem(page, sheet ? sheet->GetPageCaption(page) : std::wstring());
        // Capture takes the page number from the item data, not from the row's position.
        list.SetItemData(page, page);
        list.SetCheck(page, kCheckedAtFirst[page]);
    }
    // The names take the rows' width, inside the frame and besides the
    // vertical scroll bar the rows will need: the client width is wider.
    list.SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
    WindowUtility::RestoreWindowPlacement(this, windowRect, SW_SHOWNORMAL);
    Capture();
    return true;
}

void CCopySettingDlg::SetupLayout(DialogUtility::CDialogSizeHelper* helper)
{
    RECT window, listRect, ok, copy;
    GetWindowRect(&window);
    GetDlgItem(kListId)->GetWindowRect(&listRect);
    GetDlgItem(IDOK)->GetWindowRect(&ok);
    GetDlgItem(kCopyId)->GetWindowRect(&copy);
    // The smallest width gives up just the gap between the copy button and OK, as OK moves with
    // the right edge and the copy button does not. In a window 600 wide with a gap of 200 the
    // limit is 400, where the two buttons meet. The smallest height gives up the list's height.
    minSize = SIZE{(window.right - window.left) - (ok.left - copy.right),
                   (window.bottom - window.top) - (listRect.bottom - listRect.top)};
    helper->SetSizeLimits(&minSize, nullptr);
    helper->AddSize(GetDlgItem(kListId), DialogUtility::FactorVertical, 1);
    helper->AddSize(GetDlgItem(kPreviewId), DialogUtility::FactorBoth, 1);
    helper->AddPosition(GetDlgItem(kUpdateId), DialogUtility::FactorVertical, 1);
    helper->AddPosition(GetDlgItem(kCopyId), DialogUtility::FactorVertical, 1);
    helper->AddPosition(GetDlgItem(IDOK), DialogUtility::FactorBoth, 1);
    helper->AddPosition(GetDlgItem(IDCANCEL), DialogUtility::FactorBoth, 1);
}

// The composite is laid out at full size but shown at half, so a preview 350 wide gives a wrap
// width of 700. Without the control the result is 0 and TilePositions puts each picture in a row
// of its own.
int CCopySettingDlg::WrapWidth() const
{
    RECT r{};
    if (CWnd* p = GetDlgItem(kPreviewId))
        p->GetClientRect(&r);
    return 2 * r.right;
}

void CCopySettingDlg::Capture()
{
    std::vector<int> pages;
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetCheck(i))
            pages.push_back(static_cast<int>(list.GetItemData(i)));
    // The old pictures go first, so that with no page checked or no sheet available the preview
    // ends up empty instead of showing an earlier capture.
    captures.composite.Swap(*std::make_unique<WindowUtility::CScreenShot>());
    captures.shots.clear();
    COptionDlg* sheet = owner && !pages.empty() ? owner->GetOptionDlg() : nullptr;
    if (!sheet) {
        if (preview)
            preview->Invalidate(false);
        return;
    }
    WindowUtility::CActiveWindowRestorer restorer;
    // Visibility and placement are read before the sheet is shown and centred, and the active page
    // before any page is switched; all three are put back after the last picture.
    const bool wasShown = owner->IsOptionDlgShown();
    owner->ShowOptionDlg(true);
    WINDOWPLACEMENT placement{};
    GetWindowPlacement(sheet, &placement);
    CenterWindow(sheet);

    int activePage = kNoPage;
    for (const auto& [number, position] : sheet->GetPageNumbers())
        if (position == sheet->GetActivePosition())
            activePage = number;
    sheet->SelectPage(kNeutralPage);
    for (int page : pages) {
        sheet->SelectPage(page);
        // Paints what is still pending for the newly selected page, so that the picture does not
        // show the page before it.
        sheet->UpdateWindow();
        auto shot = boost::make_shared<WindowUtility::CScreenShot>();
        if (shot->Capture(sheet))
            captures.Add(shot); // an empty picture is left out
    }
    sheet->SelectPage(activePage);
    SetWindowPlacement(sheet, &placement);
    owner->ShowOptionDlg(wasShown);
    Compose();
}

// Starts from an empty composite, which is also what remains when there are no captures or the
// bitmap cannot be created. The tiled size and the positions are computed from the same wrap width
// and must agree, or pages would be cut off.
void CCopySettingDlg::Compose()
{
    captures.composite.Swap(*std::make_unique<WindowUtility::CScreenShot>());
    if (!captures.shots.empty()) {
        const int wrap = WrapWidth();
        const SIZE size = captures.GetTiledSize(wrap);
        std::list<SIZE> sizes;
        for (const auto& shot : captures.shots)
            sizes.push_back(shot->size);
        const std::vector<POINT> at = TilePositions(sizes, wrap);
        auto& first = *captures.shots.front();
        if (captures.composite.Create(first.dc.get(), size, false)) {
            // Rows of unequal length leave room that no page covers.
            captures.composite.dc->FillSolidRect(RECT{0, 0, size.cx, size.cy}, GetSysColor(COLOR_3DFACE));
            // The positions are in the order of the shots, one for each, so a plain counter pairs
            // them.
            std::size_t i = 0;
            for (const auto& shot : captures.shots) {
                captures.composite.dc->BitBlt(at[i].x, at[i].y, shot->size.cx, shot->size.cy, shot->dc.get(), 0, 0,
                                              SRCCOPY);
                ++i;
            }
        }
    }
    if (preview)
        preview->Invalidate(false);
}

void CCopySettingDlg::CopyToClipboard(bool copy)
{
    WindowUtility::CScreenShot& composite = captures.composite;
    if (composite.IsEmpty() || !composite.bitmap)
        return;
    if (!copy) {
        WindowUtility::SetClipboardBitmap(composite.bitmap.get());
        return;
    }
    // The dialog stays open and goes on painting and composing its own bitmap, so the clipboard
    // gets a separate one.
    WindowUtility::CScreenShot duplicate;
    if (!duplicate.Create(composite.dc.get(), composite.size, false))
        return;
    duplicate.dc->BitBlt(0, 0, composite.size.cx, composite.size.cy, composite.dc.get(), 0, 0, SRCCOPY);
    WindowUtility::SetClipboardBitmap(duplicate.bitmap.get());
}

bool CCopySettingDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == kUpdateId) {
            Capture();
            return true;
        }
        if (LOWORD(wParam) == kCopyId) {
            CopyToClipboard(true);
            return true;
        }
    }
    return CResizableDialog::OnCommand(wParam, lParam);
}

bool CCopySettingDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == kListId && hdr->code == LVN_ITEMCHANGED)
        WindowUtility::SyncCheckOfSelectedItems(reinterpret_cast<const NMLISTVIEW*>(lParam));
    return CResizableDialog::OnNotify(wParam, lParam, result);
}

// The base class handles the new size first; the preview's width is read after that. The preview
// is null until OnInitDialog makes it, and an empty composite needs no layout. Composing is
// repeated only when the tiled size differs from the present one.
void CCopySettingDlg::OnSize(UINT type, int cx, int cy)
{
    CResizableDialog::OnSize(type, cx, cy);
    if (preview && preview->GetSafeHwnd() && !captures.composite.IsEmpty()) {
        const SIZE tiled = captures.GetTiledSize(WrapWidth());
        if (tiled.cx != captures.composite.size.cx || tiled.cy != captures.composite.size.cy)
            Compose();
    }
}

void CCopySettingDlg::Close(int result)
{
    // The control's window still exists here, so it must stop using the C++ object as its window
    // procedure before that object is released.
    if (preview && preview->GetSafeHwnd())
        preview->UnsubclassWindow();
    preview.reset();
    captures.composite.Swap(*std::make_unique<WindowUtility::CScreenShot>());
    captures.shots.clear();
    // Must run while the window still exists; OnInitDialog restores the placement from this
    // rectangle.
    WindowUtility::StoreNormalPosition(windowRect, this);
    sizeHelper.reset();
    EndDialog(result);
}

void CCopySettingDlg::OnOK()
{
    // Has to come before Close, which empties the composite.
    CopyToClipboard(false);
    Close(IDOK);
}

void CCopySettingDlg::OnCancel() { Close(IDCANCEL); }

} // namespace Dialog
