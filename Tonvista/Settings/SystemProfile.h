// The analyser's whole configuration: one record per INI section, loaded
// from and saved to the INI profile file by groups of sections.
//
// Each section's keys are one list, in the order they are written, in the
// source of its part: SystemProfileSystem.cpp (System),
// SystemProfileCommands.cpp (ToolBar, Accelerator), SystemProfileSound.cpp
// (Capture, Record, Play, LevelMeter, Analysis), SystemProfileGraphs.cpp
// (TimeGraph, FrequencyGraph, Sonograph) and SystemProfileView.cpp (View);
// SystemProfileKeys.h reads, writes and compares them.
//
// The few facts the record asks of the window and sound layers (screen sizes,
// the Ctrl key, the device lists) come through CSystemProfile::Environment so
// that the record stays headless and tests can pin them.
#pragma once

#include "Settings/ProgramVersion.h"
#include "common/GenericUtility/AcceleratorTable.h"
#include "platform/core/WinTypes.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class CIniFile;
enum class IniSaveFailure;
} // namespace platform

class CSystemProfile {
public:
    // Group flags of Load and Save.
    static constexpr int kViewGraphFlags = 1; // shown, scale and grid of the three graphs
    static constexpr int kSections = 2;       // every section but View
    static constexpr int kViewGeometry = 4;   // heights, window mode and rectangles
    static constexpr int kAll = 7;

    // Which screen size bounds the sonograph buffer.
    enum SizeCriterionValue { SizeDesktop = 0, SizeAllMonitors = 1, SizeMaxMonitor = 2 };

    struct Environment {
        // True while the Ctrl key is held down.
        std::function<bool()> isCtrlDown;
        // Size of the desktop window, of the virtual screen or of the largest
        // monitor, by SizeCriterionValue.
        std::function<SIZE(int criterion)> screenSize;
        // Whether a (non-zero) GUID names a present capture or output device.
        std::function<bool(const GUID&)> isCaptureDevice;
        std::function<bool(const GUID&)> isPlayDevice;
    };
    // Unset members fall back to: Ctrl up, a 1920x1080 screen (the window
    // layer installs the real ones), and the sound engine's device lists.
    static void SetEnvironment(Environment env);
    static const Environment& GetEnvironment();

    // The INI file that loads and saves without a path use (the application's
    // profile file name). Empty: loads and saves do nothing.
    static void SetProfileFileName(std::string path);
    static const std::string& GetProfileFileName();
    // Whether saves without a path may write the profile file (they may
    // until told otherwise). A run whose file exists but could not be read
    // never writes it, neither at the end nor on the way: the defaults it
    // runs on would replace what the user had. Nor does a run
    // that was told at its start that the file cannot be written.
    static void SetProfileWritable(bool writable);
    static bool IsProfileWritable();

    // PCM, 1 channel, 44100 Hz, 16 bits: FFT line counts and milliseconds are
    // converted in this format whatever is really captured.
    static constexpr WAVEFORMATEX TimingFormat{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};

    struct System {
        std::string Version;
        ProgramVersion VersionNumber{};
        bool EnableHiddenProfile = false;
        bool EnableDebugConsole = false;
        bool EnableMultiThread = true;
        bool EnableVisualStyle = true;
        double HitTestMaxSize = 10;
        double HitTestResolution = 0.1;
        bool EnableToolHelp = true;
        std::string Resource;
        bool EnableFFTW = false;
        bool EnableDIRAC = false;
        bool EnableSyncWindows = false;
        int SnappingThreshold = 15;
        bool ClientAreaSimulatesCaption = true;
        std::string FileDialogLastVisited;
        int OperationIndicate = 0;
        int OperationRange = 1;
        int OperationMove = 2;
        int OperationZoom = 3;

        System() { Normalize(); }
        void Load(int flags, const platform::CIniFile& ini);
        void Save(int flags, platform::CIniFile& ini);
        void Normalize();
        static void NormalizeOperations(int& range, int& move, int& zoom);
        bool IsEqual(const System& other) const;

        bool IsToolHelpEnabled() const { return EnableToolHelp; }
        std::string GetResource() const { return Resource; }
        bool IsSyncWindowsEnabled() const { return EnableSyncWindows; }
        int GetSnappingThreshold() const { return SnappingThreshold; }
        bool IsClientAreaSimulatesCaption() const { return ClientAreaSimulatesCaption; }
        void SetFileDialogLastVisited(const std::string& folder) { FileDialogLastVisited = folder; }
        // The stored folder, else the current directory with a trailing '/'.
        std::string GetFileDialogLastVisited() const;
    };

    // Command ids with a button on the main tool bar.
    struct ToolBar {
        std::set<int> Commands;

