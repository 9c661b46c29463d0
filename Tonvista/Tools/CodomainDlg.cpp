/*
 * Edits the limits of the time, frequency and sonograph graphs through text fields and logarithmic
 * spin buttons. A change is read from the controls into values, handed to the owner, read back
 * with its follow flags and shown again. UpdateDataFor steers each exchange through exchangeMask
 * and minFirst, which DoDataExchange consults. The two ends of a pair are exchanged together, the
 * end being changed first, so that the other one gives way. A value of -1 handed to the owner
 * gives up the fixed number and lets the setting apply again, while CSetCodomainRange carries
 * numbers the other way, into the settings.
 */
#include "Tools/CodomainDlg.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "ui/DialogUtility/ClampedExchange.h"
#include "ui/WindowUtility/Placement.h"
#include "ui/WindowUtility/SpinValues.h"

#include <algorithm>

namespace Dialog {

namespace {

// The five values in the edits' order.
constexpr CCodomainDlg::GraphType kOrder[] = {CCodomainDlg::kTimeMax, CCodomainDlg::kFrequencyMax,
                                              CCodomainDlg::kFrequencyMin, CCodomainDlg::kSonographMax,
                                              CCodomainDlg::kSonographMin};
constexpr UINT kFirstEditId = 1219;

bool IsMinimum(CCodomainDlg::GraphType type)
{
    return type == CCodomainDlg::kFrequencyMin || type == CCodomainDlg::kSonographMin;
}

CCodomainDlg::GraphType PairOf(CCodomainDlg::GraphType type)
{
    // Bits of both graphs would give the frequency pair alone, so callers pass the bits of one
    // graph at a time.
    if (type & CCodomainDlg::kFrequencyPair)
        return CCodomainDlg::kFrequencyPair;
    if (type & CCodomainDlg::kSonographPair)
        return CCodomainDlg::kSonographPair;
    // The time maximum has no partner and stands for itself; a zero mask stays zero, which lets
    // ApplyToMainWindow OR the results together.
    return type;
}

// Every operation exchanges minimum first exactly when its mask holds one.
bool MinFirstFor(CCodomainDlg::GraphType mask)
{
    return (mask & (CCodomainDlg::kFrequencyMin | CCodomainDlg::kSonographMin)) != 0;
}

} // namespace

CCodomainDlg::CCodomainDlg(CWnd* parent, ICodomainDlgOwner* owner)
    : CSyncWindowImpl(kTemplateId, parent), mainWindow(parent), owner(owner)
{
    // No window exists yet, so this fills only values and follows; OnInitDialog shows them later.
    ReadFromMainWindow(kAll);
}

bool CCodomainDlg::Create() { return CDialog::Create(kTemplateId, mainWindow); }

int CCodomainDlg::Index(GraphType type)
{
    for (int i = 0; i < 5; ++i)
        if (kOrder[i] == type)
            return i;
    // A combined mask matches no entry and would land on the time maximum's slot, so the argument
    // must be a single value's bit.
    return 0;
}

// Each value owns four consecutive ids: the edit, its spin (+1), the button that copies to the
// settings (+2) and the one that returns to them (+3). The frequency minimum has index 2, hence
// edit 1227, spin 1228 and buttons 1229 and 1230.
UINT CCodomainDlg::EditId(GraphType type) { return kFirstEditId + 4 * static_cast<UINT>(Index(type)); }

bool CCodomainDlg::OnInitDialog()
{
    CSyncWindowImpl::OnInitDialog();
    // A maximum cannot reach the lowest position nor a minimum the highest, which leaves the
    // partner at least one position on its side.
    const struct {
        GraphType type;
        int low, high;
    } ranges[] = {{kTimeMax, kLowestPos, kHighestPos},
                  {kFrequencyMax, kLowestPos + 1, kHighestPos},
                  {kFrequencyMin, kLowestPos, kHighestPos - 1},
                  {kSonographMax, kLowestPos + 1, kHighestPos},
                  {kSonographMin, kLowestPos, kHighestPos - 1}};
    for (const auto& r : ranges)
        if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(EditId(r.type) + 1)))
            spin->SetRange32(r.low, r.high);
    Refresh(kAll);
    return true;
}

