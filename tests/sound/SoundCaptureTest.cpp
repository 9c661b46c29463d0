// Device list, capture listener, runner and capture buffer: scripted buffers
// for the read rules, the virtual device and a private PulseAudio daemon for
// whole runs.
#include "common/Sound/SoundCapture.h"
#include "common/DSP/WaveFormat.h"
#include "common/GenericUtility/Thread.h"
#include "common/Sound/DeviceList.h"

#include "CaptureRun.h"
#include "PulseDaemon.h"
#include "ScriptedBuffer.h"
#include "SignalCheck.h"
#include "SoundFixtures.h"

#include <gtest/gtest.h>

using namespace Sound;
using soundtest::CaptureRun;
using soundtest::EnvVar;
using soundtest::ScriptedCaptureBuffer;
using soundtest::WindowDouble;

namespace {

// Tests sound capture from its small parts up to whole threads: device lookup, the listener's
// block swap, the runner's period arithmetic, the buffer's read rules, then complete runs. The
// read and loop tests attach a scripted buffer to CCaptureBuffer and set its cursors by hand
// before a read. The run tests start a thread on the virtual device or a private daemon and judge
// the bytes or the exit code. Environment variables select the devices, so a test sets them before
// it touches the device layer.
struct QuietLog {
    QuietLog() { platform::SetSoundLog({}); }
};

// ---------------------------------------------------------------- device list

TEST(DeviceList, GuidTextKeepsEveryGroupAtFullWidth)
{
    // Small group values show the zero padding: 0xABCD must become 0000ABCD. The eight Data4 bytes
    // are split two and six, so 0, 1 form the fourth group and 2 to 7 the fifth.
    struct Case {
        GUID guid;
        const wchar_t* text;
    } cases[] = {
        {GUID_NULL, L""},
        {{0xABCD, 0x1, 0x2, {0, 1, 2, 3, 4, 5, 6, 7}}, L"{0000ABCD-0001-0002-0001-020304050607}"},
        {{0xDEADBEEF, 0xFACE, 0xB00C, {0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89}},
         L"{DEADBEEF-FACE-B00C-ABCD-EF0123456789}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GuidToString(c.guid), c.text);
    }
}

TEST(DeviceList, FindsTheFirstMatchAndNeverTheDefault)
{
    const GUID a{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    GUID b = a;
    b.Data4[7] = 12; // differs in the last byte only
    std::vector<DeviceInfo> list;
    // A null GUID pointer stands for the default device and is stored as GUID_NULL.
    AddEnumeratedDevice(nullptr, L"Default", L"", &list);
    AddEnumeratedDevice(&a, L"First", L"m1", &list);
    AddEnumeratedDevice(&a, L"Second", L"m2", &list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].guid, GUID_NULL);
    EXPECT_EQ(list[1].description, L"First");
    EXPECT_EQ(list[2].module, L"m2");
    // Entries 1 and 2 share this GUID, and the lower index wins.
    EXPECT_EQ(FindDeviceIndex(list, a), 1);
    EXPECT_EQ(FindDeviceIndex(list, b), -1);
    EXPECT_EQ(FindDeviceIndex(list, GUID_NULL), -1) << "even with a zero-GUID entry";
    EXPECT_EQ(AddEnumeratedDevice(&a, L"x", L"y", nullptr), FALSE);
}

TEST(DeviceList, CaptureListIsFilledOnceFromTheDevices)
{
    QuietLog quiet;
    // With no server to reach, no real device gets into the list, which makes the count of 2 below
    // exact: the default entry and the virtual device.
    EnvVar server("PULSE_SERVER", "unix:/nonexistent/korvex-no-server");
    EnvVar on("KORVEX_VIRTUAL_SOUND", "sine:1000");
    // The first call fills the list and later ones return it as it is, so both variables must be
    // set by now, and no earlier test in the same process may have asked for the list.
    std::vector<DeviceInfo>& list = GetCaptureDevices();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].guid, GUID_NULL);
    EXPECT_EQ(list[1].guid, platform::SoundDeviceGuid(true, "korvex-virtual"));
    EXPECT_EQ(FindDeviceIndex(list, list[1].guid), 1);
    // Kept for the run: a later change of the devices is not seen.
    EnvVar off("KORVEX_VIRTUAL_SOUND", nullptr);
    EXPECT_EQ(&GetCaptureDevices(), &list);
    EXPECT_EQ(GetCaptureDevices().size(), 2u);
}

