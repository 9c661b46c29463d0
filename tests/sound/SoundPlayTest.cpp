// Streaming sound and play thread: a scripted buffer for the refill rules,
// the virtual device for whole runs, and a private PulseAudio daemon for a
// tone played and captured back.
#include "common/DSP/StreamingSound.h"
#include "common/DSP/WaveFormat.h"
#include "common/Sound/PlayThread.h"
#include "common/Sound/SoundCapture.h"

#include "CaptureRun.h"
#include "PulseDaemon.h"
#include "SignalCheck.h"
#include "SoundFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WavData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace platform;
using DSP::CStreamingSound;
using soundtest::EnvVar;

namespace {

// A playback buffer whose cursors and status the test sets by hand.
class ScriptedSoundBuffer : public ISoundBuffer {
public:
    // The 0xEE filling marks bytes nobody has written: it is neither of the two silence values,
    // nor among the first 160 data bytes of StreamFixture, which are 1 to 160.
    explicit ScriptedSoundBuffer(const SoundBufferDesc& d) : desc(d), bytes(d.bufferBytes, 0xEE) {}
    HRESULT GetBufferBytes(DWORD* n) override
    {
        *n = static_cast<DWORD>(bytes.size());
        return S_OK;
    }
    HRESULT SetNotificationPositions(DWORD count, const SoundPositionNotify* p) override
    {
        positions.assign(p, p + count);
        return S_OK;
    }
    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        // Playing moves no cursor here. A test advances them itself, so each refill depends on the
        // numbers it chose.
        playing = true;
        playFlags = flags;
        return S_OK;
    }
    HRESULT Stop() override
    {
        playing = false;
        ++stops;
        return S_OK;
    }
    // The two flags are independent, so a buffer can report itself playing and lost at the same
    // time.
    HRESULT GetStatus(DWORD* s) override
    {
        *s = (playing ? SOUND_STATUS_PLAYING : 0) | (lost ? SOUND_STATUS_BUFFERLOST : 0);
        return S_OK;
    }
    HRESULT GetCurrentPosition(DWORD* p, DWORD* w) override
    {
        *p = play;
        *w = write;
        return S_OK;
    }
    HRESULT SetCurrentPosition(DWORD p) override
    {
        // Both cursors land on one spot, which leaves no span held by the device between them.
        play = write = p;
        ++positionSets;
        return S_OK;
    }
    HRESULT Lock(DWORD offset, DWORD n, void** p1, DWORD* n1, void** p2, DWORD* n2, DWORD flags) override
    {
        // The flag overrides the caller's length, and the log below records the length really
        // used.
        if (flags & SOUND_LOCK_ENTIREBUFFER) {
            n = static_cast<DWORD>(bytes.size());
        }
        // The whole request is logged as one entry even when it is handed out in two parts. In 160
        // bytes, offset 20 with n 145 yields 140 bytes from 20 and 5 from 0.
        locks.push_back({offset, n});
        *n1 = std::min<DWORD>(n, static_cast<DWORD>(bytes.size()) - offset);
        *p1 = bytes.data() + offset;
        *n2 = n - *n1;
        *p2 = *n2 ? bytes.data() : nullptr;
        return S_OK;
    }
    // Nothing to commit, as Lock gave out pointers straight into bytes.
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return S_OK; }
    HRESULT Restore() override
    {
        // The bytes stay as they were, so a test can tell a refill from a mere restore by the
        // content.
        lost = false;
        ++restores;
        return S_OK;
    }

    SoundBufferDesc desc;
    std::vector<std::uint8_t> bytes;
    std::vector<SoundPositionNotify> positions;
    bool playing = false, lost = false;
    DWORD playFlags = 0, play = 0, write = 0;
    int stops = 0, restores = 0, positionSets = 0;
    struct LockCall {
        DWORD offset, bytes;
    };
    std::vector<LockCall> locks;
};