void CCodomainDlg::ExchangeSingle(CDataExchange* dx, GraphType type, double low, double high)
{
    const int i = Index(type);
    DialogUtility::DDX_ClampedDouble(dx, static_cast<int>(EditId(type)), values[i], low, high);
    // A value that already follows the settings has nothing to copy to them or to reset, so both
    // its buttons are disabled.
    for (UINT arrow : {EditId(type) + 2, EditId(type) + 3})
        if (CWnd* button = GetDlgItem(arrow))
            button->EnableWindow(!follows[i]);
    // Both directions of the exchange clear the flag, so CommitEdit ignores a later loss of focus
    // until the text is changed again.
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(EditId(type))))
        edit->SetModify(false);
}

void CCodomainDlg::ExchangePair(CDataExchange* dx, GraphType minType, GraphType maxType)
{
    // These are references on purpose: when saving, the first exchange updates one end, and the
    // second takes its bound from that new number.
    double& lo = values[Index(minType)];
    double& hi = values[Index(maxType)];
    if (minFirst) {
        ExchangeSingle(dx, minType, kLowest, kHighest - kGap);
        // The minimum wins here: the maximum's lower bound is the minimum just exchanged plus
        // kGap. The other branch mirrors this, with the maximum winning.
        ExchangeSingle(dx, maxType, std::max(lo, kLowest) + kGap, kHighest);
    } else {
        ExchangeSingle(dx, maxType, kLowest + kGap, kHighest);
        ExchangeSingle(dx, minType, kLowest, std::min(hi, kHighest) - kGap);
    }
}

void CCodomainDlg::SetSpinPos(GraphType type, int position)
{
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(EditId(type) + 1)))
        spin->SetPos32(position);
}

void CCodomainDlg::DoDataExchange(CDataExchange* dx)
{
    CSyncWindowImpl::DoDataExchange(dx);
    if (exchangeMask & kTimeMax)
        ExchangeSingle(dx, kTimeMax, kLowest, kHighest);
    // One bit of a pair is enough to exchange both ends, since each limits the other.
    if (exchangeMask & kFrequencyPair)
        ExchangePair(dx, kFrequencyMin, kFrequencyMax);
    if (exchangeMask & kSonographPair)
        ExchangePair(dx, kSonographMin, kSonographMax);
    // The spins are only written, never read here; Step receives their position from OnVScroll.
    if (dx->m_bSaveAndValidate)
        return;
    auto pos = [this](GraphType type) {
        return WindowUtility::ValueToLogPosition(std::clamp(values[Index(type)], kLowest, kHighest));
    };
    if (exchangeMask & kTimeMax)
        SetSpinPos(kTimeMax, std::clamp(pos(kTimeMax), kLowestPos, kHighestPos));
    for (GraphType pair : {kFrequencyPair, kSonographPair}) {
        if (!(exchangeMask & pair))
            continue;
        // Splits the pair into its minimum bit and the remaining maximum bit.
        const GraphType lo = pair & (kFrequencyMin | kSonographMin), hi = pair & ~lo;
        if (minFirst) {
            // Two close values can round to the same position. The leading end keeps its place and
            // the other is moved at least one step away: if both come to 40, the minimum stays at
            // 40 and the maximum's spin goes to 41. Only the spins are adjusted, not the values.
            const int p = std::clamp(pos(lo), kLowestPos, kHighestPos - 1);
            SetSpinPos(lo, p);
            SetSpinPos(hi, std::clamp(pos(hi), p + 1, kHighestPos));
        } else {
            const int p = std::clamp(pos(hi), kLowestPos + 1, kHighestPos);
            SetSpinPos(hi, p);
            SetSpinPos(lo, std::clamp(pos(lo), kLowestPos, p - 1));
        }
    }
}

