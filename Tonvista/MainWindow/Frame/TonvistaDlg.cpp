#include "MainWindow/Frame/TonvistaDlg.h"

#include "ChildTools/ProgressDlg.h"

#include "ChildTools/ForwardedList.h"
#include "Options/OptionDlg.h"
#include "Settings/SystemProfile.h"
#include "common/GenericUtility/Utf8.h"
#include "common/ui/GenericUtility/RecentFiles.h"
#include "platform/core/Resource.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBar.h"
#include "platform/ui/DropFiles.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardOwner.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolTip.h"
#include "platform/ui/WindowPlacement.h"
#include "ui/Dialog/FileDialogEx.h"
#include "ui/WindowUtility/Monitors.h"
#include "ui/WindowUtility/Placement.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <algorithm>
#include <cstdio>

namespace Dialog {

namespace {

constexpr UINT kTabId = 1021;
constexpr UINT kIconId = 101;
constexpr UINT kCommandExit = 2, kAppExit = 57665, kViewToolWindowFirst = 33200, kViewToolWindowLast = 33203;
constexpr UINT kEditRange = 33105, kEditZoom = 33107;
constexpr int kStatusRoom = 33; // below the tab control, for the status bar
constexpr std::uint32_t kHelpTextOffset = 1000;

std::wstring LoadWide(UINT id)
{
    std::string utf8;
    return platform::LoadString(id, utf8) ? GenericUtility::Utf8ToWide(utf8) : std::wstring{};
}

} // namespace

CTonvistaDlg::CTonvistaDlg() : Base(kTemplateId)
{
    InitializeDelayedExecution(kDelayedTimerId);
    for (DlgInternal* part :
         std::initializer_list<DlgInternal*>{&captureControl, &playControl, &graph, &tab, &commands, &menu, &paneLayout,
                                             &statusBar, &toolBar, &sonographBuffer, &levelListener, &levelListener2,
                                             &freqListener, &sonographListener, &toolWindowOwner, &toolOwner})
        part->dlg = this;
}

CTonvistaDlg::~CTonvistaDlg() = default;

bool CTonvistaDlg::OnInitDialog()
{
    Base::OnInitDialog();
    if (const platform::ui::ResourceFile* res = platform::ui::GetResources())
        if (const std::string* icon = res->FindIcon(kIconId))
            platform::ui::SetWindowIconFile(this, *icon);

    CSystemProfile& settings = CSystemProfile::GetCurrent();
    InitChildTools(settings);
    // The file dialogs start where the last one ended, also in the next run.
    SetLastVisitedFolder({[] { return CSystemProfile::GetCurrent().System.GetFileDialogLastVisited(); },
                          [](const std::string& folder) {
                              struct CSystemProfile::System& system = CSystemProfile::GetCurrent().System;
                              system.SetFileDialogLastVisited(folder);
                              system.Normalize();
                          }});
    stereoOperation = settings.Analysis.StereoOperation;
    windowFunction = settings.Analysis.WindowFunction;

    // Menu, tool bar, then the settings bar, which stacks under the tool bar.
    menu.onHighlight = [this](UINT id) { OnMenuSelect(id); };
    menu.Initialize(settings);
    MakeRoomForMenu();
    FitBottomToTab();
    toolBar.Create(settings);
    settingsBar.Create(this, settings);

    graph.Create(settings);
    AttachGraphListeners();

    paneLayout.SetWindow(this);
    paneLayout.SetAdjustRequest([this] { sonographBuffer.RequestAdjust(); });
    paneLayout.Initialize();
    paneLayout.Restore(settings);
    {
        RECT normal = settings.View.DialogRect;
        WindowUtility::RestoreWindowPlacement(this, normal, SW_SHOWNORMAL);
    }

    statusBar.Create(settings.Capture.Format, stereoOperation, windowFunction);
    InitSonographBuffer();
    InitializeLive(settings);
    // Selecting tab 0 shows the live view, which starts capture.
    tab.Create();
    menu.ApplyAccelerators(settings.Accelerators);
    UpdateCopyCommands();
    SetOperationMode(0);

    DragAcceptFiles(this, true);
    if (!startupFileList.empty()) {
        const std::string list = std::move(startupFileList);
        startupFileList.clear();
        OpenPathList(list);
    }

    syncWindow.Initialize([&settings] { return settings.System.IsSyncWindowsEnabled(); },
                          [&settings] { return settings.System.GetSnappingThreshold(); }, this, nullptr);
    InitToolWindows();
    GetOptionDlg();
    JoinWindowGroup();
    RestoreToolWindows(settings);
    {
        // Docked tool windows follow the window to its saved place.
        syncWindow.BeginTracking(true);
        DialogUtility::CTrackingEndGuard tracking(&syncWindow);
        RECT normal = settings.View.DialogRect;
        WindowUtility::RestoreWindowPlacement(this, normal, static_cast<UINT>(settings.View.DialogMode));
        if (IsRectEmpty(normal))
            FitWidthToBars();
    }
    RepositionControlBars();
    return true;
}

void CTonvistaDlg::MakeRoomForMenu()
{
    // The menu strip lies inside the client area: everything the template
    // placed moves down by its height, and the window grows by as much.
    const int height = menu.GetHeight();
    const platform::ui::ResourceFile* res = platform::ui::GetResources();
    const platform::ui::DialogTemplate* t = res ? res->FindDialog(kTemplateId) : nullptr;
    if (height <= 0 || !t)
        return;
    for (const platform::ui::ControlTemplate& c : t->controls)
        WindowUtility::OffsetWindow(GetDlgItem(static_cast<int>(c.id)), POINT{0, height});
    RECT r = WindowUtility::GetWindowRect(this);
    r.bottom += height;
    MoveWindow(r, false);
}

void CTonvistaDlg::FitBottomToTab()
{
    const RECT tabRect = WindowUtility::GetWindowRect(GetDlgItem(kTabId));
    RECT r = WindowUtility::GetWindowRect(this);
    const RECT client = WindowUtility::GetClientRect(this);
    POINT clientBottom{0, client.bottom};
    ClientToScreen(&clientBottom);
    // The frame below the client area stays as it is.
    r.bottom += tabRect.bottom + kStatusRoom - clientBottom.y;
    MoveWindow(r, false);
}

void CTonvistaDlg::FitWidthToBars()
{
    int needed = statusBar.GetWidthForFormatText();
    const platform::ui::ResourceFile* res = platform::ui::GetResources();
    if (const platform::ui::DialogTemplate* t = res ? res->FindDialog(CSettingsBar::kTemplate) : nullptr) {
        const platform::ui::BaseUnits base = platform::ui::DialogBaseUnits(t->fontFace, t->pointSize);
        needed = std::max<int>(needed, platform::ui::DialogUnitsToPixels(0, 0, t->cx, t->cy, base).right);
    }
    if (CToolBar* bar = toolBar.GetWindow()) {
        const int count = static_cast<int>(bar->SendMessage(TB_BUTTONCOUNT));
        RECT item{};
        for (int i = 0; i < count; ++i)
            if (bar->GetItemRect(i, &item))
                needed = std::max<int>(needed, item.right);
    }
    const RECT client = WindowUtility::GetClientRect(this);
    if (needed <= client.right)
        return;
    // Widened about its centre and kept inside the work area, as the window
    // was placed centred for its template size.
    RECT r = WindowUtility::GetWindowRect(this);
    const int extra = needed - client.right;
    r.left -= extra / 2;
    r.right += extra - extra / 2;
    RECT work{};
    if (WindowUtility::NearestWorkArea(r, work)) {
        const int shift = std::max<int>(work.left - r.left, std::min<int>(0, work.right - r.right));
        r.left += shift;
        r.right += shift;
    }
    MoveWindow(r, false);
}

void CTonvistaDlg::RepositionControlBars()
{
    RepositionBars(this);
    const int menuHeight = menu.GetHeight();
    menu.Place(WindowUtility::GetClientRect(this).right);
    if (menuHeight <= 0)
        return;
    for (CWnd* bar : ControlBars(this))
        if ((bar->GetStyle() & CCS_BOTTOM) != CCS_BOTTOM)
            WindowUtility::OffsetWindow(bar, POINT{0, menuHeight});
}

bool CTonvistaDlg::OnCopyData(std::uint32_t tag, std::span<const std::uint8_t> data)
{
    const std::optional<std::string> list = Startup::DecodeFileList(tag, data);
    if (!list)
        return false;
    if (list->empty())
        return true;
    if (IsIconic(this)) {
        syncWindow.BeginTracking(true);
        DialogUtility::CTrackingEndGuard tracking(&syncWindow);
        WINDOWPLACEMENT placement;
        GetWindowPlacement(this, &placement);
        placement.showCmd = SW_SHOWNORMAL;
        SetWindowPlacement(this, &placement);
    }
    SetForegroundWindow(this);
    OpenPathList(*list);
    return true;
}

void CTonvistaDlg::OnDropFiles(HDROP drop)
{
    // Names of any length, in drop order, opened as one list.
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    std::string joined;
    for (UINT i = 0; i < count; ++i) {
        const std::string name = DragQueryFileString(drop, i);
        if (!name.empty())
            joined += name + "\n";
    }
    DragFinish(drop);
    if (!joined.empty())
        OpenPathList(joined);
}

void CTonvistaDlg::ApplyModification(COptionDlg::IModifySystemProfile* change)
{
    if (COptionDlg* sheet = GetOptionDlg())
        sheet->ApplyModification(change);
}

const CSystemProfile& CTonvistaDlg::GetCurrentSettings() const { return CSystemProfile::GetCurrent(); }

bool CTonvistaDlg::PreTranslateMessage(MSG* msg)
{
    if (TranslateAccelerator(GetSafeHwnd(), CSystemProfile::GetCurrent().Accelerators.GetHandle(), msg))
        return true;
    if (graph.FilterMessage(msg))
        return true;
    return Base::PreTranslateMessage(msg);
}

void CTonvistaDlg::SetOperationMode(int mode)
{
    operationMode = mode;
    menu.CheckOperationMode(mode);
    toolBar.CheckOperationMode(mode);
}

void CTonvistaDlg::OnMenuSelect(UINT id)
{
    if (id == 0) {
        statusBar.ShowHelpText(std::nullopt);
        return;
    }
    if (id >= GenericUtility::ID_FILE_MRU_FILE1 && id < GenericUtility::ID_FILE_MRU_FILE1 + 10) {
        statusBar.ShowHelpText(GenericUtility::Utf8ToWide(GenericUtility::GetRecentFileName(id)));
        return;
    }
    statusBar.ShowHelpText(LoadWide(id + kHelpTextOffset));
}

bool CTonvistaDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (settingsBar.OnCommand(wParam, lParam))
        return true;
    const UINT id = LOWORD(wParam);
    // As with a window's own menu, the shortcut of a greyed item sends nothing.
    const UINT state = menu.GetMenu().GetMenuState(id);
    if (lParam == 0 && HIWORD(wParam) == 1 && state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)))
        return true;
    if (OnLiveCommand(id))
        return true;
    if (lParam != 0 && graph.OnCommand(id, static_cast<UINT>(HIWORD(wParam))))
        return true;
    if (id == kCommandExit || id == kAppExit) {
        OnCancel();
        return true;
    }
    if (id >= kEditRange && id <= kEditZoom) {
        // A second press of the checked mode goes back to modifier keys.
        const int mode = static_cast<int>(id - kEditRange) + 2;
        SetOperationMode(operationMode == mode ? 0 : mode);
        return true;
    }
    if (id >= kViewToolWindowFirst && id <= kViewToolWindowLast) {
        ToggleToolWindow(id);
        return true;
    }
    if (lParam == 0 && OnChildToolCommand(id))
        return true;
    if (lParam == 0 && OnMenuCommand(id))
        return true;
    return Base::OnCommand(wParam, lParam);
}

