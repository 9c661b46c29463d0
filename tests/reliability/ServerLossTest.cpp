// The sound server going away under a running capture or playback: a private
// PulseAudio daemon of the test's own is stopped mid-run. Capture and
// playback stop with their messages, nothing recorded is lost, and both work
// again once a server is back.
#include "MainWindow/LiveSound/CaptureControl.h"
#include "WindowFixture.h"
#include "common/DSP/WaveFormat.h"
#include "platform/sound/SoundDevice.h"
#include "tests/app_live/LiveFakes.h"
#include "tests/sound/PulseDaemon.h"
#include "tests/sound/SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

using Dialog::CaptureControl;
using Dialog::CTonvistaDlg;

namespace {

// 2 channels of 2 bytes at 48000 Hz make 192000 bytes a second, so the waits below for a half and
// a quarter of that mean 96000 and 48000 bytes.
const WAVEFORMATEX kFormat = DSP::MakeWaveFormat(2, 48000, 16);
const wchar_t kCaptureFailed[] = L"サウンドキャプチャーに失敗しました。";
const wchar_t kPlayFailed[] = L"再生に失敗しました。";

// ---------------------------------------------------------------- the tick

// A capture thread whose device delivers a last block and then fails.
class FailingCapture : public GenericUtility::CThread::Runnable {
public:
    // Keeps a reference to the listener, which must outlive this object, and its own copy of the
    // block.
    FailingCapture(Sound::CCaptureListener& listener, std::vector<unsigned char> last)
        : listener(listener), last(std::move(last))
    {
    }
    bool Prepare() override { return true; }
    DWORD Run() override
    {
        // The block is handed over and the thread ends with an error straight after it, so the
        // data and the failure can both be waiting when the next tick comes. That is the situation
        // the test is about.
        listener.OnData(last.data(), static_cast<DWORD>(last.size()));
        return 1;
    }
    // Nothing to interrupt: Run returns by itself.
    bool RequestStop() override { return true; }

private:
    Sound::CCaptureListener& listener;
    std::vector<unsigned char> last;
};

// Collects what the control passes on, and answers a failure by stopping capture from within the
// call. `control` must therefore be set before capture starts.
struct Sink : Dialog::ICaptureSink {
    void AppendRecordData(const WAVEFORMATEX&, const unsigned char* bytes, std::size_t size) override
    {
        recorded.insert(recorded.end(), bytes, bytes + size);
    }
    void DisplayRealtimeData(const WAVEFORMATEX&, const unsigned char*, std::size_t) override {}
    void OnCaptureFailed(UINT id) override
    {
        failures.push_back(id);
        // Stops capture in the middle of a tick, so a block that the tick had not yet passed on by
        // now would be missing from `recorded`.
        control->StartCapture(false);
    }
    CaptureControl* control = nullptr;
    std::vector<unsigned char> recorded;
    std::vector<UINT> failures;
};

TEST(CaptureFailure, TheLastBlockBeforeTheDeviceFailedIsRecorded)
{
    LiveTest::FakeTimers timers;
    CaptureControl control;
    Sink sink;
    sink.control = &control;
    const std::vector<unsigned char> last = {1, 2, 3, 4, 5, 6, 7, 8};
    FailingCapture runnable(control.GetListener(), last);
    control.SetTimerHost(&timers);
    control.Initialize(false, CaptureControl::kMonitorTimerId);
    control.SetFormat(DSP::MakeWaveFormat(1, 8000, 8));
    control.SetUpdateInterval(50);
    control.SetWeight(1);
    control.SetRunnable(&runnable);
    control.SetSink(&sink);
    // Set before the start, because the only block arrives at once and must already count as part
    // of a recording.
    control.SetRecording(true);
    ASSERT_TRUE(control.StartCapture(true));
    // The test calls the ticks itself and stops at the first failure. The bound of 5000 rounds of
    // at least 1 ms keeps a failure that never arrives from hanging the test.
    for (int i = 0; i < 5000 && sink.failures.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        control.OnTick();
    }
    EXPECT_EQ(sink.failures, std::vector<UINT>{CaptureControl::kCaptureFailed});
    EXPECT_EQ(sink.recorded, last) << "taken before capture stopped, which empties the listener on the next start";
    EXPECT_FALSE(control.IsCapturing());
}

// ---------------------------------------------------------------- the window

class ServerLoss : public reliability::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        platform::SetSoundLog({});
        ::unsetenv("KORVEX_VIRTUAL_SOUND");
        // The daemon must be up before a test opens the window, since the capture test expects the
        // window to be capturing from the beginning.
        soundtest::RequireDaemon(daemon.Start());
        CSystemProfile& p = CSystemProfile::GetCurrent();
        p.Capture.Format = kFormat;
        // With nothing discarded at the start, the byte counts begin with the first sound
        // captured. The setting after it makes a second recording leave the unsaved first one in
        // place as an item of its own.
        p.Record.DiscardTimeOnStartCapturing = 0;
        p.Record.DuplicateUnSavedData = true;
    }
    void TearDown() override
    {
        daemon.Stop();
        WindowFixture::TearDown();
    }

    soundtest::PulseDaemon daemon;
};