void CCodomainDlg::UpdateDataFor(GraphType mask, bool first, bool save)
{
    // DoDataExchange takes no such arguments, so they pass through members. They are put back to
    // the defaults afterwards, so that an UpdateData called from elsewhere exchanges everything.
    // Before the window is created only the members are touched.
    exchangeMask = mask;
    minFirst = first;
    if (GetSafeHwnd())
        UpdateData(save);
    exchangeMask = kAll;
    minFirst = true;
}

void CCodomainDlg::ReadFromMainWindow(GraphType mask)
{
    if (!owner)
        return;
    for (GraphType type : kOrder) {
        if (!(mask & type))
            continue;
        bool follow = false;
        // The number is stored even when it follows the setting; the flag alone tells the two
        // cases apart.
        values[Index(type)] = owner->GetCodomainValue(type, follow);
        follows[Index(type)] = follow;
    }
}

void CCodomainDlg::ApplyToMainWindow(GraphType mask)
{
    if (!owner)
        return;
    // Without shown data there is no profile to write to, but the owner's graphs are still told to
    // apply their ranges.
    SoundData::CDataProfile* profile = owner->GetShownDataProfile();
    if (mask & kTimeMax) {
        if (profile)
            profile->TimeGraphMaxValue = GetValue(kTimeMax);
        owner->ApplyTimeGraphRange();
    }
    if (mask & kFrequencyPair) {
        // Both ends are written even if the mask names one, so callers must first set a partner
        // that should go on following to -1; otherwise the number displayed for it would become
        // fixed.
        if (profile) {
            profile->FrequencyGraphMinValue = GetValue(kFrequencyMin);
            profile->FrequencyGraphMaxValue = GetValue(kFrequencyMax);
        }
        owner->ApplyFrequencyGraphRange();
    }
    if (mask & kSonographPair) {
        if (profile) {
            profile->SonographMinValue = GetValue(kSonographMin);
            profile->SonographMaxValue = GetValue(kSonographMax);
        }
        owner->ApplySonographRange();
        owner->StopPlaying();
        owner->RefreshSonograph();
    }
    // The whole pair comes back: a value handed over as -1 returns as the
    // setting's value with its flag set.
    ReadFromMainWindow(PairOf(mask & kFrequencyPair) | PairOf(mask & kSonographPair) | (mask & kTimeMax));
}

void CCodomainDlg::CommitEdit(GraphType type)
{
    auto* edit = static_cast<CEdit*>(GetDlgItem(EditId(type)));
    if (!edit || !edit->GetModify())
        return; // a mere focus change must not fix a value that follows
    // The edited end leads, so a typed minimum above the maximum pushes the maximum up, and the
    // reverse for a typed maximum.
    const bool first = IsMinimum(type);
    UpdateDataFor(type, first, true);
    const GraphType pair = PairOf(type);
    if (pair != type) {
        const GraphType other = pair & ~type;
        // The save above read the partner's displayed number into values. If the partner was
        // following, -1 replaces that number so that it goes on following.
        if (follows[Index(other)])
            values[Index(other)] = -1.0;
    }
    ApplyToMainWindow(type);
    // The whole pair is shown again, because the partner's number, spin and buttons may have
    // changed too.
    UpdateDataFor(pair, first, false);
}