// ---------------------------------------------------------------- listener

TEST(CaptureListener, TakeSwapsBlocksAndLeavesNothingBehind)
{
    CCaptureListener listener;
    ASSERT_TRUE(listener.Prepare());
    fast_stl::fast_vector<unsigned char> out;
    const unsigned char stale[] = {9, 9};
    // Left in out on purpose: TakeData has to replace the caller's content, not append to it.
    out.insert(out.end(), stale, stale + 2);
    listener.TakeData(out);
    EXPECT_TRUE(out.empty()) << "an empty listener empties out";

    listener.SetReserve(64);
    const unsigned char a[] = {1, 2, 3}, b[] = {4, 5};
    listener.OnData(a, 3);
    listener.OnData(b, 2);
    listener.TakeData(out);
    // The two deliveries come out as one run of bytes in arrival order.
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.end()), (std::vector<unsigned char>{1, 2, 3, 4, 5}));
    listener.TakeData(out);
    EXPECT_TRUE(out.empty()) << "a second take right after the first is empty";

    // The capture thread now appends into the block sized to the reserve.
    listener.OnData(a, 3);
    listener.TakeData(out);
    EXPECT_EQ(out.size(), 3u);
    // Three bytes alone would not call for a capacity of 64. It comes from the reserve and moves
    // to the caller together with the swapped block.
    EXPECT_GE(out.capacity(), 64u);

    // Prepare drops what was not taken.
    listener.OnData(a, 3);
    ASSERT_TRUE(listener.Prepare());
    listener.TakeData(out);
    EXPECT_TRUE(out.empty());
}

TEST(CaptureListener, PostsTheTimerTickOnlyWithAWindowAndAnId)
{
    CCaptureListener listener;
    WindowDouble window;
    const unsigned char a[] = {1};
    struct Case {
        platform::IWindowHandle* window;
        std::uint64_t id;
        // Expected number of messages for one delivery. A missing window or an id of 0 is enough
        // to suppress the post.
        std::size_t posts;
    } cases[] = {{&window, 1, 1}, {nullptr, 1, 0}, {&window, 0, 0}};
    for (const auto& c : cases) {
        // The double keeps its messages from case to case, so without this Count would add up the
        // earlier posts. No other thread uses the window here, so the mutex is not taken.
        window.posted.clear();
        listener.SetNotify(c.window, c.id);
        listener.OnData(a, 1);
        EXPECT_EQ(window.Count(), c.posts);
    }
    listener.SetNotify(&window, 7);
    window.posted.clear();
    listener.OnData(a, 1);
    ASSERT_EQ(window.posted.size(), 1u);
    EXPECT_EQ(window.posted[0].message, platform::kTimerMessage);
    // The id given to SetNotify travels in wParam, so a window can treat the message like the tick
    // of its own timer 7.
    EXPECT_EQ(window.posted[0].wParam, 7u);
    EXPECT_EQ(window.posted[0].lParam, 0);
}

TEST(CaptureListener, PrepareMakesOneStopEventAndResetsIt)
{
    CCaptureListener listener;
    EXPECT_EQ(listener.GetStopEvent(), nullptr);
    ASSERT_TRUE(listener.Prepare());
    platform::Handle stop = listener.GetStopEvent();
    ASSERT_NE(stop, nullptr);
    // Plays a stop left over from an earlier run. If Prepare did not reset it, the next capture
    // would end as soon as it looked at the event.
    platform::SetEvent(stop);
    ASSERT_TRUE(listener.Prepare());
    // The handle stays the same across calls, so one fetched earlier remains usable.
    EXPECT_EQ(listener.GetStopEvent(), stop);
    // A timeout of 0 only polls: WAIT_TIMEOUT means the event is not signalled.
    EXPECT_EQ(platform::WaitForSingleObject(stop, 0), WAIT_TIMEOUT);
}

// ---------------------------------------------------------------- runner

