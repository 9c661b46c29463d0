/*
 * Moves a page's values between its members and its controls and tells the sheet when the user has
 * edited something. Notifications come in through OnCommand and OnVScroll, which read the controls
 * with UpdateData(true), write cleaned values back through ShowValues or Refresh, and report
 * through OnChange. The quiet counter ties these paths together: while it is above zero, changes
 * caused by the page's own writes are not reported. UpdateControls does nothing until OnInitDialog
 * has set initialized, so set-up has to run in the order given there.
 */
#include "Options/OptionDlgPage.h"

#include "Options/OptionDlg.h"
#include "platform/ui/Gdi.h"
#include "ui/DialogUtility/ClampedExchange.h"
#include "ui/WindowUtility/SpinValues.h"

#include <algorithm>
#include <cmath>

namespace Dialog {

namespace {

// Reads the control's text through `read`, or shows the value through `show`.
template <class T, class Read, class Show>
void ClampedExchange(CDataExchange* dx, int id, T& value, Read read, Show show)
{
    const auto u = static_cast<UINT>(id);
    if (dx->m_bSaveAndValidate)
        value = read(dx->m_pDlgWnd->GetDlgItemText(u));
    else
        dx->m_pDlgWnd->SetDlgItemText(u, show(value));
}

} // namespace

void DDX_ClampedInt(CDataExchange* dx, int id, int& value, int min, int max)
{
    ClampedExchange(
        dx, id, value, [&](const std::wstring& t) { return DialogUtility::ReadClampedInt(t, min, max); },
        [&](int v) { return DialogUtility::ShowClampedInt(v, min, max); });
}

void DDX_ClampedUInt(CDataExchange* dx, int id, int& value, unsigned min, unsigned max)
{
    // A negative member is shown as 0 before clamping; cast directly, -1 would become 4294967295
    // and show as the maximum.
    ClampedExchange(
        dx, id, value,
        [&](const std::wstring& t) { return static_cast<int>(DialogUtility::ReadClampedUInt(t, min, max)); },
        [&](int v) { return DialogUtility::ShowClampedUInt(v < 0 ? 0u : static_cast<unsigned>(v), min, max); });
}

void DDX_ClampedDouble(CDataExchange* dx, int id, double& value, double min, double max)
{
    ClampedExchange(
        dx, id, value, [&](const std::wstring& t) { return DialogUtility::ReadClampedDouble(t, min, max); },
        [&](double v) { return DialogUtility::ShowClampedDouble(v, min, max); });
}

LogRange GraphLogRange()
{
    // Computed once, on the first call. At 90 positions a decade, the twelve decades from 1e-8 to
    // 1e4 lie 1080 positions apart.
    static const LogRange r{WindowUtility::ValueToLogPosition(1e-8), WindowUtility::ValueToLogPosition(1e4)};
    return r;
}

LogRange LevelMeterLogRange()
{
    static const LogRange r{WindowUtility::ValueToLogPosition(1e-6), WindowUtility::ValueToLogPosition(0.1)};
    return r;
}

COptionDlgPage::COptionDlgPage(COptionDlg* s, UINT templateId) : COptionDlgPageBase(templateId, nullptr), sheet(s) {}

void COptionDlgPage::SetWaveFormat(const WAVEFORMATEX&, int) {}

void COptionDlgPage::UpdateControls()
{
    // Before OnInitDialog has finished, the members may hold values but the controls are not ready
    // to be written.
    if (!initialized)
        return;
    ShowValues();
    PlaceValueSpins();
    for (const CheckEnables& c : checkEnables)
        ApplyCheckEnables(c);
}

void COptionDlgPage::ApplyCheckEnables(const CheckEnables& c)
{
    // Reads the member, not the box, so an exchange must have run first. With whenChecked false, a
    // clear box enables the ids.
    const bool checked = *c.value != 0;
    for (UINT id : c.ids)
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(checked == c.whenChecked);
}

void COptionDlgPage::ShowProfile(const CSystemProfile& profile)
{
    LoadFromProfile(profile);
    Refresh();
}

void COptionDlgPage::ShowValues()
{
    // A counter rather than a flag, because calls nest: Refresh raises it to 1, ShowValues inside
    // UpdateControls to 2, and the drop back to 1 keeps the rest of the refresh quiet.
    ++quiet;
    UpdateData(false);
    --quiet;
}

void COptionDlgPage::Refresh()
{
    ++quiet;
    UpdateControls();
    --quiet;
}

void COptionDlgPage::OnChange()
{
    // Writing values into the controls makes them report changes; those are
    // not edits, and collecting the pages in the middle of it would read the
    // controls not yet written back into the members.
    if (quiet == 0 && sheet)
        sheet->UpdateApplyButtons();
}

void COptionDlgPage::OnEditLeave()
{
    // Reading has clamped the members, so showing them again replaces unreadable or out-of-range
    // text.
    if (UpdateData(true))
        ShowValues();
}

void COptionDlgPage::OnEditLeaveUpdate()
{
    // Beyond what OnEditLeave does, Refresh moves the spins and the enabling to match the new
    // values.
    if (UpdateData(true)) {
        ShowValues();
        Refresh();
    }
}

void COptionDlgPage::OnDefaults()
{
    LoadFromProfile(CSystemProfile::GetDefault());
    Refresh();
    // Must follow Refresh, during which quiet would have suppressed the report.
    OnChange();
}

void COptionDlgPage::EnableControls(std::initializer_list<UINT> ids, bool enable)
{
    for (UINT id : ids)
        if (CWnd* c = GetDlgItem(id))
            c->EnableWindow(enable);
}

bool COptionDlgPage::OnInitDialog()
{
    if (sheet)
        LoadFromProfile(sheet->GetSettings());
    // The rows go in before the first exchange, since a combo box cannot select a row it does not
    // have yet.
    for (const ComboItems& c : comboItems)
        if (CWnd* combo = GetDlgItem(c.id))
            for (const wchar_t* item : c.items)
                combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    ++quiet;
    COptionDlgPageBase::OnInitDialog(); // tool tips, then the exchange to the controls
    --quiet;
    // Spin ranges set here must precede the positions set by Refresh, and initialized must be true
    // by then or UpdateControls would return at once.
    InitControls();
    initialized = true;
    Refresh();
    return true;
}

bool COptionDlgPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == 1242 && code == BN_CLICKED) {
        OnDefaults();
        return true;
    }
    // Texts the page writes itself are not edits (see OnChange).
    if (quiet > 0 && code == EN_CHANGE)
        return true;
    // lParam is the control's window, and zero for menu and accelerator commands. The page's own
    // handler comes before the default bindings below.
    if (lParam != 0 && OnControl(id, code))
        return true;
    if (code == BN_CLICKED) {
        for (const CheckEnables& c : checkEnables) {
            if (c.check != id)
                continue;
            // Brings the clicked state into the member that ApplyCheckEnables reads.
            if (UpdateData(true))
                ApplyCheckEnables(c);
            OnChange();
            return true;
        }
    }
    switch (code) {
    case EN_KILLFOCUS:
        if (leaveUpdates)
            OnEditLeaveUpdate();
        else
            OnEditLeave();
        return true;
    case EN_CHANGE:
    case CBN_SELCHANGE:
    case BN_CLICKED:
        // A menu command carries code 0, the same as BN_CLICKED, so lParam has to tell them apart.
        if (lParam != 0) {
            OnChange();
            return true;
        }
        break;
    default:
        break;
    }
    return COptionDlgPageBase::OnCommand(wParam, lParam);
}