class ScriptedDevice : public ISoundDevice {
public:
    HRESULT SetCooperativeLevel(const void*, DWORD) override { return S_OK; }
    HRESULT CreateSoundBuffer(const SoundBufferDesc& d, std::unique_ptr<ISoundBuffer>& out) override
    {
        auto b = std::make_unique<ScriptedSoundBuffer>(d);
        // The caller owns the buffer through out. This pointer dangles once that owner is gone, so
        // use it only while the sound lives.
        last = b.get();
        out = std::move(b);
        return S_OK;
    }
    ScriptedSoundBuffer* last = nullptr;
};

// A sound over `frames` frames of 8-bit mono counting bytes (value = index + 1,
// wrapping past 255 to 1), segments of 10 bytes: a 160-byte buffer.
struct StreamFixture {
    WAVEFORMATEX format = DSP::MakeWaveFormat(1, 8000, 8);
    std::vector<std::uint8_t> data;
    ScriptedDevice device;
    // Passed on to creation but not waited on here: the tests call OnNotification themselves, in
    // the place of a thread that wakes on the event.
    Handle event = CreateEvent(true, false);
    std::unique_ptr<CStreamingSound> sound;
    ScriptedSoundBuffer* buffer = nullptr;

    explicit StreamFixture(std::size_t size, int bits = 8)
    {
        format = DSP::MakeWaveFormat(1, 8000, bits);
        data.resize(size);
        for (std::size_t i = 0; i < size; ++i) {
            // Values run from 1 to 255. Zero never occurs, so data cannot be mistaken for 16-bit
            // silence.
            data[i] = static_cast<std::uint8_t>(i % 255 + 1);
        }
        EXPECT_EQ(DSP::CreateStreamingSoundFromMemory(&device, data.data(), data.size(), &format, GUID_NULL, 10, event,
                                                      sound),
                  S_OK);
        // Fetched after creation, since the device makes the buffer during that call.
        buffer = device.last;
    }
    ~StreamFixture()
    {
        // The sound was given the event handle, so it goes first and the handle is closed after
        // it.
        sound.reset();
        CloseHandle(event);
    }
    // The data from offset, n bytes.
    std::vector<std::uint8_t> Data(std::size_t offset, std::size_t n) const
    {
        return {data.begin() + offset, data.begin() + offset + n};
    }
    std::vector<std::uint8_t> Buffer(std::size_t offset, std::size_t n) const
    {
        return {buffer->bytes.begin() + offset, buffer->bytes.begin() + offset + n};
    }
    // The device has played up to cursor (both cursors there) and notified.
    HRESULT PlayedTo(DWORD cursor)
    {
        // With both cursors together the device holds no bytes ahead of the play cursor, and a
        // refill may start exactly at the next write.
        buffer->play = buffer->write = cursor;
        return sound->OnNotification();
    }
};

TEST(StreamingSound, SegmentIsThreeSixteenthsOfASecondInWholeFrames)
{
    // Three sixteenths of 44100 is 8268.75 frames. The fraction is dropped, and 8268 frames of 4
    // bytes make 33072. Cutting frames rather than bytes keeps every segment end on a frame
    // boundary.
    struct Case {
        int ch, rate, bits;
        DWORD bytes;
    } cases[] = {{2, 44100, 16, 33072}, {1, 8000, 8, 1500}, {2, 22050, 16, 16536}, {2, 192000, 64, 576000}};
    for (const auto& c : cases) {
        EXPECT_EQ(Sound::CPlayThread::NotifySize(DSP::MakeWaveFormat(c.ch, c.rate, c.bits)), c.bytes);
    }
}

TEST(StreamingSound, CreationMakesSixteenSegmentsFilledFromTheStart)
{
    StreamFixture f(1000);
    ASSERT_TRUE(f.sound);
    EXPECT_EQ(f.buffer->desc.flags, 0x18100u);
    EXPECT_EQ(f.buffer->bytes.size(), 160u);
    ASSERT_EQ(f.buffer->positions.size(), 16u);
    for (DWORD i = 0; i < 16; ++i) {
        // The last byte of each 10-byte segment: 9, 19, up to 159.
        EXPECT_EQ(f.buffer->positions[i].offset, 10 * i + 9);
    }
    // The buffer is full before Play is ever called, so playback has sound from its first byte.
    EXPECT_EQ(f.Buffer(0, 160), f.Data(0, 160));
    EXPECT_EQ(f.sound->GetSilence(), 0u);
}