        ToolBar();
        void Load(int flags, const platform::CIniFile& ini);
        void Save(int flags, platform::CIniFile& ini) const;
        std::vector<int> GetCommands() const { return {Commands.begin(), Commands.end()}; }
        // Group name -> "Key|Key|..." of the commands on the bar, for every
        // group that has a command allowed on the bar.
        std::map<std::string, std::string> BuildGroupTexts() const;
        bool IsEqual(const ToolBar& other) const { return Commands == other.Commands; }
    };

    struct Capture {
        GUID CaptureDevice = GUID_NULL;
        int FFTLine = 2048;
        double OverlapRatio = 0;
        int Interval = 0;
        double FFTBlockSize = 0;
        bool WarnOverRange = false;
        double OverRangeThreshold = 1;
        bool AutoDisplaySetting = true;
        bool BoostDisplay = false;
        double DisplayUpdateRatio = 1;
        WAVEFORMATEX Format{};
        double EffectiveOverlap = 0;

        Capture();
        void Load(int flags, const platform::CIniFile& ini);
        void Save(int flags, platform::CIniFile& ini) const;
        void Normalize();
        bool IsEqual(const Capture& other) const;
        void SetFFTLine(int v) { FFTLine = v; }
        void SetOverlapRatio(double v) { OverlapRatio = v; }
    };

    struct Record {
        bool LimitTime = false;
        bool StopOnOverTimeLimit = false;
        int MaxTime = 10000;
        bool DuplicateUnSavedData = false;
        bool WaitForTriggered = false;
        double ThresholdToTrigger = 0;
        double PreTriggerTime = 0;
        bool OpenSavedRecordData = false;
        int DiscardTimeOnStartCapturing = 10;

        Record() { Normalize(); }
        void Load(int flags, const platform::CIniFile& ini);
        void Save(int flags, platform::CIniFile& ini) const;
        void Normalize();
        bool IsEqual(const Record& other) const;
    };

    struct Play {
        GUID PlayDevice = GUID_NULL;
        Play() { Validate(); }
        void Load(int flags, const platform::CIniFile& ini);
        void Validate();
        bool IsEqual(const Play& other) const;
    };

    struct LevelMeter {
        int ValueScale = 0; // 0 logarithmic, 1 linear
        double MinValue = 0.001;
        bool ActivateWhileRecordingOnly = false;
        bool DeactivateAfterRecording = true;
        bool ResetOnRecording = true;
        bool AutoStopRecording = false;
        double StopRecordingThreshold = 0.01;
        double PeakLevelAcceleration = 1;

        LevelMeter() { Normalize(); }
        void Load(int flags, const platform::CIniFile& ini);
        void Save(int flags, platform::CIniFile& ini) const;
        void Normalize();
        bool IsEqual(const LevelMeter& other) const;
    };

    struct Analysis {
        int FFTLine = 2048;
        double OverlapRatio = 0;
        int Interval = 0;
        double FFTBlockSize = 0;
        int WindowFunction = 1;  // 0 rectangular .. 4 flat top
        int StereoOperation = 2; // 0 L, 1 R, 2 average, 3 difference
        bool AutoDisplaySetting = true;
        bool BoostDisplay = false;
        double DisplayUpdateRatio = 1;
        double EffectiveOverlap = 0;

        Analysis() { Normalize(); }
        void Load(int flags, const platform::CIniFile& ini);
        void Save(int flags, platform::CIniFile& ini) const;
        void Normalize();
        bool IsEqual(const Analysis& other) const;
        void SetFFTLine(int v) { FFTLine = v; }
        void SetOverlapRatio(double v) { OverlapRatio = v; }
        void SetWindowFunction(int v) { WindowFunction = v; }
    };

    struct TimeGraph {
        int Mode = 0; // 0 graph, 1 graph and cursor range
        double MaxValue = 1;
        bool SampleDisplay = true;
        int SamplingParameter = 128;
        double AutoRangeMargin = 0;
        int AutoRangeSignificantDigits = 6;
        bool DisplayActualTimeInCursor = true;

        TimeGraph() { Normalize(); }
        void Load(int flags, const platform::CIniFile& ini);
        void Save(int flags, platform::CIniFile& ini) const;
        void Normalize();
        bool IsEqual(const TimeGraph& other) const;
    };

    struct FrequencyGraph {
        int Mode = 0; // 0 amplitude, 1 amplitude and phase, 2 real and imaginary
        int ValueScale = 0;
        int FrequencyScale = 0; // 0 logarithmic, 1 linear, 2 pitch
        double MinValue = 1e-5;
        double MaxValue = 0.1;
        int MinFrequency = 20;
        int MaxFrequency = 2147483647;
        double PeakLevelAcceleration = 1;
        bool LimitTime = true;
        int MaxTime = 20000;
        double AutoRangeMarginLower = 0;
        double AutoRangeMarginUpper = 0;
        double AutoRangeDiscardLower = 0;
        double AutoRangeDiscardUpper = 0;
        int AutoRangeSignificantDigits = 6;