void COptionDlgPage::PlaceValueSpins()
{
    for (const ValueSpin& s : valueSpins) {
        auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(s.spin));
        if (!spin)
            continue;
        int pos = 0;
        switch (s.kind) {
        case SpinKind::Log:
            pos = WindowUtility::ValueToLogPosition(*s.value);
            break;
        case SpinKind::Tenths:
            pos = WindowUtility::ValueToTenths(*s.value);
            break;
        case SpinKind::Hundredths:
            // Clamped before rounding so that a huge value still fits an int. A value of 0.05
            // gives position 5.
            pos = static_cast<int>(std::lround(std::clamp(*s.value * 100, -1e9, 1e9)));
            break;
        }
        pos = std::clamp(pos, s.low, s.high);
        // If both ends fall on position 100, the maximum's spin is placed at 101.
        if (s.partner && !s.isMinimum) {
            // The maximum stays at least one step above the minimum.
            for (const ValueSpin& m : valueSpins)
                if (m.spin == s.partner)
                    pos = std::max(pos, std::clamp(WindowUtility::ValueToLogPosition(*m.value), m.low, m.high) + 1);
        }
        spin->SetPos32(pos);
    }
}

bool COptionDlgPage::StepValueSpin(const ValueSpin& s, int pos)
{
    pos = std::clamp(pos, s.low, s.high);
    switch (s.kind) {
    case SpinKind::Log:
        *s.value = WindowUtility::LogPositionToValue(pos);
        break;
    case SpinKind::Tenths:
        *s.value = pos * 0.1;
        break;
    case SpinKind::Hundredths:
        *s.value = pos * 0.01;
        break;
    }
    // Pairs are computed on the logarithmic scale whatever the kind, so partner suits Log spins
    // only.
    if (!s.partner)
        return true;
    for (const ValueSpin& o : valueSpins) {
        if (o.spin != s.partner)
            continue;
        // The other end of the pair is pushed to stay one step away.
        if (s.isMinimum)
            *o.value = std::max(*o.value, WindowUtility::LogPositionToValue(pos + 1));
        else
            *o.value = std::min(*o.value, WindowUtility::LogPositionToValue(pos - 1));
    }
    return true;
}

void COptionDlgPage::OnVScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    const UINT id = scrollBar ? scrollBar->GetDlgCtrlID() : 0;
    const auto it =
        std::find_if(valueSpins.begin(), valueSpins.end(), [id](const ValueSpin& s) { return s.spin == id; });
    // The controls are read first because ShowValues below rewrites them, and text still being
    // typed elsewhere on the page would be lost.
    if (it != valueSpins.end() && UpdateData(true)) {
        auto* spin = static_cast<CSpinButtonCtrl*>(scrollBar);
        StepValueSpin(*it, spin->GetPos32());
        ShowValues();
        // A step may have pushed the partner's value too, so the spins are placed again, not just
        // the one clicked.
        ++quiet;
        PlaceValueSpins();
        --quiet;
        OnChange();
    }
    COptionDlgPageBase::OnVScroll(code, pos, scrollBar);
}

bool COptionDlgPage::OnEraseBkgnd(CDC* dc)
{
    RECT r{};
    GetClientRect(&r);
    dc->FillSolidRect(r, 0xF0F0F0);
    // Returning true tells Windows the background is already painted.
    return true;
}

} // namespace Dialog
