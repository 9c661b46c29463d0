// The analyser's main window (template 110): menu bar, tool bar, a place for
// the settings bar under it, the data tab with the three panes of graphs and
// the status bar. It owns its inner parts by value, receives the file lists
// of other instances and of drops, holds the option sheet, and on closing
// stops what runs and writes its layout into the settings.
#pragma once

#include "ChildTools/ChildToolRuns.h"
#include "MainWindow/Bars/MainMenu.h"
#include "MainWindow/Bars/MainStatusBar.h"
#include "MainWindow/Bars/MainToolBar.h"
#include "MainWindow/Bars/MenuCommands.h"
#include "MainWindow/Bars/SettingsBar.h"
#include "MainWindow/Frame/DataTabs.h"
#include "MainWindow/Frame/PaneLayout.h"
#include "MainWindow/Frame/ToolOwner.h"
#include "MainWindow/Frame/ToolWindowOwner.h"
#include "MainWindow/Frame/WindowToolData.h"
#include "MainWindow/Graphs/DisplayRangeText.h"
#include "MainWindow/Graphs/Graph.h"
#include "MainWindow/Graphs/GraphListeners.h"
#include "MainWindow/Graphs/SonographBufferSize.h"
#include "MainWindow/LiveSound/CaptureControl.h"
#include "MainWindow/LiveSound/PlayControl.h"
#include "MainWindow/LiveSound/RecordingState.h"
#include "Options/OptionDlgOwner.h"
#include "Tools/ToolDlgOwners.h"
#include "common/SoundData/RecordData.h"
#include "platform/ui/Dialog.h"
#include "ui/Dialog/DelayedExecutionDialog.h"
#include "ui/Dialog/SyncWindowImpl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CSystemProfile;

