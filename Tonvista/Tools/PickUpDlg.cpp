/*
 * Runs a dialog with a threshold and three whole-number settings on top of the prefix and folder
 * handling of its base class. Values pass between fields and controls in DoDataExchange, which
 * also clamps them. The threshold's spin control counts in tenths, so it is kept in step by hand,
 * in both directions.
 */
#include "Tools/PickUpDlg.h"

#include "platform/ui/Controls.h"
#include "ui/DialogUtility/ClampedExchange.h"
#include "ui/WindowUtility/SpinValues.h"

#include <algorithm>

namespace Dialog {

namespace {
constexpr UINT kPrefixId = 1354, kFolderId = 1355, kBrowseId = 1356;
}

CPickUpDlg::CPickUpDlg(CWnd* parent) : CPrefixFolderDlg(kTemplateId, parent, {kPrefixId, kFolderId, kBrowseId}) {}

bool CPickUpDlg::OnInitDialog()
{
    CPrefixFolderDlg::OnInitDialog();
    // The threshold range is in tenths, 0 to 10 for 0.0 to 1.0. The other three repeat the limits
    // in DoDataExchange, so change both together.
    const struct {
        UINT id;
        int lower, upper;
    } ranges[] = {
        {kThresholdSpinId, 0, 10}, {kIntervalSpinId, 1, 1000}, {kDurationSpinId, 0, 10000}, {kMarginSpinId, 0, 1000}};
    for (const auto& r : ranges)
        if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(r.id)))
            spin->SetRange32(r.lower, r.upper);
    UpdateData(false);
    PlaceThresholdSpin();
    return true;
}

void CPickUpDlg::DoDataExchange(CDataExchange* dx)
{
    // Out of range or unreadable entries are clamped, never refused; a
    // negative number reads as 0 rather than wrapping.
    DialogUtility::DDX_ClampedDouble(dx, kThresholdId, threshold, 0.0, 1.0);
    DialogUtility::DDX_ClampedUInt(dx, kIntervalId, interval, 1, 1000);
    DialogUtility::DDX_ClampedUInt(dx, kDurationId, duration, 0, 10000);
    DialogUtility::DDX_ClampedUInt(dx, kMarginId, margin, 0, 1000);
    CPrefixFolderDlg::DoDataExchange(dx);
}

// Moves the spin to the current threshold, so 0.3 puts it at 3. The range must be set before this
// is called.
void CPickUpDlg::PlaceThresholdSpin()
{
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kThresholdSpinId)))
        spin->SetPos32(std::clamp(WindowUtility::ValueToTenths(threshold), 0, 10));
}

void CPickUpDlg::OnVScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kThresholdSpinId));
    if (scrollBar && spin && scrollBar->GetSafeHwnd() == spin->GetSafeHwnd()) {
        // Reads the other fields first; otherwise the write-back below would discard what was
        // typed there. Position 7 then gives a threshold of 0.7.
        UpdateData(true);
        threshold = spin->GetPos32() * 0.1;
        UpdateData(false);
        return;
    }
    CPrefixFolderDlg::OnVScroll(code, pos, scrollBar);
}

bool CPickUpDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == EN_KILLFOCUS &&
        (id == kThresholdId || id == kIntervalId || id == kDurationId || id == kMarginId)) {
        ReadAndShow();
        // Without this the next arrow click would step from the old position and replace the typed
        // value.
        if (id == kThresholdId)
            PlaceThresholdSpin();
        return true;
    }
    return CPrefixFolderDlg::OnCommand(wParam, lParam);
}

} // namespace Dialog
