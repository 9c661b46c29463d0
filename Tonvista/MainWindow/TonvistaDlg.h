// The analyser's main window (template 110): menu bar, tool bar, a place for
// the settings bar under it, the data tab with the three panes of graphs and
// the status bar. It owns its inner parts by value, receives the file lists
// of other instances and of drops, holds the option sheet, and on closing
// stops what runs and writes its layout into the settings.
#pragma once

#include "MainWindow/CaptureControl.h"
#include "MainWindow/LaterParts.h"
#include "MainWindow/MainMenu.h"
#include "MainWindow/MainStatusBar.h"
#include "MainWindow/MainToolBar.h"
#include "MainWindow/PaneLayout.h"
#include "MainWindow/PlayControl.h"
#include "MainWindow/RecordingState.h"
#include "MainWindow/SettingsBar.h"
#include "Options/OptionDlgOwner.h"
#include "common/SoundData/RecordData.h"
#include "platform/ui/Dialog.h"
#include "ui/Dialog/DelayedExecutionDialog.h"
#include "ui/Dialog/SyncWindowImpl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class CSystemProfile;

namespace Dialog {

class COptionDlg;

class CTonvistaDlg : public CDelayedExecutionDialog<CSyncMasterWindowImpl<CDialog>>,
                     public IOptionDlgOwner,
                     public ISettingsBarOwner,
                     private ICaptureSink,
                     private IPlaySink {
    using Base = CDelayedExecutionDialog<CSyncMasterWindowImpl<CDialog>>;

public:
    static constexpr UINT kTemplateId = 110;
    static constexpr UINT_PTR kDelayedTimerId = 5;

    CTonvistaDlg();
    ~CTonvistaDlg() override;

    // Names each followed by "\n"; opened once the window is up, then emptied.
    std::string startupFileList;

    // A forwarded message: a file list under tag 100 is opened; other tags
    // and malformed lists are ignored. True when a list was taken.
    bool OnCopyData(std::uint32_t tag, std::span<const std::uint8_t> data);
    // Splits at "\n" and opens each name.
    void OpenPathList(const std::string& joined);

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

    bool PreTranslateMessage(MSG* msg) override;

    // Live engine (TonvistaDlgLive.cpp): capture, recording and playback.
    void UpdateCaptureState();
    void StopCapture();
    void StartRecording();
    // nextTake: the level meter or a full target ended the take.
    void StopRecording(bool nextTake);
    // A sequential recording saving each take under the name nextName gives
    // (which also advances the number it is given).
    using NextFileName = std::function<std::string(int& number)>;
    void StartSequentialRecording(int number, NextFileName nextName);
    void KeepRecordingAsData();
    void SetTriggerWait(bool on);
    bool IsTriggerWait() const { return triggerWait; }
    void ShowRealtimeView();
    void ShowRecordData(std::size_t index, bool keepCursor);
    void SetShownRange(double fromSeconds, double toSeconds);
    void StartPlay();
    void StopPlay(bool redisplay, bool resetPosition);
    void MoveCursorToRangeStart();
    void StepCursor(int steps);
    void EnableDataCommands(bool hasData);
    void UpdateSoundCommands();
    bool CanOperateOnData();
    std::uint64_t GetHistoryBytes() const;
    // Where peak levels go (the level meter): left, right.
    std::function<void(double, double)> levelMeter;

    CaptureControl& GetCaptureControl() { return captureControl; }
    PlayControl& GetPlayControl() { return playControl; }
    SoundData::CRecordDataEx& GetRecordings() { return recordings; }
    SequentialRecordingState& GetSequentialState() { return sequential; }
    Graph& GetGraphPart() { return graph; }
    Tab& GetTabPart() { return tab; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnTimer(UINT_PTR id) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnDropFiles(HDROP drop) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void MakeRoomForMenu();
    void FitBottomToTab();
    void SetOperationMode(int mode);
    // The status bar's help text for a highlighted menu item (0: none).
    void OnMenuSelect(UINT id);
    void RestoreToolWindows(const CSystemProfile& settings);
    void SaveToolWindowStates(CSystemProfile& settings);

    void InitializeLive(const CSystemProfile& settings);
    bool OnLiveCommand(UINT id);
    void AppendRecordData(const WAVEFORMATEX& format, const unsigned char* bytes, std::size_t size) override;
    void DisplayRealtimeData(const WAVEFORMATEX& format, const unsigned char* bytes, std::size_t size) override;
    void OnCaptureFailed(UINT stringId) override;
    void OnPlayEnded() override;
    void OnPlayFailed(UINT stringId) override;
    void UpdatePlayCursor(std::uint64_t frames) override;
    void FeedLevelMeter(const WAVEFORMATEX& format, const unsigned char* bytes, std::size_t size, bool realtime);
    void RefreshRecordingTab();
    void ComputeAnalysisTiming();
    bool ApplyAnalysisTiming();
    void ShowLiveMessage(UINT stringId, UINT type, const std::wstring& tail = {});

    CaptureControl captureControl;
    PlayControl playControl;
    Graph graph;
    Tab tab;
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

    SoundData::CRecordDataEx recordings;
    bool triggerWait = false;
    PreTriggerBuffer preTrigger;
    SequentialRecordingState sequential;
    NextFileName sequentialNextName;
    // Counts recording starts, so that a stop sees whether its take still runs.
    std::uint64_t takeSerial = 0;
};

} // namespace Dialog