TEST(CaptureRunner, PeriodCoversTwoSecondsOfBuffer)
{
    CCaptureRunner runner;
    EXPECT_EQ(runner.GetPeriod(), 125);
    EXPECT_EQ(runner.GetCount(), 16);
    struct Case {
        // The period is held to 1..1000 ms and the count is 2000 / period rounded up: 300 ms gives
        // 6.67, hence 7. Asking for 0 yields 1 ms and 2000 periods; asking for 5000 yields 1000 ms
        // and 2.
        int asked, period, count;
    } cases[] = {{1, 1, 2000}, {125, 125, 16}, {300, 300, 7}, {1000, 1000, 2}, {0, 1, 2000}, {5000, 1000, 2}};
    for (const auto& c : cases) {
        runner.SetPeriod(c.asked);
        EXPECT_EQ(runner.GetPeriod(), c.period) << c.asked;
        EXPECT_EQ(runner.GetCount(), c.count) << c.asked;
    }
}

TEST(CaptureRunner, ReserveIsTwoPeriodsForPcmAndFloatOnly)
{
    CCaptureListener listener;
    CCaptureRunner runner;
    runner.UpdateListenerReserve(); // no listener: nothing happens
    runner.SetListener(&listener);
    runner.SetFormat(DSP::MakeWaveFormat(2, 44100, 16));
    runner.UpdateListenerReserve();
    // 125 ms at 44100 Hz is 5512.5 frames, taken as 5513; at 4 bytes a frame that makes 22052
    // bytes for a period.
    EXPECT_EQ(listener.GetReserve(), 2u * 22052u);
    runner.SetFormat(DSP::MakeWaveFormat(1, 48000, 64));
    runner.SetPeriod(10);
    runner.UpdateListenerReserve();
    // 10 ms at 48000 Hz is 480 frames of one 8-byte sample, so two periods take 7680 bytes.
    EXPECT_EQ(listener.GetReserve(), 2u * 480u * 8u);
    WAVEFORMATEX other = DSP::MakeWaveFormat(2, 44100, 16);
    // A tag that is neither PCM nor float. The update then does nothing, and the reserve of the
    // previous format is still there.
    other.wFormatTag = 2;
    runner.SetFormat(other);
    runner.UpdateListenerReserve();
    EXPECT_EQ(listener.GetReserve(), 2u * 480u * 8u) << "other tags leave the reserve";
}

TEST(CaptureRunner, RefusesWithoutAListener)
{
    CCaptureRunner runner;
    EXPECT_FALSE(runner.Prepare());
    EXPECT_FALSE(runner.RequestStop());
    GenericUtility::CThread thread;
    // The refusal already shows in Start's result, unlike a device that cannot be opened, which
    // shows up later as an exit code.
    EXPECT_FALSE(thread.Start(&runner));
}

// ---------------------------------------------------------------- capture buffer

// A listener that records each delivery.
class RecordingListener : public CSoundCapture::CaptureListener {
public:
    RecordingListener() : stop(platform::CreateEvent(true, false)), delivered(platform::CreateEvent(true, false)) {}
    ~RecordingListener() override
    {
        platform::CloseHandle(stop);
        platform::CloseHandle(delivered);
    }
    platform::Handle GetStopEvent() override { return stop; }
    void OnData(const unsigned char* b, DWORD n) override
    {
        // Copied, so that a part outlives the call that delivered it. A read that wraps the end of
        // the buffer arrives as two calls and makes two entries.
        parts.emplace_back(b, b + n);
        // Set after the part is stored, so a test that has waited on the event finds the part in
        // the list.
        platform::SetEvent(delivered);
    }
    platform::Handle stop, delivered;
    std::vector<std::vector<unsigned char>> parts;
};

struct ScriptedFixture {
    // Not owned: the object belongs to buffer, and this pointer is valid only as long as buffer
    // lives.
    ScriptedCaptureBuffer* script;
    std::unique_ptr<CCaptureBuffer> buffer;
    // 4 periods of 10 bytes.
    ScriptedFixture()
    {
        auto s = std::make_unique<ScriptedCaptureBuffer>(40);
        // Taken before the move below, which leaves s empty.
        script = s.get();
        buffer = CCaptureBuffer::Attach(std::move(s));
        EXPECT_EQ(buffer->SetNotifications(4), S_OK);
    }
};