TEST(StreamingSound, ShortDataIsPaddedWithTheFormatsSilence)
{
    for (int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        StreamFixture f(60, bits);
        EXPECT_EQ(f.Buffer(0, 60), f.Data(0, 60));
        // 8-bit samples are unsigned with their centre at 0x80, while 16-bit ones are signed with
        // their centre at 0. Padding with the wrong one would be heard as a jump in level.
        std::vector<std::uint8_t> silence(100, bits == 8 ? 0x80 : 0x00);
        EXPECT_EQ(f.Buffer(60, 100), silence);
        EXPECT_EQ(f.sound->GetSilence(), 100u);
    }
}

TEST(StreamingSound, CreationRefusesMissingPieces)
{
    ScriptedDevice device;
    WAVEFORMATEX f = DSP::MakeWaveFormat(1, 8000, 8);
    std::uint8_t data[4] = {};
    Handle ev = CreateEvent(true, false);
    std::unique_ptr<CStreamingSound> out;
    // A missing device has its own error code. The calls after it each spoil one argument and get
    // E_INVALIDARG: the data, its length, the event, the segment size.
    EXPECT_EQ(DSP::CreateStreamingSoundFromMemory(nullptr, data, 4, &f, GUID_NULL, 10, ev, out), CO_E_NOTINITIALIZED);
    EXPECT_EQ(DSP::CreateStreamingSoundFromMemory(&device, nullptr, 4, &f, GUID_NULL, 10, ev, out), E_INVALIDARG);
    EXPECT_EQ(DSP::CreateStreamingSoundFromMemory(&device, data, 0, &f, GUID_NULL, 10, ev, out), E_INVALIDARG);
    EXPECT_EQ(DSP::CreateStreamingSoundFromMemory(&device, data, 4, &f, GUID_NULL, 10, nullptr, out), E_INVALIDARG);
    EXPECT_EQ(DSP::CreateStreamingSoundFromMemory(&device, data, 4, &f, GUID_NULL, 0, ev, out), E_INVALIDARG);
    EXPECT_FALSE(out);
    CloseHandle(ev);
}

TEST(StreamingSound, RestartFillsFromTheStartOffsetClampedToTheData)
{
    StreamFixture f(1000);
    ASSERT_EQ(f.sound->Restart(500, false), S_OK);
    // Buffer byte 0 now holds data byte 500: the start offset moves the source, not the place in
    // the buffer.
    EXPECT_EQ(f.Buffer(0, 160), f.Data(500, 160));
    EXPECT_EQ(f.sound->GetPosition(), 500u);
    EXPECT_EQ(f.sound->GetSilence(), 0u);

    ASSERT_EQ(f.sound->Restart(5000, false), S_OK);
    // 5000 is beyond the 1000 bytes of data, so the position is held at their end and there is
    // nothing but silence to write.
    EXPECT_EQ(f.sound->GetPosition(), 1000u);
    EXPECT_EQ(f.Buffer(0, 160), std::vector<std::uint8_t>(160, 0x80)) << "all silence";
    EXPECT_EQ(f.sound->GetSilence(), 160u);
    // The first notification finds the end and stops the buffer.
    f.buffer->playing = true;
    EXPECT_EQ(f.sound->OnNotification(), S_OK);
    EXPECT_FALSE(f.buffer->playing);
}