        FrequencyGraph() { Normalize(); }
        void Load(int flags, const platform::CIniFile& ini);
        void Save(int flags, platform::CIniFile& ini) const;
        void Normalize();
        // All fields but MinFrequency and MaxFrequency.
        bool IsEqual(const FrequencyGraph& other) const;
    };

    struct Sonograph {
        int Width = 0;
        int Height = 0;
        bool AutoAdjustBufferSize = true;
        int WidthPerData = 5;
        int ValueScale = 0;
        int FrequencyScale = 0;
        int Display = 1; // 0 Color, 1 Color2, 2 GrayScale, 3 GrayScale2
        double MinValue = 1e-4;
        double MaxValue = 0.1;
        bool LimitTime = true;
        int MaxTime = 20000;
        bool DisplayOnTimeLimited = true;
        int DisplaySizeOnTimeLimited = 0;
        int LookAheadSizeOnTimeLimited = 0;
        double AutoRangeMarginUpper = 0;
        double AutoRangeMarginLower = 0;
        double AutoRangeDiscardUpper = 0;
        double AutoRangeDiscardLower = 0;
        int AutoRangeSignificantDigits = 6;
        int SizeCriterion = SizeMaxMonitor;
        int MaxHeightRatio = 2;

        Sonograph();
        void Load(int flags, const platform::CIniFile& ini);
        void Save(int flags, platform::CIniFile& ini) const;
        void Normalize();
        // The screen size by SizeCriterion, its height times MaxHeightRatio.
        SIZE GetScreenSize() const;
        bool IsEqual(const Sonograph& other) const;
    };

    struct View {
        bool TimeGraph = true;
        bool TimeGraphScale = true;
        bool TimeGraphGrid = true;
        int TimeGraphHeight = -1;
        bool FrequencyGraph = true;
        bool FrequencyGraphScale = true;
        bool FrequencyGraphGrid = true;
        int FrequencyGraphHeight = -1;
        bool Sonograph = true;
        bool SonographScale = true;
        bool SonographGrid = true;
        int SonographHeight = -1;
        int DialogMode = 1; // 1 normal, 2 minimised, 3 maximised
        RECT DialogRect{};
        bool OptionDlg = false;
        RECT OptionDlgRect{};
        bool ViewSettingDlg = false;
        RECT ViewSettingDlgRect{};
        bool GraphRangeDlg = false;
        RECT GraphRangeDlgRect{};
        bool LevelMeterDlg = false;
        RECT LevelMeterDlgRect{};

        void Load(int flags, const platform::CIniFile& ini);
        void Save(int flags, platform::CIniFile& ini) const;
    };

    struct System System;
    struct ToolBar ToolBar;
    GenericUtility::CAcceleratorTable Accelerators;
    struct Capture Capture;
    struct Record Record;
    struct Play Play;
    struct LevelMeter LevelMeter;
    struct Analysis Analysis;
    struct TimeGraph TimeGraph;
    struct FrequencyGraph FrequencyGraph;
    struct Sonograph Sonograph;
    struct View View;

    CSystemProfile();

    static CSystemProfile& GetCurrent();
    static const CSystemProfile& GetDefault();

    // Reads the sections of the groups from `path`, or from the profile file
    // when path is null. A missing file or key leaves the fields as they were.
    void Load(int flags, const char* path = nullptr);
    // Writes them; false when the file could not be written or, without a
    // path, may not be (nothing of it is then changed on disk); `failure`,
    // when given, tells why.
    bool Save(int flags, const char* path = nullptr, platform::IniSaveFailure* failure = nullptr);
    bool IsEqual(const CSystemProfile& other) const;

    void LoadAccelerators(int flags, const platform::CIniFile& ini);
    void SaveAccelerators(int flags, platform::CIniFile& ini) const;

    // Value encoders shared by the sections.
    static bool ParseYesNo(const std::string& text, bool current);
    static const char* FormatYesNo(bool value) { return value ? "Yes" : "No"; }
    static std::string FormatDouble(double value);
    static double ParseDouble(const std::string& text);
    static std::string FormatGuid(const GUID& guid);
    static GUID ParseGuid(const std::string& text);
    static std::string FormatRect(const RECT& rect);
    static RECT ParseRect(const std::string& text, const RECT& current);
    static std::string FormatVersion(const ProgramVersion& version);
    static ProgramVersion ParseVersion(const std::string& text);
    static ProgramVersion GetExeVersion();
    static int ParseWindowFunction(const std::string& text);
    static int ParseFrequencyScale(const std::string& text);
    static void ConvertOldFFTKeys(double intervalMs, double blockMs, int& fftLine, double& overlapRatio);

    // Switches the profile file name for one load or save and puts the old
    // one back however the scope ends.
    class ProfileNameGuard {
    public:
        explicit ProfileNameGuard(const char* path);
        ~ProfileNameGuard();
        ProfileNameGuard(const ProfileNameGuard&) = delete;
        ProfileNameGuard& operator=(const ProfileNameGuard&) = delete;

    private:
        std::optional<std::string> saved_;
    };
};
