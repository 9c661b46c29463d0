// The live engine in the real main window, offscreen, against the virtual
// sound device: recording states, a triggered recording, sequential takes
// ended by the level meter, and playback to the end.
#include "MainWindow/Frame/TonvistaDlg.h"
#include "Settings/SystemProfile.h"
#include "Tools/LevelMeterDlg.h"
#include "common/DSP/WaveFormat.h"
#include "common/Sound/PlayThread.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"
#include "res/AnalyserResources.h"
#include "tests/sound/PulseDaemon.h"
#include "tests/support/MainWindowRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using Dialog::CTonvistaDlg;

namespace {

namespace fs = std::filesystem;

const WAVEFORMATEX kFormat = DSP::MakeWaveFormat(1, 8000, 16);
constexpr std::int16_t kLoud = 26214; // 0.8 of full scale
constexpr int kTriggerFrame = 6000, kLoudFrames = 100, kLoopFrames = 8000;

void WriteWav(const fs::path& path, const std::vector<std::int16_t>& samples)
{
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

std::vector<std::int16_t> Samples(const unsigned char* bytes, std::size_t size)
{
    std::vector<std::int16_t> s(size / 2);
    std::memcpy(s.data(), bytes, s.size() * 2);
    return s;
}

class LiveWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::ui::EnsureApplication();
        // Once per program: each fixture class runs this again.
        static platform::ui::ResourceFile resources;
        static std::string error;
        static const bool loaded = Resources::LoadAnalyserResources(resources, &error);
        ASSERT_TRUE(loaded) << error;
        platform::ui::SetResources(&resources);
    }
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("korvex_live_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Silence with a short loud stretch at a known frame, looped.
        std::vector<std::int16_t> loop(kLoopFrames, 0);
        for (int i = kTriggerFrame; i < kTriggerFrame + kLoudFrames; ++i)
            loop[static_cast<std::size_t>(i)] = kLoud;
        WriteWav(dir / "source.wav", loop);
        ::setenv("KORVEX_VIRTUAL_SOUND", ("wav:" + (dir / "source.wav").string()).c_str(), 1);
        ::setenv("KORVEX_VIRTUAL_SOUND_OUT", (dir / "played.wav").string().c_str(), 1);
        CSystemProfile& s = CSystemProfile::GetCurrent();
        s = CSystemProfile();
        s.Capture.Format = kFormat;
        s.Record.DiscardTimeOnStartCapturing = 0;
        platform::ui::SetMessageBoxChooser([this](const platform::ui::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::ui::SetMessageBoxChooser({});
        platform::ui::SetDialogDriver({});
        ::unsetenv("KORVEX_VIRTUAL_SOUND");
        ::unsetenv("KORVEX_VIRTUAL_SOUND_OUT");
        CSystemProfile::GetCurrent() = CSystemProfile();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void Run(const std::function<void(CTonvistaDlg&)>& body) { EXPECT_TRUE(korvex_test::RunMainWindow(body)); }

    // Runs the window's events until done() holds; a guard against hangs,
    // not a time limit on the result.
    static bool PumpUntil(const std::function<bool()>& done, int guardSeconds = 20)
    {
        return korvex_test::PumpUntil(done, guardSeconds);
    }

    static std::uint64_t TargetBytes(CTonvistaDlg& dlg) { return dlg.GetRecordings().GetAt(0)->GetDataSize(); }

    static bool Enabled(CTonvistaDlg& dlg, UINT id)
    {
        CMenu* sound = dlg.GetMenuPart().GetPopup(Dialog::MainMenu::Popup::Sound);
        return sound && !(sound->GetMenuState(id) & MF_GRAYED);
    }

    static bool ButtonEnabled(CTonvistaDlg& dlg, int id)
    {
        for (const TBBUTTON& b : dlg.GetToolBarPart().GetFullButtons())
            if (b.idCommand == id)
                return (b.fsState & TBSTATE_ENABLED) != 0;
        return false;
    }

    fs::path dir;
    std::vector<std::wstring> messages;
};

TEST_F(LiveWindow, RecordingStatesFollowTabAndCommands)
{
    struct Step {
        const char* name;
        std::function<void(CTonvistaDlg&)> act;
        bool capturing, recording, waiting, recordEnabled;
    };
    const std::vector<Step> steps = {
        {"live tab at start", [](CTonvistaDlg&) {}, true, false, false, true},
        {"record on the live tab", [](CTonvistaDlg& d) { d.StartRecording(); }, true, true, false, false},
        {"next take before any byte keeps recording", [](CTonvistaDlg& d) { d.StopRecording(true); }, true, true, false,
         false},
        {"stop keeps the live tab capturing", [](CTonvistaDlg& d) { d.StopRecording(false); }, true, false, false,
         true},
        {"a data tab stops capture", [](CTonvistaDlg& d) { d.ShowRecordData(0, false); }, false, false, false, true},
        {"record on a data tab captures", [](CTonvistaDlg& d) { d.StartRecording(); }, true, true, false, false},
        {"stop on a data tab ends capture", [](CTonvistaDlg& d) { d.StopRecording(false); }, false, false, false, true},
        {"trigger wait",
         [](CTonvistaDlg& d) {
             CSystemProfile::GetCurrent().Record.WaitForTriggered = true;
             d.StartRecording();
         },
         true, true, true, false},
        {"back to the live tab while waiting", [](CTonvistaDlg& d) { d.ShowRealtimeView(); }, true, true, true, false},
        {"stop ends the wait", [](CTonvistaDlg& d) { d.StopRecording(false); }, true, false, false, true},
    };
    Run([&](CTonvistaDlg& dlg) {
        for (const Step& s : steps) {
            s.act(dlg);
            EXPECT_EQ(dlg.GetCaptureControl().IsCapturing(), s.capturing) << s.name;
            EXPECT_EQ(dlg.GetCaptureControl().IsRecording(), s.recording) << s.name;
            EXPECT_EQ(dlg.IsTriggerWait(), s.waiting) << s.name;
            EXPECT_EQ(Enabled(dlg, 33304), s.recordEnabled) << s.name;
            EXPECT_EQ(ButtonEnabled(dlg, 33304), s.recordEnabled) << s.name << ": the tool bar mirrors the menu";
        }
    });
    EXPECT_TRUE(messages.empty());
}

TEST_F(LiveWindow, TriggeredRecordingStartsPreTriggerBeforeTheTriggerFrame)
{
    CSystemProfile& s = CSystemProfile::GetCurrent();
    s.Record.WaitForTriggered = true;
    s.Record.ThresholdToTrigger = 0.5;
    s.Record.PreTriggerTime = 0.1; // 800 frames
    Run([&](CTonvistaDlg& dlg) {
        // On a data tab capture stops; the recording starts the device again
        // from the file's first frame, 6000 frames before the loud stretch.
        dlg.ShowRecordData(0, false);
        dlg.StartRecording();
        ASSERT_TRUE(dlg.IsTriggerWait());
        ASSERT_TRUE(PumpUntil([&] { return TargetBytes(dlg) >= 2 * 2000; }));
        EXPECT_FALSE(dlg.IsTriggerWait());
        dlg.StopRecording(false);
        SoundData::CRecordDataCore* target = dlg.GetRecordings().GetAt(0);
        const std::vector<std::int16_t> s16 = Samples(target->GetData(), target->GetDataSize());
        ASSERT_GT(s16.size(), 900u);
        for (std::size_t i = 0; i < 800; ++i)
            ASSERT_EQ(s16[i], 0) << "frame " << i << " precedes the trigger";
        for (std::size_t i = 800; i < 900; ++i)
            ASSERT_EQ(s16[i], kLoud) << "frame " << i;
        EXPECT_EQ(s16[900], 0);
    });
    EXPECT_TRUE(messages.empty());
}

TEST_F(LiveWindow, RecordingTabFollowsTheTakeWithTheTimeGraphsOnly)
{
    // Without the time limits a spectrum and a sonograph of the whole take
    // would be computed again on every tick, growing with the take.
    CSystemProfile& s = CSystemProfile::GetCurrent();
    s.FrequencyGraph.LimitTime = false;
    s.Sonograph.LimitTime = false;
    Run([&](CTonvistaDlg& dlg) {
        dlg.ShowRecordData(0, false);
        dlg.StartRecording();
        Dialog::Graph& graph = dlg.GetGraph();
        ASSERT_TRUE(PumpUntil([&] { return TargetBytes(dlg) >= 2 * 4000; }));
        const std::uint64_t first = TargetBytes(dlg);
        ASSERT_TRUE(PumpUntil([&] { return TargetBytes(dlg) > first; }));
        EXPECT_FALSE(graph.analysis.timeData.empty());
        EXPECT_TRUE(graph.analysis.spectrum.empty());
        EXPECT_EQ(graph.sonograph->firstColumn, -1);
        dlg.StopRecording(false);
        EXPECT_FALSE(graph.analysis.spectrum.empty()) << "the whole take's spectrum once it stopped";
        EXPECT_NE(graph.sonograph->firstColumn, -1);
    });
    EXPECT_TRUE(messages.empty());
}

TEST_F(LiveWindow, LevelMeterEndingATakeKeepsTheChunkInIt)
{
    CSystemProfile::GetCurrent().LevelMeter.ActivateWhileRecordingOnly = true;
    Run([&](CTonvistaDlg& dlg) {
        int fed = 0;
        dlg.levelMeter = [&](double, double) {
            if (++fed == 2)
                dlg.StopRecording(true);
        };
        dlg.StartRecording();
        ASSERT_TRUE(PumpUntil([&] { return !dlg.GetCaptureControl().IsRecording(); }));
        const std::uint64_t kept = TargetBytes(dlg);
        EXPECT_GT(kept, 0u);
        // Ticks after the stop add nothing, and the bar says stopped.
        const int before = fed;
        PumpUntil([&] { return false; }, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        PumpUntil([&] { return false; }, 0);
        EXPECT_EQ(TargetBytes(dlg), kept);
        EXPECT_EQ(fed, before);
        EXPECT_FALSE(dlg.GetCaptureControl().IsRecording());
        Dialog::CStatusBarEx* bar = dlg.GetStatusBarPart().GetWindow();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetText(Dialog::CStatusBarEx::kBlinkPane), Dialog::FormatRecordingText(nullptr, 0, false, -1));
    });
}

TEST_F(LiveWindow, ShownLevelMeterFollowsRecordingStartAndStop)
{
    struct Case {
        const char* name;
        bool resetOnRecording, deactivateAfter, activateWhileRecordingOnly;
        bool maximumKeptAtStart, frozenAfterStop, levelClearedAtStop;
    };
    const Case cases[] = {
        {"all off", false, false, false, true, false, false},
        {"reset on recording", true, false, false, false, false, false},
        {"deactivate after recording", false, true, false, true, true, true},
        {"only while recording", false, false, true, true, false, true},
    };
    for (const Case& c : cases) {
        auto& settings = CSystemProfile::GetCurrent().LevelMeter;
        settings.ResetOnRecording = c.resetOnRecording;
        settings.DeactivateAfterRecording = c.deactivateAfter;
        settings.ActivateWhileRecordingOnly = c.activateWhileRecordingOnly;
        Run([&](CTonvistaDlg& dlg) {
            Dialog::CLevelMeterDlg* meter = dlg.GetLevelMeterDlg();
            ASSERT_NE(meter, nullptr);
            dlg.ShowLevelMeterDlg(true);
            const Control::CLevelMeterCtrl& left = meter->GetMeter(0).meter;
            meter->SetLevels(0.5, 0.25);
            meter->frozen = true; // left so by an earlier take
            dlg.StartRecording();
            EXPECT_FALSE(meter->frozen) << c.name;
            EXPECT_EQ(left.rawMaximum > 0, c.maximumKeptAtStart) << c.name;

            meter->SetLevels(0.5, 0.25);
            dlg.StopRecording(false);
            EXPECT_EQ(meter->frozen, c.frozenAfterStop) << c.name;
            EXPECT_EQ(left.level < 0, c.levelClearedAtStop) << c.name;
            EXPECT_GT(left.rawMaximum, 0) << c.name << ": stopping keeps the maximum";
        });
    }
}

TEST_F(LiveWindow, HiddenLevelMeterIsLeftAlone)
{
    CSystemProfile::GetCurrent().LevelMeter.DeactivateAfterRecording = true;
    Run([&](CTonvistaDlg& dlg) {
        Dialog::CLevelMeterDlg* meter = dlg.GetLevelMeterDlg();
        ASSERT_NE(meter, nullptr);
        meter->frozen = true;
        dlg.StartRecording();
        EXPECT_TRUE(meter->frozen);
        meter->frozen = false;
        dlg.StopRecording(false);
        EXPECT_FALSE(meter->frozen);
    });
}

TEST_F(LiveWindow, SequentialTakesAreSavedUnderNumberedNames)
{
    CSystemProfile::GetCurrent().LevelMeter.ActivateWhileRecordingOnly = true;
    Run([&](CTonvistaDlg& dlg) {
        int fed = 0;
        dlg.levelMeter = [&](double, double) {
            if (++fed % 2 == 0)
                dlg.StopRecording(true);
        };
        std::vector<std::string> names;
        dlg.StartSequentialRecording(1, [&](int& number, std::wstring&) {
            names.push_back((dir / ("take" + std::to_string(number) + ".wav")).string());
            ++number;
            return names.back();
        });
        ASSERT_TRUE(PumpUntil([&] { return dlg.GetSequentialState().GetSavedFiles().size() >= 3; }));
        dlg.levelMeter = nullptr;
        // The last take is saved when it holds data.
        ASSERT_TRUE(PumpUntil([&] { return TargetBytes(dlg) > 0; }));
        dlg.StopRecording(false);
        ASSERT_GE(names.size(), 4u);
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(fs::path(names[i]).filename().string(), "take" + std::to_string(i + 1) + ".wav");
            EXPECT_GT(fs::file_size(names[i]), 44u) << names[i];
        }
        EXPECT_FALSE(dlg.GetSequentialState().IsActive());
        EXPECT_EQ(dlg.GetSequentialState().GetTakeNumber(), -1);
    });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(L"連続録音を終了しました。"), std::wstring::npos);
    EXPECT_NE(messages[0].find(L"保存したファイル数: "), std::wstring::npos);
}

TEST_F(LiveWindow, PlaybackFollowsThePlayedSoundAndStopsAtTheEnd)
{
    Run([&](CTonvistaDlg& dlg) {
        // Half a second of a ramp in the recording target.
        std::vector<std::int16_t> ramp(4000);
        for (std::size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<std::int16_t>(i);
        dlg.ShowRecordData(0, false);
        SoundData::CRecordDataCore* target = dlg.GetRecordings().GetAt(0);
        target->AppendBytes(kFormat, ramp.data(), ramp.size() * 2);
        dlg.ShowRecordData(0, false);
        ASSERT_FALSE(dlg.GetCaptureControl().IsCapturing());
        ASSERT_TRUE(Enabled(dlg, 33301));

        const auto start = std::chrono::steady_clock::now();
        dlg.StartPlay();
        ASSERT_TRUE(dlg.GetPlayControl().IsPlaying());
        EXPECT_FALSE(Enabled(dlg, 33304));
        double last = 0;
        bool monotonic = true, behindTheClock = true;
        ASSERT_TRUE(PumpUntil([&] {
            if (!dlg.GetPlayControl().IsPlaying())
                return true;
            const double t = dlg.GetGraph().GetCursorTime();
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            monotonic = monotonic && t >= last;
            // What was handed over runs ahead by the buffer; what was played cannot.
            behindTheClock = behindTheClock && t <= elapsed + 0.05;
            last = t;
            return false;
        }));
        EXPECT_TRUE(monotonic);
        EXPECT_TRUE(behindTheClock);
        EXPECT_GT(last, 0.1);
        EXPECT_EQ(dlg.GetGraph().GetCursorTime(), 0.0) << "back at the range start";
        EXPECT_TRUE(Enabled(dlg, 33301));
        EXPECT_TRUE(Enabled(dlg, 33304));
    });
    EXPECT_TRUE(messages.empty());
}

TEST_F(LiveWindow, PlayStartsAtTheCursorClampedToTheRange)
{
    Run([&](CTonvistaDlg& dlg) {
        std::vector<std::int16_t> data(8000, 1000);
        dlg.ShowRecordData(0, false);
        dlg.GetRecordings().GetAt(0)->AppendBytes(kFormat, data.data(), data.size() * 2);
        dlg.ShowRecordData(0, false);
        dlg.GetRecordings().SetRange(0.25, 0.5); // frames 2000..4000
        struct Case {
            double cursor;
            double expected;
        };
        for (const Case& c : std::vector<Case>{{0.0, 0.25}, {0.3, 0.3}, {0.9, 3999.0 / 8000}}) {
            dlg.GetGraph().SetCursorTime(c.cursor, 31, 3, false, false);
            dlg.StartPlay();
            EXPECT_NEAR(dlg.GetGraph().GetCursorTime(), c.expected, 1e-9) << c.cursor;
            dlg.StopPlay(false, true);
        }
    });
}

TEST_F(LiveWindow, CursorStepsAndRangeChangesStayInsideTheRange)
{
    Run([&](CTonvistaDlg& dlg) {
        std::vector<std::int16_t> data(8000, 1000); // 1 s
        dlg.ShowRecordData(0, false);
        dlg.GetRecordings().GetAt(0)->AppendBytes(kFormat, data.data(), data.size() * 2);
        dlg.ShowRecordData(0, false);
        Dialog::Graph& graph = dlg.GetGraph();
        // 2048 lines at 8 kHz without overlap: blocks of 256 ms, steps of 255 ms.
        ASSERT_NEAR(graph.GetBlockSeconds(), 0.256, 1e-9);
        ASSERT_NEAR(graph.GetInterval(), 0.255, 1e-9);
        struct Case {
            const char* name;
            double from, to; // shown range, s
            double cursor;
            int steps; // 0: the range is set after the cursor instead
            double expected;
        };
        const std::vector<Case> cases = {
            {"one step", 0, 1, 0.1, 1, 0.355},
            {"never past end minus a block", 0, 1, 0.5, 1, 0.744},
            {"never before the start", 0, 1, 0.3, -2, 0},
            {"range shorter than a block: the start", 0.25, 0.5, 0.3, 1, 0.25},
            {"new range: cursor beyond the end", 0, 0.5, 0.9, 0, 0.244},
            {"new range: cursor before the start", 0.25, 0.5, 0.1, 0, 0.25},
        };
        for (const Case& c : cases) {
            if (c.steps != 0)
                dlg.SetShownRange(c.from, c.to);
            else
                dlg.SetShownRange(0, 1);
            graph.SetCursorTime(c.cursor, 31, 3, false, false);
            if (c.steps != 0)
                dlg.StepCursor(c.steps);
            else
                dlg.SetShownRange(c.from, c.to);
            EXPECT_NEAR(graph.GetCursorTime(), c.expected, 1e-9) << c.name;
        }
    });
}

TEST_F(LiveWindow, PauseKeepsThePositionAndPlayGoesOnFromIt)
{
    Run([&](CTonvistaDlg& dlg) {
        std::vector<std::int16_t> data(16000, 1000); // 2 s
        dlg.ShowRecordData(0, false);
        dlg.GetRecordings().GetAt(0)->AppendBytes(kFormat, data.data(), data.size() * 2);
        dlg.ShowRecordData(0, false);
        dlg.StartPlay();
        ASSERT_TRUE(PumpUntil([&] { return dlg.GetGraph().GetCursorTime() > 0.3; }));
        dlg.SendMessage(WM_COMMAND, 33302);
        EXPECT_FALSE(dlg.GetPlayControl().IsPlaying());
        const double paused = dlg.GetGraph().GetCursorTime();
        EXPECT_GT(paused, 0.3);
        dlg.StartPlay();
        EXPECT_NEAR(dlg.GetGraph().GetCursorTime(), paused, 1.0 / 8000);
        dlg.StopPlay(false, true);
    });
    EXPECT_TRUE(messages.empty());
}

// The same window on the private PulseAudio server: its null sink plays,
// its monitor is the default capture device.
class PulseWindow : public LiveWindow {
protected:
    void SetUp() override
    {
        LiveWindow::SetUp();
        ::unsetenv("KORVEX_VIRTUAL_SOUND");
        ::unsetenv("KORVEX_VIRTUAL_SOUND_OUT");
        const std::string why = daemon.Start();
        if (!why.empty())
            GTEST_SKIP() << why;
        daemon.Pactl({"set-default-sink", soundtest::PulseDaemon::kSink});
        daemon.Pactl({"set-default-source", std::string(soundtest::PulseDaemon::kSink) + ".monitor"});
        CSystemProfile::GetCurrent().Capture.Format = DSP::MakeWaveFormat(2, 48000, 16);
    }
    void TearDown() override
    {
        daemon.Stop();
        LiveWindow::TearDown();
    }
    soundtest::PulseDaemon daemon;
};

TEST_F(PulseWindow, PlaybackReachesTheEndBehindTheServersClock)
{
    Run([&](CTonvistaDlg& dlg) {
        const WAVEFORMATEX format = DSP::MakeWaveFormat(2, 48000, 16);
        std::vector<std::int16_t> tone(2 * 24000); // 0.5 s
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265358979 * 1000 * (i / 2) / 48000.0));
        dlg.ShowRecordData(0, false);
        dlg.GetRecordings().GetAt(0)->AppendBytes(format, tone.data(), tone.size() * 2);
        dlg.ShowRecordData(0, false);
        const auto start = std::chrono::steady_clock::now();
        dlg.StartPlay();
        ASSERT_TRUE(dlg.GetPlayControl().IsPlaying());
        double last = 0;
        bool behindTheClock = true;
        ASSERT_TRUE(PumpUntil([&] {
            if (!dlg.GetPlayControl().IsPlaying())
                return true;
            last = dlg.GetGraph().GetCursorTime();
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            behindTheClock = behindTheClock && last <= elapsed + 0.05;
            return false;
        }));
        EXPECT_TRUE(behindTheClock);
        EXPECT_GT(last, 0.1);
        EXPECT_EQ(dlg.GetGraph().GetCursorTime(), 0.0);
    });
    EXPECT_TRUE(messages.empty());
}