void CCodomainDlg::Step(GraphType type, int position)
{
    using WindowUtility::LogPositionToValue;
    if (type == kTimeMax) {
        UpdateDataFor(kTimeMax, false, true);
        values[Index(kTimeMax)] = LogPositionToValue(std::clamp(position, kLowestPos, kHighestPos));
        ApplyToMainWindow(kTimeMax);
        UpdateDataFor(kTimeMax, false, false);
        return;
    }
    const GraphType pair = PairOf(type);
    const GraphType lo = pair & (kFrequencyMin | kSonographMin), hi = pair & ~lo;
    const bool isMin = type == lo;
    // Reads both ends first, so a number typed into the partner but not yet committed counts in
    // the comparison below.
    UpdateDataFor(type, isMin, true);
    double& minValue = values[Index(lo)];
    double& maxValue = values[Index(hi)];
    if (isMin) {
        const int p = std::clamp(position, kLowestPos, kHighestPos - 1);
        minValue = LogPositionToValue(p);
        // Moving the minimum to position 40 while the maximum lies at 40 pushes the maximum to the
        // value of position 41. With the maximum at 60 it is left alone.
        const double pushed = std::max(maxValue, LogPositionToValue(p + 1));
        // std::max returns one of its arguments unchanged, so the exact comparison tells whether
        // the maximum moved. Unmoved and following, it goes back as -1; once pushed, it becomes a
        // fixed number.
        if (pushed == maxValue && follows[Index(hi)])
            maxValue = -1.0;
        else
            maxValue = pushed;
    } else {
        const int p = std::clamp(position, kLowestPos + 1, kHighestPos);
        maxValue = LogPositionToValue(p);
        // The mirror case: a maximum stepped down to position 30 takes a minimum at 35 down to the
        // value of position 29.
        const double pushed = std::min(minValue, LogPositionToValue(p - 1));
        if (pushed == minValue && follows[Index(lo)])
            minValue = -1.0;
        else
            minValue = pushed;
    }
    // The whole pair is applied, since the step may have moved the partner.
    ApplyToMainWindow(pair);
    UpdateDataFor(pair, isMin, false);
}

void CCodomainDlg::OnVScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    for (GraphType type : kOrder) {
        CWnd* spin = GetDlgItem(EditId(type) + 1);
        if (scrollBar && spin && scrollBar->GetSafeHwnd() == spin->GetSafeHwnd()) {
            // The position is asked of the spin itself; the pos argument only matters for scroll
            // bars passed on to the base class.
            Step(type, WindowUtility::GetSpinPos32(spin));
            return;
        }
    }
    CSyncWindowImpl::OnVScroll(code, pos, scrollBar);
}

void CCodomainDlg::SetRange(GraphType mask, double minimum, double maximum)
{
    if (mask & kTimeMax)
        values[Index(kTimeMax)] = maximum;
    // One bit of a pair sets both ends, as the caller supplies a full range.
    if (mask & kFrequencyPair) {
        values[Index(kFrequencyMin)] = minimum;
        values[Index(kFrequencyMax)] = maximum;
    }
    if (mask & kSonographPair) {
        values[Index(kSonographMin)] = minimum;
        values[Index(kSonographMax)] = maximum;
    }
    const bool first = MinFirstFor(mask);
    // The numbers are shown and then read back, so they pass through the same bounds and gap as
    // typed ones before the owner gets them. The last exchange shows what the owner returned.
    UpdateDataFor(mask, first, false);
    UpdateDataFor(mask, first, true);
    ApplyToMainWindow(mask);
    UpdateDataFor(mask, first, false);
}

void CCodomainDlg::SetValue(GraphType type, double value)
{
    auto* edit = static_cast<CEdit*>(GetDlgItem(EditId(type)));
    if (!edit)
        return;
    // Goes the way of typed text, so the value is rounded to 15 significant digits and bounded
    // like user input. The flag has to be set by hand, because CommitEdit ignores an unmodified
    // edit.
    edit->SetWindowText(platform::ui::FormatCW("%.15g", value));
    edit->SetModify(true);
    CommitEdit(type);
}

void CCodomainDlg::Refresh(GraphType mask)
{
    // Nothing is saved first, so text typed but not committed in these fields is replaced by the
    // owner's values.
    ReadFromMainWindow(mask);
    UpdateDataFor(mask, MinFirstFor(mask), false);
}