TEST(StreamingSound, NotificationRefillsWhatWasPlayedInOneOrTwoParts)
{
    StreamFixture f(1000);
    f.buffer->playing = true;
    // Two segments played: bytes 0..19 get data 160..179.
    ASSERT_EQ(f.PlayedTo(20), S_OK);
    EXPECT_EQ(f.sound->GetPosition(), 20u);
    EXPECT_EQ(f.Buffer(0, 20), f.Data(160, 20));
    // Follows the play cursor: the 20 bytes just played are the 20 just refilled, and the queue is
    // a full buffer again.
    EXPECT_EQ(f.sound->GetNextWrite(), 20u);
    // The play cursor went round: 20..159 then 0..4 get data 180..324.
    ASSERT_EQ(f.PlayedTo(5), S_OK);
    EXPECT_EQ(f.buffer->locks.back().offset, 20u);
    // From 20 round to 5 is 140 bytes to the end plus 5 from the start, taken in a single lock.
    EXPECT_EQ(f.buffer->locks.back().bytes, 145u);
    EXPECT_EQ(f.Buffer(20, 140), f.Data(180, 140));
    EXPECT_EQ(f.Buffer(0, 5), f.Data(320, 5));
    // The position counts data bytes and does not wrap with the buffer: 20 before, plus the 145
    // played since.
    EXPECT_EQ(f.sound->GetPosition(), 165u);
    // Nothing played since: nothing locked.
    std::size_t locks = f.buffer->locks.size();
    ASSERT_EQ(f.sound->OnNotification(), S_OK);
    EXPECT_EQ(f.buffer->locks.size(), locks);
}

TEST(StreamingSound, NextWriteInsideTheDevicesSpanMovesToTheWriteCursor)
{
    StreamFixture f(1000);
    f.buffer->playing = true;
    f.buffer->play = 0;
    f.buffer->write = 30; // the device holds 0..29; next write 0 lies inside
    ASSERT_EQ(f.sound->OnNotification(), S_OK);
    EXPECT_EQ(f.buffer->locks.back().offset, 30u);
    // From 30 round to the play cursor at 0 leaves 130 bytes. Bytes 0..29 are passed over because
    // the device has already claimed them.
    EXPECT_EQ(f.buffer->locks.back().bytes, 130u);
}

TEST(StreamingSound, EndOfDataWritesSilenceAndStopsAfterThePlayCursorPassesIt)
{
    StreamFixture f(200); // 1.25 buffers
    f.buffer->playing = true;
    DWORD cursor = 0;
    int notifications = 0;
    // The bound of 100 ends the loop should the stop never come.
    while (f.buffer->playing && notifications < 100) {
        // One segment per notification; past the last segment the cursor wraps from 150 to 0.
        cursor = (cursor + 10) % 160;
        ASSERT_EQ(f.PlayedTo(cursor), S_OK);
        ++notifications;
        if (f.buffer->playing) {
            EXPECT_LE(f.sound->GetPosition(), 200u);
        }
        // After 50 bytes played, buffer bytes 0..49 have been refilled: the last 40 bytes of data
        // and then 10 of silence.
        if (notifications == 5) {
            // Data 160..199 went to buffer bytes 0..39, silence after it.
            EXPECT_EQ(f.Buffer(0, 40), f.Data(160, 40));
            EXPECT_EQ(f.buffer->bytes[40], 0x80);
        }
    }
    EXPECT_FALSE(f.buffer->playing);
    // Silence that was played does not count, so the position rests at the length of the data.
    EXPECT_EQ(f.sound->GetPosition(), 200u);
    // The stop comes at the notification where the play cursor reaches the
    // end of the data: 200 bytes = 20 segments.
    EXPECT_EQ(notifications, 20);
}

TEST(StreamingSound, AFullLapQueuedCountsAsTheWholeBuffer)
{
    StreamFixture f(1000);
    ASSERT_EQ(f.sound->Restart(300, false), S_OK);
    // next write 0 == play cursor 0: the whole buffer is queued, so the
    // position is where the fill started.
    ASSERT_EQ(f.sound->UpdatePlayPosition(0), S_OK);
    EXPECT_EQ(f.sound->GetPosition(), 300u);
    ASSERT_EQ(f.sound->UpdatePlayPosition(40), S_OK);
    // At cursor 40 only 120 bytes are still queued, so the position is 460 - 120 = 340.
    EXPECT_EQ(f.sound->GetPosition(), 340u);
}

