/*
 * Keeps nine check boxes and the View flags of the settings record in step. A click is routed by
 * OnCommand, read into checks, written to its flag, and then passed to the owner and saved. The
 * reset goes the other way, from the record to the boxes, and ends in the same apply and save.
 */
#include "Tools/ViewSettingDlg.h"

#include "platform/ui/Controls.h"

#include <algorithm>

namespace Dialog {

namespace {

// The order must match kCheckIds, because one index is used for the box, its entry in checks and
// its flag. The pointers lead into v and are valid just as long as it is.
std::array<bool*, 9> Flags(struct CSystemProfile::View& v)
{
    return {&v.TimeGraph,          &v.TimeGraphScale, &v.TimeGraphGrid,  &v.FrequencyGraph, &v.FrequencyGraphScale,
            &v.FrequencyGraphGrid, &v.Sonograph,      &v.SonographScale, &v.SonographGrid};
}

} // namespace

CViewSettingDlg::CViewSettingDlg(CWnd* parent) : CSyncWindowImpl(kTemplateId, parent), mainWindow(parent) {}

bool CViewSettingDlg::OnInitDialog()
{
    if (settings) {
        const auto flags = Flags(settings->View);
        for (std::size_t i = 0; i < flags.size(); ++i)
            checks[i] = *flags[i] ? 1 : 0;
    }
    // checks must be filled before this call, as nothing here calls UpdateData afterwards.
    return CSyncWindowImpl::OnInitDialog();
}

void CViewSettingDlg::DoDataExchange(CDataExchange* dx)
{
    CSyncWindowImpl::DoDataExchange(dx);
    for (std::size_t i = 0; i < kCheckIds.size(); ++i)
        DDX_Check(dx, kCheckIds[i], checks[i]);
}

void CViewSettingDlg::OnCheck(UINT id)
{
    const auto at = std::find(kCheckIds.begin(), kCheckIds.end(), id);
    if (at == kCheckIds.end() || !settings)
        return;
    // Reads the boxes first; otherwise checks would still hold the state before the click.
    UpdateData(true);
    const std::size_t i = static_cast<std::size_t>(at - kCheckIds.begin());
    *Flags(settings->View)[i] = checks[i] != 0;
    ApplyAndSave();
}

void CViewSettingDlg::ResetToDefault()
{
    if (!settings)
        return;
    settings->View = CSystemProfile::GetDefault().View;
    const auto flags = Flags(settings->View);
    for (std::size_t i = 0; i < flags.size(); ++i)
        checks[i] = *flags[i] ? 1 : 0;
    UpdateData(false);
    ApplyAndSave();
}

// Uses settings without a test, so callers must have checked it, as both do.
void CViewSettingDlg::ApplyAndSave()
{
    if (owner)
        owner->ApplyViewSetting(settings->View);
    // At once, so that a crash or a kill keeps what the user chose.
    settings->Save(CSystemProfile::kViewGraphFlags);
}

bool CViewSettingDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        if (id == kDefaultId) {
            ResetToDefault();
            return true;
        }
        if (std::find(kCheckIds.begin(), kCheckIds.end(), id) != kCheckIds.end()) {
            OnCheck(id);
            return true;
        }
    }
    return CSyncWindowImpl::OnCommand(wParam, lParam);
}

void CViewSettingDlg::OnCancel()
{
    // The base class is not called: closing is left to the owner, which hides the window.
    if (owner)
        owner->HideViewSettingDlg();
}

} // namespace Dialog