void CCodomainDlg::ResetToOptionValues(GraphType mask)
{
    const bool first = MinFirstFor(mask);
    // Picks up the partner's edit as well: a number typed there is kept when only one end is
    // reset.
    UpdateDataFor(mask, first, true);
    ReadFromMainWindow(mask);
    if (mask & kTimeMax)
        values[Index(kTimeMax)] = -1.0;
    // Resetting only the frequency minimum sets it to -1. The maximum is in the same pair and is
    // written along with it, so it becomes -1 too if it follows, and otherwise keeps its number.
    for (GraphType type : {kFrequencyMin, kFrequencyMax, kSonographMin, kSonographMax})
        if ((mask & PairOf(type)) && (follows[Index(type)] || (mask & type)))
            values[Index(type)] = -1.0;
    ApplyToMainWindow(mask);
    UpdateDataFor(mask, first, false);
}

void CCodomainDlg::SyncToProf(GraphType mask)
{
    // Text still being edited is read first, so the settings receive what the fields show.
    UpdateDataFor(mask, MinFirstFor(mask), true);
    if (!owner)
        return;
    WindowUtility::CActiveWindowRestorer restorer;
    // All five numbers go along, but Modify uses only those whose bits are in the mask.
    CSetCodomainRange change(mask, GetValue(kTimeMax), GetValue(kFrequencyMin), GetValue(kFrequencyMax),
                             GetValue(kSonographMin), GetValue(kSonographMax));
    owner->ModifySettings(&change);
}

bool CCodomainDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // BN_CLICKED is 0, the code a menu command carries as well, so the ids decide and an unmatched
    // one goes on to the base class.
    if (code == BN_CLICKED) {
        if (id == kToOptionsAllId || id == kFromOptionsAllId) {
            id == kToOptionsAllId ? SyncToProf(kAll) : ResetToOptionValues(kAll);
            return true;
        }
        for (GraphType type : kOrder) {
            if (id == EditId(type) + 2) {
                SyncToProf(type);
                return true;
            }
            if (id == EditId(type) + 3) {
                ResetToOptionValues(type);
                return true;
            }
        }
    }
    if (code == EN_KILLFOCUS) {
        for (GraphType type : kOrder)
            if (id == EditId(type)) {
                CommitEdit(type);
                return true;
            }
    }
    return CSyncWindowImpl::OnCommand(wParam, lParam);
}

void CCodomainDlg::OnOK()
{
    // Enter commits the edit that has the focus; the window stays.
    CWnd* focus = CWnd::GetFocus();
    for (GraphType type : kOrder)
        if (focus && focus == GetDlgItem(EditId(type)))
            CommitEdit(type);
}

void CCodomainDlg::OnCancel()
{
    // The dialog is not ended here: the owner hides it, and without an owner Cancel does nothing.
    if (owner)
        owner->HideCodomainDlg();
}

void CSetCodomainRange::Modify(CSystemProfile& profile)
{
    if (mask & CCodomainDlg::kTimeMax) {
        profile.TimeGraph.MaxValue = timeMax;
        profile.TimeGraph.Normalize();
    }
    if (mask & CCodomainDlg::kFrequencyPair) {
        // Only an end named in the mask is assigned, so copying the minimum alone leaves the
        // setting's maximum to Normalize.
        if (mask & CCodomainDlg::kFrequencyMin)
            profile.FrequencyGraph.MinValue = frequencyMin;
        if (mask & CCodomainDlg::kFrequencyMax)
            profile.FrequencyGraph.MaxValue = frequencyMax;
        // Runs after both assignments, so it sees the finished pair: replacing 1 to 5 by 10 to 20,
        // it never meets the new minimum 10 beside the old maximum 5.
        profile.FrequencyGraph.Normalize();
    }
    if (mask & CCodomainDlg::kSonographPair) {
        if (mask & CCodomainDlg::kSonographMin)
            profile.Sonograph.MinValue = sonographMin;
        if (mask & CCodomainDlg::kSonographMax)
            profile.Sonograph.MaxValue = sonographMax;
        profile.Sonograph.Normalize();
    }
}

} // namespace Dialog