TEST(StreamingSound, ALostBufferIsRestoredAndRefilledFromThePosition)
{
    StreamFixture f(1000);
    f.buffer->playing = true;
    ASSERT_EQ(f.PlayedTo(50), S_OK);
    ASSERT_EQ(f.sound->GetPosition(), 50u);
    f.buffer->lost = true;
    // Remembered because creation may already have set the position; only the difference counts.
    int sets = f.buffer->positionSets;
    ASSERT_EQ(f.sound->OnNotification(), S_OK);
    EXPECT_EQ(f.buffer->restores, 1);
    // The refill begins at buffer byte 0 with data byte 50, the first byte not yet heard. The play
    // cursor must therefore return to 0, or playback would go on in the middle of the new content.
    EXPECT_EQ(f.Buffer(0, 160), f.Data(50, 160));
    EXPECT_EQ(f.buffer->positionSets, sets + 1);
    EXPECT_EQ(f.buffer->play, 0u);
    // Play itself restores and refills from the data start.
    f.buffer->lost = true;
    f.buffer->playing = false;
    ASSERT_EQ(f.sound->Play(), S_OK);
    EXPECT_EQ(f.buffer->restores, 2);
    EXPECT_EQ(f.buffer->playFlags, SOUND_PLAY_LOOPING);
    // Unlike the recovery during playback, Play starts again at data byte 0, not at the position
    // reached.
    EXPECT_EQ(f.Buffer(0, 160), f.Data(0, 160));
}

TEST(StreamingSound, LoopingWrapsTheSourceInsteadOfSilence)
{
    StreamFixture f(25);
    ASSERT_EQ(f.sound->Restart(0, true), S_OK);
    // 160 bytes are six rounds of the 25 data bytes and 10 more, so one fill has to wrap the
    // source several times.
    for (int i = 0; i < 160; ++i) {
        ASSERT_EQ(f.buffer->bytes[i], f.data[i % 25]) << i;
    }
    std::uint8_t block[30];
    DWORD written = 0;
    ASSERT_EQ(f.sound->WriteBlock(block, 30, &written), S_OK);
    EXPECT_EQ(written, 30u);
    for (int i = 0; i < 30; ++i) {
        // The block goes on where the fill stopped: 160 % 25 is 10, so it begins with data byte 10
        // and wraps once more after 15 bytes.
        EXPECT_EQ(block[i], f.data[(160 + i) % 25]);
    }
    EXPECT_EQ(f.sound->GetSilence(), 0u);
}

// ---------------------------------------------------------------- play thread

TEST(PlayThread, CommandsWithoutAThreadNeverBlock)
{
    Sound::CPlayThread thread;
    // With no thread running, command 0 counts as done at once, while command 1 needs a thread to
    // answer it and reports false.
    EXPECT_TRUE(thread.SendCommand(0));
    EXPECT_FALSE(thread.SendCommand(1));
    EXPECT_FALSE(thread.HasData());
    WAVEFORMATEX f = DSP::MakeWaveFormat(1, 8000, 8);
    std::uint8_t data[8] = {};
    thread.SetData(data, 8, &f);
    EXPECT_TRUE(thread.HasData());
    thread.ClearData();
    EXPECT_FALSE(thread.HasData());
}

// Plays data in format f on the playback device of that server name from
// byte start on; false when the thread did not start.
bool StartPlay(Sound::CPlayThread& thread, const std::string& device, const std::vector<std::uint8_t>& data,
               const WAVEFORMATEX& f, std::uint64_t start)
{
    // Device, data and start offset are all in place before Start, since the new thread works from
    // them.
    thread.SetDevice(SoundDeviceGuid(false, device));
    thread.SetData(data.data(), data.size(), &f);
    thread.SetStart(start);
    // The play thread object is its own runner, hence it is passed to itself.
    return thread.Start(&thread);
}