TEST(CaptureBuffer, NotifiesAtTheLastByteOfEachPeriod)
{
    ScriptedFixture f;
    ASSERT_EQ(f.script->positions.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The offsets are 9, 19, 29 and 39. A notification at the last byte, not at the first of
        // the next period, lets the final one lie inside the 40-byte buffer.
        EXPECT_EQ(f.script->positions[i].offset, static_cast<DWORD>(10 * i + 9));
    }
    EXPECT_EQ(f.buffer->GetPeriodBytes(), 10u);
    // A size the count does not divide, and a count of 0, are refused.
    auto s = std::make_unique<ScriptedCaptureBuffer>(40);
    // Only the reported size changes, the storage stays at 40 bytes. 42 / 4 leaves a remainder of
    // 2, so equal periods are impossible.
    s->reportedSize = 42;
    auto odd = CCaptureBuffer::Attach(std::move(s));
    EXPECT_EQ(odd->SetNotifications(4), E_FAIL);
    EXPECT_EQ(f.buffer->SetNotifications(0), E_INVALIDARG);
}

TEST(CaptureBuffer, ReadsWholePeriodsOnly)
{
    // The amount read is the distance from the read offset to the read cursor, taken round the
    // buffer and cut to whole periods of 10. From 30 to 22 that is 32, so 30 bytes: 10 from offset
    // 30 and 20 from 0. An offset between the read and capture cursors has been overrun. With
    // offset 10, read 5 and capture 12, reading resumes at 12; from there to 5 is 33 bytes, so 30
    // are delivered and the offset ends at 2.
    struct Case {
        const char* what;
        DWORD offsetBefore; // reached through earlier reads
        DWORD capture, read;
        HRESULT hr;
        std::vector<std::pair<DWORD, DWORD>> parts; // (first byte, length) of each delivery
        DWORD offsetAfter;
    } cases[] = {
        {"less than a period", 0, 12, 9, S_FALSE, {}, 0},
        {"one period and a bit", 0, 17, 15, S_OK, {{0, 10}}, 10},
        {"three periods", 0, 35, 31, S_OK, {{0, 30}}, 30},
        {"wraps the end in two parts", 30, 25, 22, S_OK, {{30, 10}, {0, 20}}, 20},
        {"overrun jumps to the capture cursor", 10, 12, 5, S_OK, {{12, 28}, {0, 2}}, 2},
        {"overrun with the cursors wrapped", 0, 3, 38, S_OK, {{3, 30}}, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedFixture f;
        RecordingListener listener;
        // Move the read offset where the case wants it with earlier reads.
        if (c.offsetBefore) {
            // Equal cursors leave no span between them, so this read cannot count as an overrun.
            // The offset ends exactly at offsetBefore, a multiple of 10 in the table.
            f.script->capture = f.script->read = c.offsetBefore;
            ASSERT_EQ(f.buffer->ReadCaptured(&listener), S_OK);
            // Drops the traces of the preparing read, so that the counts below belong to the case
            // alone.
            listener.parts.clear();
            f.script->locks.clear();
        }
        ASSERT_EQ(f.buffer->GetReadOffset(), c.offsetBefore);
        f.script->capture = c.capture;
        f.script->read = c.read;
        EXPECT_EQ(f.buffer->ReadCaptured(&listener), c.hr);
        ASSERT_EQ(listener.parts.size(), c.parts.size());
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            ASSERT_EQ(listener.parts[i].size(), c.parts[i].second);
            // The buffer is shorter than 256 bytes, so a byte's value names its offset without
            // ambiguity.
            EXPECT_EQ(listener.parts[i][0], c.parts[i].first) << "part " << i << " starts at its byte";
        }
        EXPECT_EQ(f.script->locks.size(), c.parts.empty() ? 0u : 1u) << "no lock without a whole period";
        EXPECT_EQ(f.buffer->GetReadOffset(), c.offsetAfter);
    }
}