bool CTonvistaDlg::OnToolTipNotify(NMHDR* header, LRESULT* result)
{
    // Tips of tools given by window are not answered; others by their id.
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    if ((info->uFlags & TTF_IDISHWND) || header->idFrom == 0)
        return false;
    toolTipText = LoadWide(static_cast<UINT>(header->idFrom));
    info->lpszText = toolTipText.data();
    if (result)
        *result = 1;
    return true;
}

bool CTonvistaDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == TCN_SELCHANGE && header->idFrom == Tab::kControlId) {
        tab.OnSelectionChanged();
        if (result)
            *result = 0;
        return true;
    }
    if (header && header->code == TTN_GETDISPINFOW && OnToolTipNotify(header, result))
        return true;
    if (header && header->code == TBN_HOTITEMCHANGE && header->idFrom == MainToolBar::kBarId && toolBar.GetWindow() &&
        header->hwndFrom == toolBar.GetWindow()->GetSafeHwnd()) {
        const auto* hot = reinterpret_cast<const NMTBHOTITEM*>(lParam);
        if (!(hot->dwFlags & HICF_LEAVING) && hot->idNew != 0)
            statusBar.ShowHelpText(LoadWide(static_cast<UINT>(hot->idNew) + kHelpTextOffset));
        else
            statusBar.ShowHelpText(std::nullopt);
        if (result)
            *result = 0;
        return true;
    }
    return Base::OnNotify(wParam, lParam, result);
}

