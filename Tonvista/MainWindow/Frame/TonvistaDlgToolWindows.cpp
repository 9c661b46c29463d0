// The main window's modeless tool windows: view settings, option sheet,
// level meter and display ranges. Each is made hidden on first use, shown
// and hidden by its View command, and placed where it was last time.
#include "MainWindow/Frame/TonvistaDlg.h"

#include "Options/OptionDlg.h"
#include "Settings/SystemProfile.h"
#include "Tools/CodomainDlg.h"
#include "Tools/LevelMeterDlg.h"
#include "Tools/ViewSettingDlg.h"
#include "platform/ui/WindowPlacement.h"
#include "ui/DialogUtility/SyncWindow.h"
#include "ui/WindowUtility/Placement.h"
#include "ui/WindowUtility/WindowGeometry.h"

namespace Dialog {

namespace {

// A command id is this base plus the ToolWindow value, so 33203 belongs to value 3, the Codomain
// window.
constexpr UINT kViewToolWindowFirst = 33200;
constexpr int kToolWindowCount = 4;

} // namespace

void CTonvistaDlg::InitToolWindows()
{
    // The live engine calls this for every block it shows or records.
    levelMeter = [this](double left, double right) {
        // Levels that arrive while the window is hidden or not yet made are dropped; they do not
        // cause it to be created.
        if (levelMeterDlg && levelMeterDlgShown)
            levelMeterDlg->SetLevels(left, right);
    };
}

// Creates the sheet on the first call and returns null if that fails. The member is set only after
// success, so a later call tries again. The other three getters work the same way.
COptionDlg* CTonvistaDlg::GetOptionDlg()
{
    if (!optionDlg) {
        auto sheet = std::make_shared<COptionDlg>(this, &CSystemProfile::GetCurrent());
        if (!sheet->CreateSheet(this))
            return nullptr;
        CenterWindow(sheet.get(), this);
        BroadcastShownFormat(*sheet);
        optionDlg = std::move(sheet);
    }
    return optionDlg.get();
}

CViewSettingDlg* CTonvistaDlg::GetViewSettingDlg()
{
    if (!viewSettingDlg) {
        auto window = std::make_shared<CViewSettingDlg>(this);
        window->SetOwner(this, &CSystemProfile::GetCurrent());
        if (!window->Create())
            return nullptr;
        CenterWindow(window.get(), this);
        viewSettingDlg = std::move(window);
    }
    return viewSettingDlg.get();
}

CLevelMeterDlg* CTonvistaDlg::GetLevelMeterDlg()
{
    if (!levelMeterDlg) {
        auto window = std::make_shared<CLevelMeterDlg>(this, this);
        if (!window->Create())
            return nullptr;
        CenterWindow(window.get(), this);
        // The member must be set before the settings are applied: ApplyLevelMeterSettings calls
        // this getter again, and with the member still empty it would create window after window
        // without end.
        levelMeterDlg = std::move(window);
        ApplyLevelMeterSettings(CSystemProfile::GetCurrent().LevelMeter);
    }
    return levelMeterDlg.get();
}

CCodomainDlg* CTonvistaDlg::GetCodomainDlg()
{
    if (!codomainDlg) {
        auto window = std::make_shared<CCodomainDlg>(this, &toolWindowOwner);
        if (!window->Create())
            return nullptr;
        CenterWindow(window.get(), this);
        codomainDlg = std::move(window);
    }
    return codomainDlg.get();
}

// Creates the requested window if necessary, so even a call that only means to hide it can bring
// it into being.
CWnd* CTonvistaDlg::GetToolWindow(ToolWindow which)
{
    switch (which) {
    case ToolWindow::ViewSetting:
        return GetViewSettingDlg();
    case ToolWindow::Option:
        return GetOptionDlg();
    case ToolWindow::LevelMeter:
        return GetLevelMeterDlg();
    case ToolWindow::Codomain:
        return GetCodomainDlg();
    }
    return nullptr;
}

// Returns a reference so that the caller can change the flag. The order must follow the ToolWindow
// values, here and in IsToolWindowShown; the assertion checks only that Codomain is the last of
// the four.
bool& CTonvistaDlg::ShownFlag(ToolWindow which)
{
    static_assert(static_cast<int>(ToolWindow::Codomain) == kToolWindowCount - 1);
    bool* flags[kToolWindowCount] = {&viewSettingDlgShown, &optionDlgShown, &levelMeterDlgShown, &codomainDlgShown};
    return *flags[static_cast<int>(which)];
}

bool CTonvistaDlg::IsToolWindowShown(ToolWindow which) const
{
    const bool flags[kToolWindowCount] = {viewSettingDlgShown, optionDlgShown, levelMeterDlgShown, codomainDlgShown};
    return flags[static_cast<int>(which)];
}

// Returns whether the window was shown before. The flag, not the actual visibility, decides the
// menu ticks, the tool bar buttons and the state that is saved.
bool CTonvistaDlg::ShowToolWindow(ToolWindow which, bool show)
{
    CWnd* window = GetToolWindow(which);
    bool& flag = ShownFlag(which);
    const bool previous = flag;
    // Set before ShowWindow, so that code running during that call already reads the new state.
    flag = show;
    if (window) {
        window->ShowWindow(show);
        if (show)
            window->SetFocus();
    }

    // A shown window that went off-screen while hidden is brought back; one
    // docked to the main window stays with it.
    RECT mainRect{};
    // The rectangle stays empty when window syncing is enabled or the main window is maximised.
    if (!CSystemProfile::GetCurrent().System.IsSyncWindowsEnabled() && !IsZoomed(this))
        mainRect = WindowUtility::GetNormalPosition(this);
    for (CWnd* w :
         std::initializer_list<CWnd*>{viewSettingDlg.get(), optionDlg.get(), levelMeterDlg.get(), codomainDlg.get()})
        if (w && w->GetSafeHwnd() && w->IsWindowVisible())
            DialogUtility::RefitWindowUnlessDocked(mainRect, w);

    CMenu* view = menu.GetPopup(MainMenu::Popup::View);
    // All four entries are set again from their flags, not just the one that changed. Without a
    // View menu the tool bar buttons are still updated.
    for (int i = 0; i < kToolWindowCount; ++i) {
        const bool shown = IsToolWindowShown(static_cast<ToolWindow>(i));
        const UINT id = kViewToolWindowFirst + static_cast<UINT>(i);
        if (view)
            view->CheckMenuItem(id, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
        toolBar.CheckButton(static_cast<int>(id), shown);
    }
    return previous;
}

// Commands outside 33200 to 33203 are ignored. The new state is the opposite of the flag.
void CTonvistaDlg::ToggleToolWindow(UINT commandId)
{
    if (commandId < kViewToolWindowFirst || commandId >= kViewToolWindowFirst + kToolWindowCount)
        return;
    const auto which = static_cast<ToolWindow>(commandId - kViewToolWindowFirst);
    const bool show = !IsToolWindowShown(which);
    // The level meter has its own function because hiding it also resets its bars.
    if (which == ToolWindow::LevelMeter)
        ShowLevelMeterDlg(show);
    else
        ShowToolWindow(which, show);
}

void CTonvistaDlg::ShowOptionDlg(bool show) { ShowToolWindow(ToolWindow::Option, show); }

bool CTonvistaDlg::IsOptionDlgShown() const { return optionDlgShown; }

bool CTonvistaDlg::ShowLevelMeterDlg(bool show)
{
    // The bars and peak-hold lines go; the maximum stays for the next look.
    if (!show && levelMeterDlg)
        levelMeterDlg->Reset(false);
    return ShowToolWindow(ToolWindow::LevelMeter, show);
}

// Does nothing while the meter window is hidden or not yet made. The start of a recording always
// lifts the freeze, so a meter frozen by the previous take recovers even if
// DeactivateAfterRecording was switched off in between.
void CTonvistaDlg::OnLevelMeterEvent(LevelMeterEvent kind)
{
    if (!levelMeterDlg || !levelMeterDlgShown)
        return;
    const struct CSystemProfile::LevelMeter& settings = CSystemProfile::GetCurrent().LevelMeter;
    switch (kind) {
    case LevelMeterEvent::RecordingStarted:
        levelMeterDlg->frozen = false;
        if (settings.ResetOnRecording)
            levelMeterDlg->Reset(true);
        break;
    case LevelMeterEvent::RecordingStopped:
        // The take's levels stay on view until the next recording starts.
        if (settings.DeactivateAfterRecording)
            levelMeterDlg->frozen = true;
        if (settings.ActivateWhileRecordingOnly || settings.DeactivateAfterRecording)
            levelMeterDlg->Reset(false);
        break;
    case LevelMeterEvent::CaptureSwitched:
        levelMeterDlg->Reset(false);
        break;
    }
}

void CTonvistaDlg::HideLevelMeterDlg() { ShowLevelMeterDlg(false); }

void CTonvistaDlg::HideViewSettingDlg() { ShowToolWindow(ToolWindow::ViewSetting, false); }

// Moves the window to the saved corner but keeps its present size; keepHeight takes the bottom
// edge from the saved rectangle too. A 300 by 200 window with a saved rectangle of (50, 60, 400,
// 500) lands at (50, 60, 350, 260), or with a bottom of 500 if the height is kept. An empty
// rectangle leaves the window where it is.
void CTonvistaDlg::RestoreToolWindowRect(CWnd* window, const RECT& rect, bool shown, bool keepHeight)
{
    if (!window || IsRectEmpty(rect))
        return;
    RECT r = WindowUtility::GetWindowRect(window);
    OffsetRect(r, rect.left - r.left, rect.top - r.top);
    if (keepHeight)
        r.bottom = rect.bottom;
    // SW_SHOWNA shows the window without activating it, so the focus stays where it was.
    WindowUtility::RestoreWindowPlacement(window, r, shown ? SW_SHOWNA : SW_HIDE);
}

RECT CTonvistaDlg::GetSavedWindowRect(CWnd* window)
{
    RECT r = platform::ui::NormalRectToKeep(window);
    // A rectangle with all four edges negative is stored as empty, which RestoreToolWindowRect
    // later skips.
    if (r.left < 0 && r.top < 0 && r.right < 0 && r.bottom < 0)
        r = RECT{};
    return r;
}

// Creates all four windows and links them with the main window's group; one that cannot be made is
// left out. The group keeps pointers into the windows, so they must stay alive while it is in use.
// A second call would add the members again.
void CTonvistaDlg::JoinWindowGroup()
{
    CViewSettingDlg* view = GetViewSettingDlg();
    COptionDlg* option = GetOptionDlg();
    CLevelMeterDlg* meter = GetLevelMeterDlg();
    CCodomainDlg* ranges = GetCodomainDlg();
    const auto add = [this](auto* window) {
        if (window)
            syncWindow.members.push_back(&window->syncWindow);
    };
    // The group is complete before each member copies it.
    add(view), add(option), add(meter), add(ranges);
    const auto join = [this](auto* window) {
        if (window)
            window->InitializeSyncWindow(CSystemProfile::GetCurrent(), &syncWindow);
    };
    join(view), join(option), join(meter), join(ranges);
}

// Each window is placed before it is shown, so it does not appear in one spot and then jump. The
// show call is made for windows that stay hidden too, because it also sets the flag, the menu tick
// and the tool bar button.
void CTonvistaDlg::RestoreToolWindows(const CSystemProfile& settings)
{
    const auto& view = settings.View;
    RestoreToolWindowRect(GetOptionDlg(), view.OptionDlgRect, optionDlgShown, false);
    ShowOptionDlg(view.OptionDlg);
    RestoreToolWindowRect(GetViewSettingDlg(), view.ViewSettingDlgRect, viewSettingDlgShown, false);
    ShowToolWindow(ToolWindow::ViewSetting, view.ViewSettingDlg);
    // Only the level meter keeps the height it was given.
    RestoreToolWindowRect(GetLevelMeterDlg(), view.LevelMeterDlgRect, levelMeterDlgShown, true);
    ShowLevelMeterDlg(view.LevelMeterDlg);
    RestoreToolWindowRect(GetCodomainDlg(), view.GraphRangeDlgRect, codomainDlgShown, false);
    ShowToolWindow(ToolWindow::Codomain, view.GraphRangeDlg);
}

// Goes through the members and not the getters, so that saving the state does not create windows
// that were never used.
void CTonvistaDlg::SaveToolWindowStates(CSystemProfile& settings)
{
    auto& view = settings.View;
    view.OptionDlg = optionDlgShown;
    view.ViewSettingDlg = viewSettingDlgShown;
    view.LevelMeterDlg = levelMeterDlgShown;
    view.GraphRangeDlg = codomainDlgShown;
    // A window never made keeps the rectangle it had.
    if (optionDlg)
        view.OptionDlgRect = GetSavedWindowRect(optionDlg.get());
    if (viewSettingDlg)
        view.ViewSettingDlgRect = GetSavedWindowRect(viewSettingDlg.get());
    if (levelMeterDlg)
        view.LevelMeterDlgRect = GetSavedWindowRect(levelMeterDlg.get());
    if (codomainDlg)
        view.GraphRangeDlgRect = GetSavedWindowRect(codomainDlg.get());
}

} // namespace Dialog