TEST_F(ServerLoss, CaptureStopsWithItsMessageKeepsWhatWasRecordedAndStartsAgain)
{
    Run([&](CTonvistaDlg& dlg) {
        CaptureControl& capture = dlg.GetCaptureControl();
        ASSERT_TRUE(capture.IsCapturing());
        dlg.StartRecording();
        ASSERT_TRUE(PumpUntil([&] { return TargetBytes(dlg) >= kFormat.nAvgBytesPerSec / 2; }));
        // A lower bound only: more sound may still arrive between this reading and the moment the
        // loss is noticed.
        const std::uint64_t before = TargetBytes(dlg);

        daemon.Stop();
        ASSERT_TRUE(PumpUntil([&] { return !capture.IsCapturing(); }));
        EXPECT_TRUE(Shown(kCaptureFailed));
        EXPECT_FALSE(capture.IsRecording());
        EXPECT_GE(TargetBytes(dlg), before);
        // Empties the listener by hand. Bytes still in it would have been captured but never have
        // reached the recording.
        fast_stl::fast_vector<unsigned char> left;
        capture.GetListener().TakeData(left);
        EXPECT_TRUE(left.empty()) << left.size() << " captured bytes never reached the recording";
        const std::uint64_t kept = TargetBytes(dlg);

        // With a server again, a new recording runs; the old one is kept as data.
        ASSERT_EQ(daemon.Start(), "");
        // The new recording takes the target's place and the old one moves to the end: with 1 item
        // before, there are 2 afterwards and the old data is at index 1, which is `items`.
        const std::size_t items = dlg.GetRecordings().GetCount();
        dlg.StartRecording();
        ASSERT_TRUE(capture.IsRecording());
        EXPECT_EQ(dlg.GetRecordings().GetCount(), items + 1);
        EXPECT_EQ(dlg.GetRecordings().GetAt(items)->GetDataSize(), kept);
        EXPECT_TRUE(PumpUntil([&] { return TargetBytes(dlg) >= kFormat.nAvgBytesPerSec / 4; }));
        EXPECT_TRUE(capture.IsCapturing());
        dlg.StopRecording(false);
        ForgetUnsaved(dlg);
    });
    // One message for the whole run: the loss is reported once, and starting again adds nothing.
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ServerLoss, PlaybackStopsWithItsMessageAndPlaysAgain)
{
    Run([&](CTonvistaDlg& dlg) {
        dlg.ShowRecordData(0, false);
        SoundData::CRecordDataCore* target = dlg.GetRecordings().GetAt(0);
        // 48000 * 2 * 20 = 1920000 samples, 20 seconds of sound, so playback cannot reach its
        // natural end before the daemon is stopped.
        std::vector<std::int16_t> data(kFormat.nSamplesPerSec * 2 * 20);
        // Each sample differs from its neighbours, and the cast wraps large values (4682 * 7 =
        // 32774 becomes -32762), so the comparison below would notice shifted or altered data.
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::int16_t>(i * 7);
        target->AppendBytes(kFormat, data.data(), data.size() * 2);
        // Shown again because the sound was added after the first call.
        dlg.ShowRecordData(0, false);
        ASSERT_FALSE(dlg.GetCaptureControl().IsCapturing());

        dlg.StartPlay();
        ASSERT_TRUE(dlg.GetPlayControl().IsPlaying());
        // Waits until the cursor has moved, so the server is lost during real playback and not
        // while it is still starting.
        ASSERT_TRUE(PumpUntil([&] { return dlg.GetGraph().GetCursorTime() > 0.2; }));
        daemon.Stop();
        ASSERT_TRUE(PumpUntil([&] { return !dlg.GetPlayControl().IsPlaying(); }));
        EXPECT_TRUE(Shown(kPlayFailed));
        // Losing the server must leave the played data as it was, in size and content.
        ASSERT_EQ(target->GetDataSize(), data.size() * 2);
        EXPECT_EQ(std::memcmp(target->GetData(), data.data(), data.size() * 2), 0);

        ASSERT_EQ(daemon.Start(), "");
        // Drops the expected failure message, so the check at the end speaks for the second
        // playback alone.
        messages.clear();
        dlg.StartPlay();
        ASSERT_TRUE(dlg.GetPlayControl().IsPlaying());
        EXPECT_TRUE(PumpUntil([&] { return dlg.GetGraph().GetCursorTime() > 0.2; }));
        EXPECT_TRUE(dlg.GetPlayControl().IsPlaying());
        dlg.StopPlay(true, true);
        EXPECT_TRUE(messages.empty());
        ForgetUnsaved(dlg);
    });
}

} // namespace