TEST_F(PulseWindow, RecordsWhatTheSinkPlays)
{
    // A tone played by a stream of its own while the window records the monitor.
    const WAVEFORMATEX format = DSP::MakeWaveFormat(2, 48000, 16);
    std::vector<std::int16_t> tone(2 * 48000 * 3);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(16000 * std::sin(2 * 3.14159265358979 * 1000 * (i / 2) / 48000.0));
    Sound::CPlayThread player;
    player.SetData(tone.data(), tone.size() * 2, &format);
    player.SetStart(0);
    ASSERT_TRUE(player.Start(&player));
    Run([&](CTonvistaDlg& dlg) {
        dlg.StartRecording();
        SoundData::CRecordDataCore* target = dlg.GetRecordings().GetAt(0);
        // The last quarter second of the left channel: a 1 kHz tone crosses
        // zero 500 times. A busy machine may starve the playing stream for a
        // moment, and the sink plays silence meanwhile: the recording goes on
        // until a quarter second of the tone has come through whole.
        int crossings = 0, peak = 0;
        const auto lastQuarterHoldsTheTone = [&] {
            if (target->GetDataSize() < 4 * 24000)
                return false;
            const std::vector<std::int16_t> s16 = Samples(target->GetData(), target->GetDataSize());
            const std::size_t frames = s16.size() / 2, from = frames - 12000;
            crossings = 0;
            peak = 0;
            for (std::size_t i = from + 1; i < frames; ++i) {
                crossings += (s16[2 * i - 2] < 0) != (s16[2 * i] < 0);
                peak = std::max(peak, std::abs(static_cast<int>(s16[2 * i])));
            }
            return peak > 8000 && std::abs(crossings - 500) <= 20;
        };
        EXPECT_TRUE(PumpUntil(lastQuarterHoldsTheTone)) << crossings << " crossings, peak " << peak;
        dlg.StopRecording(false);
    });
    player.SendCommand(0);
}

} // namespace