// The monitors' ids must never equal a window timer's, or a monitor tick
// would be taken for a capture, play or delayed-action tick.
static_assert(CaptureControl::kMonitorTimerId != CaptureControl::kTimerId &&
              CaptureControl::kMonitorTimerId != PlayControl::kTimerId &&
              CaptureControl::kMonitorTimerId != CTonvistaDlg::kDelayedTimerId &&
              CaptureControl::kMonitorTimerId != CStatusBarEx::kBlinkTimer);
static_assert(PlayControl::kMonitorTimerId != CaptureControl::kTimerId &&
              PlayControl::kMonitorTimerId != PlayControl::kTimerId &&
              PlayControl::kMonitorTimerId != CTonvistaDlg::kDelayedTimerId &&
              PlayControl::kMonitorTimerId != CStatusBarEx::kBlinkTimer &&
              PlayControl::kMonitorTimerId != CaptureControl::kMonitorTimerId);

void CTonvistaDlg::OnTimer(UINT_PTR id)
{
    // The monitors' ids (3, 4) are window timers of their own, never a tick's.
    if (id == kCloseAfterRunTimerId) {
        // An operation nested in another stops first: the outer one is
        // asked to quit as well, then the close goes on.
        if (CProgressDlg* running = CProgressDlg::Active()) {
            running->RequestQuit();
            return;
        }
        KillTimer(kCloseAfterRunTimerId);
        OnCancel();
        return;
    }
    if (id == CaptureControl::kTimerId)
        captureControl.OnTick();
    else if (id == PlayControl::kTimerId)
        playControl.OnTick();
    else if (!captureControl.OnCpuMonitorTimer(id) && !playControl.OnCpuMonitorTimer(id))
        Base::OnTimer(id);
}