TEST(CaptureBuffer, StopMakesAFinalReadOfWholePeriods)
{
    ScriptedFixture f;
    RecordingListener listener;
    // Two periods are ready and the stop came before any notification.
    f.script->capture = 25;
    f.script->read = 24;
    // Set before the loop runs, so the loop finds the stop at its first wait and no second thread
    // is needed.
    platform::SetEvent(listener.stop);
    EXPECT_EQ(f.buffer->CaptureLoop(&listener), S_OK);
    EXPECT_EQ(f.script->started, platform::SOUND_CAPTURE_LOOPING);
    EXPECT_EQ(f.script->stops, 1);
    ASSERT_EQ(listener.parts.size(), 1u);
    // 24 bytes are readable, which makes two periods; the remaining 4 are not delivered.
    EXPECT_EQ(listener.parts[0].size(), 20u);
}

TEST(CaptureBuffer, LoopReadsOnNotificationsAndFailsWithTheDevice)
{
    ScriptedFixture f;
    RecordingListener listener;
    // Written by the loop thread and read here only after the join.
    HRESULT result = S_OK;
    // Each notification delivers what is whole; then the device fails. The
    // script is set before each notification, whose event orders it.
    platform::Handle started = platform::CreateEvent(true, false);
    f.script->startedEvent = started;
    std::thread loop([&] { result = f.buffer->CaptureLoop(&listener); });
    // Wait until the loop has called Start before moving the cursors. The 20 seconds merely keep a
    // failure from hanging the test.
    ASSERT_EQ(platform::WaitForSingleObject(started, 20000), WAIT_OBJECT_0);
    f.script->capture = f.script->read = 10;
    f.script->Notify();
    ASSERT_EQ(platform::WaitForSingleObject(listener.delivered, 20000), WAIT_OBJECT_0);
    // The loop has reset the notification before reading, so the next one is new.
    f.script->positionResult = platform::SOUND_E_NODRIVER;
    f.script->Notify();
    loop.join();
    platform::CloseHandle(started);
    EXPECT_EQ(result, platform::SOUND_E_NODRIVER);
    // The failing read delivered nothing, so the part from the first notification is still the
    // only one.
    ASSERT_EQ(listener.parts.size(), 1u);
    EXPECT_EQ(listener.parts[0].size(), 10u);
}

TEST(CaptureBuffer, RefusesAListenerThatCannotBeStopped)
{
    class NoStop : public CSoundCapture::CaptureListener {
        platform::Handle GetStopEvent() override { return nullptr; }
        void OnData(const unsigned char*, DWORD) override {}
    } listener;
    ScriptedFixture f;
    // A loop without a stop event could not be told to end, so it is refused before it starts.
    EXPECT_EQ(f.buffer->CaptureLoop(&listener), E_FAIL);
    EXPECT_EQ(f.buffer->CaptureLoop(nullptr), E_FAIL);
}

TEST(CaptureBuffer, CreateRefusesSizesOfZeroOrBeyondThirtyTwoBits)
{
    EnvVar on("KORVEX_VIRTUAL_SOUND", "1");
    GUID g = platform::SoundDeviceGuid(true, "korvex-virtual");
    std::unique_ptr<platform::ISoundCaptureDevice> dev;
    ASSERT_EQ(platform::SoundCaptureCreate(&g, dev), S_OK);
    std::unique_ptr<CCaptureBuffer> out;
    // Each refused call spoils one thing: the device, the period, the count, then the product of
    // the last two.
    EXPECT_EQ(CCaptureBuffer::Create(nullptr, DSP::MakeWaveFormat(1, 8000, 8), 125, 16, out), E_INVALIDARG);
    EXPECT_EQ(CCaptureBuffer::Create(dev.get(), DSP::MakeWaveFormat(1, 8000, 8), 0, 16, out), E_INVALIDARG);
    EXPECT_EQ(CCaptureBuffer::Create(dev.get(), DSP::MakeWaveFormat(1, 8000, 8), 125, 0, out), E_INVALIDARG);
    // 1000 ms of 192 kHz stereo float64 is 3072000 bytes; 2000 of them overflow 32 bits.
    EXPECT_EQ(CCaptureBuffer::Create(dev.get(), DSP::MakeWaveFormat(2, 192000, 64), 1000, 2000, out), E_INVALIDARG);
    // A refused creation leaves the caller's pointer empty.
    EXPECT_FALSE(out);
    ASSERT_EQ(CCaptureBuffer::Create(dev.get(), DSP::MakeWaveFormat(2, 44100, 16), 125, 16, out), S_OK);
    EXPECT_EQ(out->GetPeriodBytes(), 22052u);
}