namespace Dialog {

class COptionDlg;
class CViewSettingDlg;
class CLevelMeterDlg;
class CCodomainDlg;
struct SettingsContext;

class CTonvistaDlg : public CDelayedExecutionDialog<CSyncMasterWindowImpl<CDialog>>,
                     public IOptionDlgOwner,
                     public ISettingsBarOwner,
                     public ILevelMeterDlgOwner,
                     public IViewSettingDlgOwner,
                     private ICaptureSink,
                     private IPlaySink {
    using Base = CDelayedExecutionDialog<CSyncMasterWindowImpl<CDialog>>;

public:
    static constexpr UINT kTemplateId = 110;
    static constexpr UINT_PTR kDelayedTimerId = 5;
    // Retries a close that came while an operation showed its progress.
    static constexpr UINT_PTR kCloseAfterRunTimerId = 6;

    CTonvistaDlg();
    ~CTonvistaDlg() override;

    // Names each followed by "\n"; opened once the window is up, then emptied.
    std::string startupFileList;

    // A forwarded message: a file list under tag 100 is opened; other tags
    // and malformed lists are ignored. True when a list was taken.
    bool OnCopyData(std::uint32_t tag, std::span<const std::uint8_t> data);
    // Splits at "\n" and opens each name.
    void OpenPathList(const std::string& joined);

    // Data tabs and the recordings they show (TonvistaDlgTabs.cpp, TonvistaDlgFiles.cpp).
    // Reads each WAV file into the recordings with a tab of its own; a path
    // already open only selects its tab. Failures are listed in one message.
    // `cancelled`, when given, tells whether the progress window was cancelled.
    void OpenWaveFiles(const std::vector<std::string>& paths, bool* cancelled = nullptr);
    // Tab 0: the live input.
    void ShowRealtimeView();
    // Element index of the recordings; keepCursor when coming from the live view.
    void ShowRecordData(std::size_t index, bool keepCursor);
    // Shows the unsaved mark of the recording target (tab 1) or of the current element.
    void UpdateTabModifiedMark(bool recordingTab);
    // Data tabs (2 and above) only; tabs 0 and 1 stay.
    void CloseDataTab(int tab);
    // Closes nothing when any tab is not a data tab.
    void CloseDataTabs(const std::vector<int>& tabs);
    // True when the tab's data was dropped somewhere as a WAV file.
    bool DragDataTabOut(int tab);
    // Which unsaved recordings the save question covers (stored values).
    enum class SaveQueryKind { All = 0, AllButRecording = 1, Listed = 3 };
    // False when the user cancelled. Listed: the given element indices, or
    // the recording target alone without a list.
    bool QuerySaveUnsavedData(SaveQueryKind kind, const std::vector<std::size_t>* indices = nullptr);
    // Saves the current element under a name the user chooses; true when saved.
    bool SaveDataAs(std::size_t* index = nullptr, std::string* path = nullptr);
    // After the save question: every data tab closes and the recording
    // target becomes current. False when the user cancelled.
    bool CloseAllDataTabs();
    Tab& GetTabPart() { return tab; }
    SoundData::CRecordDataEx& GetRecordings() { return recordings; }

    // The Morlap job, tool runs and imports (TonvistaDlgChildTools.cpp).
    CChildToolRuns& GetChildTools() { return childTools; }

    // The option sheet on the current settings, made hidden on first use.
    COptionDlg* GetOptionDlg();

    void ApplySystemProfile(const CSystemProfile& previous, const CSystemProfile& current) override;
    void ShowOptionDlg(bool show) override;
    bool IsOptionDlgShown() const override;
    CWnd* GetOwnerWindow() override { return this; }

    void ApplyModification(COptionDlg::IModifySystemProfile* change) override;
    const CSystemProfile& GetCurrentSettings() const override;

    // Places the menu strip and the control bars (0xE800-0xE8FF) around the client area.
    void RepositionControlBars();
    // Mouse operation mode: 0 by modifier keys, 2 select, 3 move, 4 zoom.
    int GetOperationMode() const { return operationMode; }

    MainMenu& GetMenuPart() { return menu; }
    MainToolBar& GetToolBarPart() { return toolBar; }
    MainStatusBar& GetStatusBarPart() { return statusBar; }
    PaneLayout& GetPaneLayout() { return paneLayout; }
    CSettingsBar& GetSettingsBar() { return settingsBar; }
    Graph& GetGraph() { return graph; }
    // The sonograph's column buffer is fitted to its control again.
    void RequestSonographBufferAdjust() { sonographBuffer.RequestAdjust(); }
    SonographBufferSize& GetSonographBuffer() { return sonographBuffer; }

    bool PreTranslateMessage(MSG* msg) override;

    // Graph operations and value ranges (TonvistaDlgValueRanges.cpp).
    // Not on the live tab; the current element has data, and on the
    // recording tab capture does not run (TonvistaDlgTabs.cpp).
    bool HasShownData();
    // The second time graph has a block to show: shown data and TimeGraph Mode "GraphCursor".
    bool IsTimeGraph2Active();
    // The time pane shows the second time graph exactly when it is active.
    void UpdateTimeGraph2Layout();
    // Other data is shown (a tab was selected): the option sheet learns its
    // format and the time pane follows.
    void OnShownDataChanged();
    void BroadcastShownFormat(COptionDlg& sheet);
    // The data's value range of one graph type rounded for the display
    // (time graphs: symmetric around 0); false without data.
    bool GetAutoValueRange(std::uint32_t type, double& lo, double& hi);
    // The frequency graph's value range becomes the sonograph's (true) or the other way round.
    void FitValueRangeToOtherGraph(bool toFrequencyGraph);
    // Fixes the masked values (Graph::CodomainType) for the shown data: the
    // time maximum := hi, a pair := (lo, hi). Values outside 1e-8 ... 10000
    // are clamped; a pair that is not increasing, or not finite, is refused.
    void SetValueRange(std::uint32_t mask, double lo, double hi);
    // The masked values follow the settings again.
    void ResetValueRangeToOptions(std::uint32_t mask);
    // The capture's profile on the live tab, else the current element's.
    SoundData::CDataProfile& GetCurrentDataProfile();
    // The display-range window shows the masked values (Graph::CodomainType) again.
    void RefreshCodomainDlg(std::uint32_t mask);
    // One value as if typed into the display-range window.
    void SetCodomainValue(std::uint32_t type, double value);

    // Menu, tool-bar and accelerator commands (TonvistaDlgCommands.cpp); true when taken.
    bool OnMenuCommand(UINT id);
    MenuCommands& GetCommandsPart() { return commands; }
    void OnFileOpen();
    void OnFileCloseAll();
    void OnFileSaveAs();
    void OnFileSaveAndOpen();
    void OnFileSaveFreq();
    void OnFileMru(UINT id);
    void OnEditCopyRange();
    void OnEditPasteRange();
    // 33405-33407: the desktop's sound settings or mixer.
    void OnSystemSoundTool(UINT id);
    void OnHelpHelp();
    void OnHelpLatest();
    // The shown data's time span and the ranges of every graph as Copy Range's text.
    std::wstring CopyDisplayRangeText();
    // Pasted ranges fitted to the shown data; an empty span or value range is left alone.
    void ApplyDisplayRanges(const DisplayRanges& ranges);

    // The modeless tool windows (TonvistaDlgToolWindows.cpp).
    // Shows or hides the tool window of a View command (33200-33203).
    void ToggleToolWindow(UINT commandId);
    // Returns the previous shown flag.
    bool ShowLevelMeterDlg(bool show);
    // What recording and capture do to a shown level meter.
    enum class LevelMeterEvent { RecordingStarted = 0, RecordingStopped = 1, CaptureSwitched = 2 };
    void OnLevelMeterEvent(LevelMeterEvent kind);
    // Each made hidden on first use; null when it could not be made.
    CViewSettingDlg* GetViewSettingDlg();
    CLevelMeterDlg* GetLevelMeterDlg();
    CCodomainDlg* GetCodomainDlg();
    // The tool windows by their View command's order (33200 + value).
    enum class ToolWindow { ViewSetting = 0, Option = 1, LevelMeter = 2, Codomain = 3 };
    CWnd* GetToolWindow(ToolWindow which);
    bool IsToolWindowShown(ToolWindow which) const;
    // Shows or hides one tool window, then checks the View items and tool-bar
    // buttons by the shown flags. Returns the previous shown flag.
    bool ShowToolWindow(ToolWindow which, bool show);
    // Moves the window to rect's top-left corner (and bottom with keepHeight)
    // and restores its placement from there; nothing for an empty rect.
    static void RestoreToolWindowRect(CWnd* window, const RECT& rect, bool shown, bool keepHeight);
    // The normal rectangle; one lying wholly at negative coordinates is empty.
    static RECT GetSavedWindowRect(CWnd* window);
    void HideLevelMeterDlg() override;
    void HideViewSettingDlg() override;

    // Settings application (TonvistaDlgSettings.cpp).
    void ApplyViewSetting(const struct CSystemProfile::View& view) override;
    void ApplyLevelMeterSettings(const struct CSystemProfile::LevelMeter& section);

    // The tool dialogs the commands open (TonvistaDlgTools.cpp).
    void OnToolDataList();
    void OnToolCorrelation();
    void OnToolSineWave();
    void OnToolMorlap();
    void OnToolPickUp();
    void OnEditCopySetting();
    void OnHelpVersion();
    // The window as the tool dialogs' owner, and the dialogs it keeps.
    ToolOwner& GetToolOwner() { return toolOwner; }

    // Live engine (TonvistaDlgLive.cpp): capture, recording and playback.
    void UpdateCaptureState();
    void StopCapture();
    void StartRecording();
    // nextTake: the level meter or a full target ended the take.
    void StopRecording(bool nextTake) override;
    // A sequential recording saving each take under the name nextName gives
    // (which also advances the number it is given). An empty name refuses
    // the take, with the message in refusal.
    using NextFileName = std::function<std::string(int& number, std::wstring& refusal)>;
    void StartSequentialRecording(int number, NextFileName nextName);
    void KeepRecordingAsData();
    void SetTriggerWait(bool on);
    bool IsTriggerWait() const { return triggerWait; }
    void SetShownRange(double fromSeconds, double toSeconds);
    void StartPlay();
    void StopPlay(bool redisplay, bool resetPosition);
    void MoveCursorToRangeStart();
    void StepCursor(int steps);
    // Pause resumes at the cursor when playback was paused there.
    void OnSoundPause();
    void OnSoundRecordSequential();
    // Empties the recording target (after the save question).
    void OnSoundClear();
    void EnableDataCommands(bool hasData);
    void UpdateSoundCommands();
    // Copy of a graph is offered for the panes shown and the graphs they show.
    void UpdateCopyCommands();
    // The trigger line on the live view and the waiting text on the
    // recording tab, while a recording waits for its trigger.
    void UpdateTriggerDisplay();
    // The over-range lines on the live view while the warning is on.
    void UpdateOverRangeDisplay();
    // Flashes the caption when the warning is on and a frame of the chunk reaches the threshold.
    void CheckOverRange(const WAVEFORMATEX& format, const unsigned char* bytes, std::size_t size);
    bool CanOperateOnData();
    std::uint64_t GetHistoryBytes() const;
    // Where peak levels go (the level meter): left, right.
    std::function<void(double, double)> levelMeter;

    CaptureControl& GetCaptureControl() { return captureControl; }
    PlayControl& GetPlayControl() { return playControl; }
    SequentialRecordingState& GetSequentialState() { return sequential; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnTimer(UINT_PTR id) override;
    void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnDropFiles(HDROP drop) override;
    bool OnEraseBkgnd(CDC* dc) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void MakeRoomForMenu();
    // Each graph control gets its listener and type bit.
    void AttachGraphListeners();
    void FitBottomToTab();
    // Widens the window until the settings bar, the tool bar and the status
    // bar's format pane show whole (a first start has no saved size).
    void FitWidthToBars();
    void SetOperationMode(int mode);
    // The status bar's help text for a highlighted menu item (0: none).
    void OnMenuSelect(UINT id);
    void RestoreToolWindows(const CSystemProfile& settings);
    // The four tool windows join the window's docking and snapping group.
    void JoinWindowGroup();
    void SaveToolWindowStates(CSystemProfile& settings);
    void InitToolWindows();
    bool& ShownFlag(ToolWindow which);
    void InitSonographBuffer();
    SettingsContext GetSettingsContext();
    void ApplyCaptureChanges(const CSystemProfile& previous, const CSystemProfile& current,
                             const struct SettingsReaction& reaction);
    void ApplyAnalysisChanges(const CSystemProfile& current, const struct SettingsReaction& reaction);
    void ApplyGraphChanges(const CSystemProfile& current, const struct SettingsReaction& reaction);
    bool OnToolTipNotify(NMHDR* header, LRESULT* result);
    void InitChildTools(const CSystemProfile& settings);
    bool OnChildToolCommand(UINT id);

    void InitializeLive(const CSystemProfile& settings);
    bool OnLiveCommand(UINT id);
    void AppendRecordData(const WAVEFORMATEX& format, const unsigned char* bytes, std::size_t size) override;
    void DisplayRealtimeData(const WAVEFORMATEX& format, const unsigned char* bytes, std::size_t size) override;
    void OnCaptureFailed(UINT stringId) override;
    void OnPlayEnded() override;
    void OnPlayFailed(UINT stringId) override;
    void UpdatePlayCursor(std::uint64_t frames) override;
    void FeedLevelMeter(const WAVEFORMATEX& format, const unsigned char* bytes, std::size_t size, bool realtime);
    // The shown range and the graphs in mask (all by default) from the
    // current recording.
    void RefreshRecordingTab(int mask = Graph::kAllGraphs);
    // The frequency span of the shown recording (its format and profile) on the graphs.
    void ApplyFrequencyBinRange();
    void ComputeAnalysisTiming();
    bool ApplyAnalysisTiming();
    void ShowLiveMessage(UINT stringId, UINT type, const std::wstring& tail = {});
    // Greys or enables a command in its menu and on the tool bar.
    void EnableCommand(MainMenu::Popup popup, UINT id, bool on);
    // One of the time graph's two threshold lines (at +-value); redrawn when it changed.
    void ShowTimeGraphLine(int line, bool on, double value);

    // One round of the save question (TonvistaDlgSave.cpp): SaveFailed asks again.
    enum class SaveAnswer { GoOn = 0, SaveFailed = 1, Cancelled = 2 };
    SaveAnswer ConfirmSaveBeforeClose(SaveQueryKind kind, const std::vector<std::size_t>* indices);
    // The element indices the question for kind covers that hold unsaved data.
    std::vector<std::size_t> UnsavedData(SaveQueryKind kind, const std::vector<std::size_t>* indices);
    // The session ends: no question is asked, so what is not saved is named
    // on standard error, the one place a log keeps.
    void ReportUnsavedData();

    CaptureControl captureControl;
    PlayControl playControl;
    Graph graph;
    Tab tab;
    MenuCommands commands;
    MainMenu menu;
    PaneLayout paneLayout;
    MainStatusBar statusBar;
    MainToolBar toolBar;
    using DialogBar = CSettingsBar;
    // Made after the tool bar, so that the bar layout stacks it under it.
    DialogBar settingsBar{this};
    int stereoOperation = 2;
    int windowFunction = 1;
    SonographBufferSize sonographBuffer;
    LevelOperationListener levelListener;
    LevelOperationListener2 levelListener2;
    FreqOperationListener freqListener;
    SonographOperationListener sonographListener;
    int operationMode = 0;
    std::shared_ptr<COptionDlg> optionDlg;
    bool optionDlgShown = false;
    std::shared_ptr<CViewSettingDlg> viewSettingDlg;
    bool viewSettingDlgShown = false;
    std::shared_ptr<CLevelMeterDlg> levelMeterDlg;
    bool levelMeterDlgShown = false;
    std::shared_ptr<CCodomainDlg> codomainDlg;
    bool codomainDlgShown = false;
    ToolWindowOwner toolWindowOwner;
    SoundData::CRecordDataEx recordings;
    std::wstring toolTipText; // the last tip asked for, alive while shown
    CWindowToolData toolData{*this};
    CChildToolRuns childTools{*this, toolData, toolData};
    ToolOwner toolOwner;

    bool triggerWait = false;
    // Set by WM_ENDSESSION: the close asks nothing, also once a running
    // operation has stopped.
    bool sessionEnding = false;
    PreTriggerBuffer preTrigger;
    SequentialRecordingState sequential;
    NextFileName sequentialNextName;
    // Counts recording starts, so that a stop sees whether its take still runs.
    std::uint64_t takeSerial = 0;
};

} // namespace Dialog