void CTonvistaDlg::OnVScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    if (!scrollBar || !graph.OnSpinScroll(scrollBar->GetDlgCtrlID()))
        Base::OnVScroll(code, pos, scrollBar);
}

void CTonvistaDlg::OnSize(UINT type, int cx, int cy)
{
    Base::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED)
        paneLayout.OnSize();
    RepositionControlBars();
}

void CTonvistaDlg::OnMouseMove(UINT flags, POINT point)
{
    paneLayout.OnMouseMove(point);
    Base::OnMouseMove(flags, point);
}

void CTonvistaDlg::OnLButtonDown(UINT flags, POINT point)
{
    paneLayout.OnLButtonDown(point);
    Base::OnLButtonDown(flags, point);
}

void CTonvistaDlg::OnLButtonUp(UINT flags, POINT point)
{
    paneLayout.OnLButtonUp();
    syncWindow.EndTracking();
    Base::OnLButtonUp(flags, point);
}

LRESULT CTonvistaDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SIZING) {
        const LRESULT r = Base::WindowProc(msg, wParam, lParam);
        paneLayout.OnSizing(static_cast<UINT>(wParam), reinterpret_cast<RECT*>(lParam));
        return r;
    }
    if (msg == WM_NCHITTEST) {
        const LRESULT r = Base::WindowProc(msg, wParam, lParam);
        if (r == HTCLIENT && CSystemProfile::GetCurrent().System.IsClientAreaSimulatesCaption()) {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(&p);
            if (!paneLayout.IsInSplitterGap(p))
                return HTCAPTION;
        }
        return r;
    }
    if (msg == WM_ENDSESSION) {
        if (wParam) {
            sessionEnding = true;
            OnCancel();
        }
        return 0;
    }
    return Base::WindowProc(msg, wParam, lParam);
}

void CTonvistaDlg::OnOK()
{
    // Enter applies the edit being typed in (a range edit of the graph part
    // or the settings bar's); it never closes the window.
    if (!graph.ApplyFocusedEdit())
        settingsBar.ApplyFocusedEdit();
}

void CTonvistaDlg::OnCancel()
{
    // A close (the close box, a signal) while an operation runs stops the
    // operation as a cancel; the window closes once the operation returned.
    if (CProgressDlg* running = CProgressDlg::Active()) {
        running->RequestQuit();
        SetTimer(kCloseAfterRunTimerId, 100);
        return;
    }
    // The question comes first: Cancel leaves a running take recording.
    // Saving the take stops it (after the answer), and so does closing.
    if (!sessionEnding && !QuerySaveUnsavedData(SaveQueryKind::All))
        return;
    StopCapture();
    StopPlay(true, true);
    // Named after the stop: a sequential take it saved is not lost.
    if (sessionEnding)
        ReportUnsavedData();
    // A window moved just before the close is saved where it was left.
    platform::ui::TakeInWindowChanges();
    CSystemProfile& settings = CSystemProfile::GetCurrent();
    paneLayout.SaveLayout(settings);
    WindowUtility::ShowNormalIfMaximised(this);
    SaveToolWindowStates(settings);
    EndDialog(IDCANCEL);
}

} // namespace Dialog