// ---------------------------------------------------------------- whole runs

TEST(CaptureRun, VirtualDeviceDeliversWholePeriodsOfTheExactSignal)
{
    EnvVar on("KORVEX_VIRTUAL_SOUND", "sine:1000:0.5");
    WAVEFORMATEX f = DSP::MakeWaveFormat(2, 48000, 16);
    CaptureRun run;
    ASSERT_TRUE(run.Start(platform::SoundDeviceGuid(true, "korvex-virtual"), f, 10));
    std::vector<unsigned char> got;
    DWORD code = 99;
    // One period is 480 frames of 4 bytes, 1920 bytes, so this waits for half a second of sound.
    ASSERT_TRUE(run.TakeUntil(1920 * 50, got, &code)) << "exit code " << code;
    ASSERT_TRUE(run.thread.Stop());
    fast_stl::fast_vector<unsigned char> rest;
    // Taken after Stop, because the thread makes a last read on its way out. Taking earlier would
    // lose those periods.
    run.listener.TakeData(rest);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got.size() % 1920, 0u) << "whole 10 ms periods only";
    // The expected signal starts at phase zero and is as long as what arrived, so the comparison
    // also requires that capture began with the first sample.
    std::vector<std::uint8_t> want = soundtest::SineBytes(f, 1000, 0.5, got.size() / 4);
    EXPECT_TRUE(std::vector<std::uint8_t>(got.begin(), got.end()) == want) << "nothing lost, repeated or reordered";
}

TEST(CaptureRun, ANoDeviceEndsTheThreadWithExitCodeOne)
{
    QuietLog quiet;
    EnvVar server("PULSE_SERVER", "unix:/nonexistent/korvex-no-server");
    EnvVar off("KORVEX_VIRTUAL_SOUND", nullptr);
    // The default device and a named one that does not exist have to fail alike.
    for (GUID device : {GUID_NULL, platform::SoundDeviceGuid(true, "gone")}) {
        CCaptureListener listener;
        CCaptureRunner runner;
        runner.SetListener(&listener);
        runner.SetDevice(device);
        GenericUtility::CThread thread;
        // Start succeeds although there is no device: the device is opened on the new thread, so
        // the failure appears only in the exit code.
        ASSERT_TRUE(thread.Start(&runner));
        EXPECT_EQ(soundtest::WaitForExit(thread), 1u);
    }
}

using PulseCapture = soundtest::PulseTest;

TEST_F(PulseCapture, AVanishingDeviceEndsTheThreadWithExitCodeOne)
{
    QuietLog quiet;
    ASSERT_TRUE(daemon_.Pactl({"load-module", "module-null-sink", "sink_name=korvex_doomed"}));
    CaptureRun run;
    ASSERT_TRUE(
        run.Start(platform::SoundDeviceGuid(true, "korvex_doomed.monitor"), DSP::MakeWaveFormat(2, 48000, 16), 20));
    std::vector<unsigned char> got;
    DWORD code = 99;
    // Five periods of 20 ms, 3840 bytes each, prove that capture was running before the sink is
    // taken away.
    ASSERT_TRUE(run.TakeUntil(3840 * 5, got, &code)) << "exit code " << code;
    ASSERT_TRUE(daemon_.Pactl({"unload-module", "module-null-sink"}));
    EXPECT_EQ(soundtest::WaitForExit(run.thread), 1u);
}

TEST_F(PulseCapture, StopWakesTheThreadWhileTheDeviceIsSilent)
{
    CaptureRun run;
    // The first notification is a second away.
    ASSERT_TRUE(run.Start(GUID_NULL, DSP::MakeWaveFormat(1, 8000, 8), 1000));
    // Stop returns once the thread has ended: it waited on the stop event,
    // not on the device.
    EXPECT_TRUE(run.thread.Stop());
    DWORD code = 99;
    // The exit code can be read only until the thread is collected.
    EXPECT_FALSE(run.thread.IsFinished(&code)) << "Stop has collected the thread";
}

} // namespace