TEST(PlayThread, PlaysTheRangeFromItsStartAndEndsByItself)
{
    korvex_test::TempFolder folder;
    const std::string path = folder.File("played.wav");
    EnvVar on("KORVEX_VIRTUAL_SOUND", "1");
    // Makes the virtual device record what it plays, which is read back once the thread has ended.
    EnvVar out("KORVEX_VIRTUAL_SOUND_OUT", path.c_str());
    WAVEFORMATEX f = DSP::MakeWaveFormat(2, 8000, 16);
    // 0.5 s of distinct frames; playback starts 0.1 s in.
    std::vector<std::uint8_t> data(4000 * 4);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Setting the lowest bit keeps every byte from being zero, so the data stands apart from
        // the silence checked at the end. The term i / 256 alters the pattern between 256-byte
        // stretches, which helps to expose a shift by such an amount.
        data[i] = static_cast<std::uint8_t>((i * 31 + i / 256) | 1);
    }
    // 800 frames of 4 bytes: the start is a byte offset and has to fall on a frame.
    const std::uint64_t start = 800 * 4;
    {
        Sound::CPlayThread thread;
        ASSERT_TRUE(StartPlay(thread, "korvex-virtual", data, f, start));
        // Positions reported while playing stay within the range and advance.
        std::uint64_t last = start;
        for (int i = 0; i < 20; ++i) {
            // An answered command also shows that the thread is still running; false means that it
            // has ended, which is no error here.
            if (!thread.SendCommand(1)) {
                break; // ended meanwhile
            }
            std::uint64_t now = thread.GetCurrent();
            EXPECT_GE(now, last);
            EXPECT_LE(now, data.size());
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(soundtest::WaitForExit(thread), 0u);
        EXPECT_FALSE(thread.SendCommand(1)) << "no thread to answer";
    }
    WAVEFORMATEX back{};
    auto played = korvex_test::ReadWavData(path, back);
    EXPECT_EQ(back.nBlockAlign, f.nBlockAlign);
    EXPECT_EQ(back.nSamplesPerSec, f.nSamplesPerSec);
    // The recording may be longer than the range, because silence follows the data. The surplus is
    // checked to be zero below.
    ASSERT_GE(played.size(), data.size() - start);
    EXPECT_TRUE(std::equal(data.begin() + start, data.end(), played.begin())) << "exactly the range, in order";
    EXPECT_TRUE(
        std::all_of(played.begin() + (data.size() - start), played.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(PlayThread, StopOnRequestAndAStartPastTheEnd)
{
    EnvVar on("KORVEX_VIRTUAL_SOUND", "1");
    WAVEFORMATEX f = DSP::MakeWaveFormat(1, 8000, 8);
    // Far more than the test needs, so the end can come only from Stop.
    std::vector<std::uint8_t> data(8000 * 30, 0x90); // 30 s
    Sound::CPlayThread thread;
    ASSERT_TRUE(StartPlay(thread, "korvex-virtual", data, f, 0));
    // The answer proves that playback is under way before it is stopped.
    ASSERT_TRUE(thread.SendCommand(1));
    EXPECT_TRUE(thread.Stop());
    EXPECT_FALSE(thread.IsFinished(nullptr)) << "Stop collected it";

    // The same object is started again with the data it was given before. A start past the end is
    // an ordinary end of data, so the exit code is 0 and not 1.
    thread.SetStart(data.size() + 100);
    ASSERT_TRUE(thread.Start(&thread));
    EXPECT_EQ(soundtest::WaitForExit(thread), 0u);
}

TEST(PlayThread, WithoutDeviceOrDataTheThreadEndsWithExitCodeOne)
{
    platform::SetSoundLog({});
    EnvVar server("PULSE_SERVER", "unix:/nonexistent/korvex-no-server");
    EnvVar off("KORVEX_VIRTUAL_SOUND", nullptr);
    WAVEFORMATEX f = DSP::MakeWaveFormat(1, 8000, 8);
    std::vector<std::uint8_t> data(800, 0x80);
    {
        Sound::CPlayThread thread;
        thread.SetData(data.data(), data.size(), &f);
        // Start itself succeeds. The thread finds no device and reports that through its exit
        // code.
        ASSERT_TRUE(thread.Start(&thread));
        EXPECT_EQ(soundtest::WaitForExit(thread), 1u);
    }
    EnvVar on("KORVEX_VIRTUAL_SOUND", "1");
    Sound::CPlayThread thread;
    // Now the device exists and the data is what is missing.
    thread.SetDevice(SoundDeviceGuid(false, "korvex-virtual"));
    ASSERT_TRUE(thread.Start(&thread));
    EXPECT_EQ(soundtest::WaitForExit(thread), 1u) << "no data";
}

// ---------------------------------------------------------------- PulseAudio

using PulsePlay = soundtest::PulseTest;

TEST_F(PulsePlay, AToneFromThePlayThreadComesBackThroughCapture)
{
    const std::string sink = soundtest::PulseDaemon::kSink;
    struct Case {
        int ch, rate, bits;
        // The tolerance is for the peak and is absolute; the frequency is allowed 0.2 % of hz,
        // which is 2 Hz at 1000.
        double hz, amplitude, tolerance;
    } cases[] = {{2, 44100, 16, 1000, 0.5, 0.01}, {1, 48000, 64, 440, 0.25, 0.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ch << "ch " << c.rate << " Hz " << c.bits << " bit");
        WAVEFORMATEX f = DSP::MakeWaveFormat(c.ch, c.rate, c.bits);
        // 20 s of tone: far longer than the test listens.
        auto tone = soundtest::SineBytes(f, c.hz, c.amplitude, static_cast<std::size_t>(c.rate) * 20);
        soundtest::CaptureRun capture;
        // Capture starts before playback, so the beginning of the tone falls into the recording.
        ASSERT_TRUE(capture.Start(SoundDeviceGuid(true, sink + ".monitor"), f, 50));

        Sound::CPlayThread play;
        ASSERT_TRUE(StartPlay(play, sink, tone, f, 0));

        // Half a second of steady tone on every channel, read in quarter
        // seconds; the guard counts captured sound.
        std::vector<std::uint8_t> got;
        std::vector<soundtest::ToneFigures> tones;
        // Judges all the sound captured so far anew at each call, as got is held by reference and
        // grows in the loop.
        const auto toneFound = [&] { return soundtest::SteadyToneOnEveryChannel(f, got, c.hz, c.hz * 0.002, tones); };
        // Frames first, then bytes, so the step stays a whole number of frames: 11025 frames of 4
        // bytes at 44100 Hz.
        const std::size_t step = static_cast<std::size_t>(c.rate) / 4 * f.nBlockAlign;
        const std::size_t guard = static_cast<std::size_t>(c.rate) * 10 * f.nBlockAlign;
        DWORD code = 99;
        bool took = true;
        // A failed take ends the loop before the tone is judged again. Without the guard a tone
        // that never becomes steady would keep it running.
        while (took && !toneFound() && got.size() < guard)
            took = capture.TakeUntil(got.size() + step, got, &code);
        // Both threads are stopped before the assertions below, which leave the test when they
        // fail.
        EXPECT_TRUE(play.Stop());
        EXPECT_TRUE(capture.thread.Stop());
        ASSERT_TRUE(took) << "capture ended with " << code << " after " << got.size() << " bytes";
        for (const auto& t : tones) {
            // Zero samples means that no window could be judged at all. Otherwise the figures show
            // how far a tone was off even when none was steady.
            ASSERT_NE(t.samples, 0u) << "no tone in " << got.size() << " bytes";
            EXPECT_NEAR(t.frequency, c.hz, c.hz * 0.002);
            EXPECT_NEAR(t.peak, c.amplitude, c.tolerance);
        }
    }
}

TEST_F(PulsePlay, TheEndOfTheDataIsPlayedInFull)
{
    // Data of exactly two segments ends at a notification; the stop that
    // follows must not drop what the server still holds. The tone swells
    // from 0.1 to 0.9, so its last cycles tell whether its end was heard.
    const std::string sink = soundtest::PulseDaemon::kSink;
    WAVEFORMATEX f = DSP::MakeWaveFormat(1, 48000, 16);
    // A segment is 9000 frames at 48000 Hz, so the tone has 18000 frames and lasts 0.375 s.
    const std::size_t frames = Sound::CPlayThread::NotifySize(f) * 2 / f.nBlockAlign;
    std::vector<std::uint8_t> tone(frames * f.nBlockAlign);
    for (std::size_t i = 0; i < frames; ++i) {
        double level = 0.1 + 0.8 * static_cast<double>(i) / frames;
        // One 2-byte sample per frame, hence the offset of 2 * i.
        soundtest::EncodeOne(f, level * std::sin(2 * M_PI * 1000.0 * i / 48000), tone.data() + 2 * i);
    }
    soundtest::CaptureRun capture;
    ASSERT_TRUE(capture.Start(SoundDeviceGuid(true, sink + ".monitor"), f, 20));
    // Wait for the monitor to deliver (an idle null sink may take seconds).
    std::vector<std::uint8_t> got;
    // A single byte is enough to know that the monitor runs. Playing before that could lose part
    // of the short tone.
    ASSERT_TRUE(capture.TakeUntil(1, got));
    Sound::CPlayThread play;
    ASSERT_TRUE(StartPlay(play, sink, tone, f, 0));
    EXPECT_EQ(soundtest::WaitForExit(play), 0u);
    // Half a second more of capture covers whatever the server still plays.
    capture.TakeUntil(got.size() + 48000 * 2 / 2, got);
    EXPECT_TRUE(capture.thread.Stop());
    auto x = soundtest::Channel(f, got, 0);
    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // The limit lies well below the tone's lowest level of 0.1, so first and last enclose the
        // tone and leave out the silence around it.
        if (std::fabs(x[i]) > 0.01) {
            if (!first) {
                first = i;
            }
            last = i;
        }
    }
    // 96 samples are two cycles of 1000 Hz at 48000 Hz. The check also keeps last - 96 from
    // wrapping below zero.
    ASSERT_GT(last, first + 96);
    double endPeak = 0;
    for (std::size_t i = last - 96; i <= last; ++i) {
        endPeak = std::max(endPeak, std::fabs(x[i]));
    }
    // Over the last 96 frames the level climbs from about 0.896 to 0.9. A tail cut off by more
    // than some 200 frames would bring the peak below 0.89.
    EXPECT_NEAR(endPeak, 0.9, 0.01) << "the loudest, last cycles were heard";
    // The server may swallow a few ms at the start while it mixes a new
    // stream in; the span still holds all but those.
    EXPECT_GT(last - first, frames - 960);
}

TEST_F(PulsePlay, AVanishingDeviceEndsThePlayThreadWithExitCodeOne)
{
    platform::SetSoundLog({});
    ASSERT_TRUE(daemon_.Pactl({"load-module", "module-null-sink", "sink_name=korvex_doomed"}));
    WAVEFORMATEX f = DSP::MakeWaveFormat(2, 48000, 16);
    // 20 s of 4-byte frames, so the data cannot run out before the sink is removed.
    std::vector<std::uint8_t> data(48000 * 4 * 20, 0x10);
    Sound::CPlayThread play;
    ASSERT_TRUE(StartPlay(play, "korvex_doomed", data, f, 0));
    // Waits for an answer from the playing thread, so that the sink vanishes during playback and
    // not before the device is opened.
    ASSERT_TRUE(play.SendCommand(1));
    ASSERT_TRUE(daemon_.Pactl({"unload-module", "module-null-sink"}));
    EXPECT_EQ(soundtest::WaitForExit(play), 1u);
}

} // namespace
