// The device layer: the shared looping buffer, the virtual device (no server
// needed) and the PulseAudio back end against a private daemon.
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundRing.h"

#include "PulseDaemon.h"
#include "SignalCheck.h"
#include "SoundFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace platform;
using platform::sound_detail::SoundRing;
using soundtest::EnvVar;
using soundtest::Flag;
using soundtest::Format;
using soundtest::LogCapture;

namespace {

// Reads a capture buffer after each notification, whole bytes as available,
// from `offset` on until `want` bytes are collected, and leaves `offset` where
// reading stopped; false on a failure or a time-out.
bool ReadCaptureFrom(ISoundCaptureBuffer& b, Flag& flag, DWORD& offset, std::size_t want,
                     std::vector<std::uint8_t>& out, HRESULT* failure = nullptr)
{
    // The size is the modulus for every offset below. `out` is neither cleared nor cut to length:
    // bytes already in it count towards `want`, and since whole blocks are appended, it may end up
    // longer than `want`.
    DWORD size = 0;
    b.GetBufferBytes(&size);
    while (out.size() < want) {
        if (!flag.WaitAndReset()) {
            return false;
        }
        DWORD cap = 0, read = 0;
        // A failed device also fires its notifications, so the wait above can end without new
        // sound. This call is where the loss shows, and its code goes to `failure`; a time-out or
        // a refused lock leaves `failure` untouched, so a caller can tell them apart.
        HRESULT hr = b.GetCurrentPosition(&cap, &read);
        if (FAILED(hr)) {
            if (failure) {
                *failure = hr;
            }
            return false;
        }
        // Bytes from offset up to the read position, across the wrap: size 100, offset 90, read 10
        // gives (10 + 100 - 90) % 100 = 20. Adding size first keeps the unsigned difference from
        // going below zero; 10 - 90 would wrap to 4294967216 and leave 16. Equal positions count
        // as empty, so a reader must stay less than one lap behind.
        DWORD avail = (read + size - offset) % size;
        // A wake-up can come when an earlier pass has already taken its bytes. Wait again then
        // instead of locking zero bytes, a span the ring refuses with E_INVALIDARG.
        if (avail == 0) {
            continue;
        }
        void *p1, *p2;
        DWORD n1, n2;
        if (FAILED(b.Lock(offset, avail, &p1, &n1, &p2, &n2, 0))) {
            return false;
        }
        // The first part runs to the buffer's end at most and the second starts at byte 0, so
        // appending them in this order keeps the stream in the order it was captured.
        out.insert(out.end(), static_cast<std::uint8_t*>(p1), static_cast<std::uint8_t*>(p1) + n1);
        if (p2) {
            out.insert(out.end(), static_cast<std::uint8_t*>(p2), static_cast<std::uint8_t*>(p2) + n2);
        }
        b.Unlock(p1, n1, p2, n2);
        offset = (offset + avail) % size;
    }
    return true;
}

// Reads from byte 0 of the buffer, so it suits the first read after a start. The final offset is
// dropped; to go on where a read stopped, keep the offset and call ReadCaptureFrom.
bool ReadCapture(ISoundCaptureBuffer& b, Flag& flag, std::size_t want, std::vector<std::uint8_t>& out,
                 HRESULT* failure = nullptr)
{
    DWORD offset = 0;
    return ReadCaptureFrom(b, flag, offset, want, out, failure);
}

std::vector<SoundPositionNotify> Periods(DWORD size, DWORD count, Flag& flag)
{
    std::vector<SoundPositionNotify> p;
    for (DWORD i = 0; i < count; ++i) {
        // Each position is the last byte of its period: size 8 with count 2 gives 3 and 7. The
        // division truncates, so the last position is the buffer's last byte only when count
        // divides size. The callback holds a reference to flag, not a copy.
        p.push_back({size / count * (i + 1) - 1, [&flag] { flag.Set(); }});
    }
    return p;
}

// A capture buffer of `count` periods, each end notifying flag (which must
// outlive the buffer), started looping.
testing::AssertionResult StartCapture(ISoundCaptureDevice& dev, const WAVEFORMATEX& f, DWORD period, DWORD count,
                                      Flag& flag, std::unique_ptr<ISoundCaptureBuffer>& buf)
{
    HRESULT hr = dev.CreateCaptureBuffer({period * count, &f}, buf);
    if (hr != S_OK) {
        return testing::AssertionFailure() << "CreateCaptureBuffer " << std::hex << hr << ": " << GetLastSoundError();
    }
    // Positions go in before Start because a running ring refuses to change them, as
    // ProduceWrapsAndFiresEveryPositionPassed shows.
    auto pos = Periods(period * count, count, flag);
    if ((hr = buf->SetNotificationPositions(count, pos.data())) != S_OK) {
        return testing::AssertionFailure() << "SetNotificationPositions " << std::hex << hr;
    }
    if ((hr = buf->Start(SOUND_CAPTURE_LOOPING)) != S_OK) {
        return testing::AssertionFailure() << "Start " << std::hex << hr << ": " << GetLastSoundError();
    }
    return testing::AssertionSuccess();
}

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, not an error, so callers check the size
    // before looking inside.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What one enumeration callback reported. The strings are held as copies, so an entry stays usable
// after the callback has returned.
struct DeviceEntry {
    bool isDefault;
    GUID guid;
    std::wstring description, module;
};

BOOL Collect(const GUID* g, const wchar_t* d, const wchar_t* m, void* ctx)
{
    // ctx must be a std::vector<DeviceEntry>*. The default device is reported with a null GUID
    // pointer; it is kept as isDefault with GUID_NULL, so the pointer is never read when null.
    // TRUE asks for the next device.
    static_cast<std::vector<DeviceEntry>*>(ctx)->push_back({g == nullptr, g ? *g : GUID_NULL, d, m});
    return TRUE;
}

// ---------------------------------------------------------------- the ring

TEST(SoundRing, LockSplitsAtTheEndAndRejectsBadSpans)
{
    // At 8-bit mono one frame is one byte, so every offset and length in the table is on a frame
    // boundary and only the span itself decides the result.
    SoundRing ring(100, Format(1, 8000, 8));
    struct Case {
        DWORD offset, bytes, flags;
        HRESULT hr;
        DWORD first, second;
    } cases[] = {
        {0, 100, 0, S_OK, 100, 0},       {90, 20, 0, S_OK, 10, 10}, // wraps: tail first, then the start
        {99, 1, 0, S_OK, 1, 0},          {50, 0, SOUND_LOCK_ENTIREBUFFER, S_OK, 50, 50},
        {100, 1, 0, E_INVALIDARG, 0, 0}, {0, 101, 0, E_INVALIDARG, 0, 0},
        {0, 0, 0, E_INVALIDARG, 0, 0},
    };
    // With SOUND_LOCK_ENTIREBUFFER the byte count is ignored: offset 50 with 0 bytes still yields
    // 50 + 50. Without the flag zero bytes are refused, as are offset 100, one past the last byte,
    // and 101 bytes, more than the ring holds.
    for (const auto& c : cases) {
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " bytes " << c.bytes);
        EXPECT_EQ(ring.Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, c.flags, false), c.hr);
        EXPECT_EQ(n1, c.first);
        EXPECT_EQ(n2, c.second);
        if (c.hr == S_OK) {
            EXPECT_EQ(ring.Unlock(p1, n1, p2, n2), S_OK);
            if (n2) {
                // p1 + n1 is the end of the 100-byte storage, so it equals p2 + 100 exactly when
                // p2 is the storage's first byte.
                EXPECT_EQ(static_cast<std::uint8_t*>(p1) + n1, static_cast<std::uint8_t*>(p2) + 100)
                    << "second part starts the buffer";
            }
        }
    }
    // A pointer from elsewhere is refused.
    std::uint8_t other[4];
    EXPECT_EQ(ring.Unlock(other, 4, nullptr, 0), E_INVALIDARG);
}

TEST(SoundRing, ProduceWrapsAndFiresEveryPositionPassed)
{
    SoundRing ring(8, Format(1, 8000, 8));
    int fired[4] = {};
    std::vector<SoundPositionNotify> pos;
    for (int i = 0; i < 4; ++i) {
        // Positions 1, 3, 5 and 7, each with its own counter, so the checks below show which ones
        // fired and how often, not just a total.
        pos.push_back({static_cast<DWORD>(2 * i + 1), [&fired, i] { ++fired[i]; }});
    }
    ASSERT_EQ(ring.SetNotifications(4, pos.data()), S_OK);
    const std::uint8_t a[] = {1, 2, 3};
    ring.Produce(a, 3); // not running: dropped
    EXPECT_EQ(ring.Cursor(), 0u);
    ring.SetRunning(true, true);
    EXPECT_EQ(ring.SetNotifications(4, pos.data()), SOUND_E_GENERIC) << "positions are fixed while running";
    ring.Produce(a, 3); // bytes 0..2: passes position 1 only
    EXPECT_EQ((std::vector<int>{fired, fired + 4}), (std::vector<int>{1, 0, 0, 0}));
    const std::uint8_t b[] = {4, 5, 6, 7, 8, 9, 10};
    ring.Produce(b, 7); // bytes 3..7 then 0..1: positions 3, 5, 7 and 1 again
    EXPECT_EQ((std::vector<int>{fired, fired + 4}), (std::vector<int>{2, 1, 1, 1}));
    EXPECT_EQ(ring.Cursor(), 2u);
    void *p1, *p2;
    DWORD n1, n2;
    ASSERT_EQ(ring.Lock(0, 8, &p1, &n1, &p2, &n2, 0, false), S_OK);
    auto d = static_cast<std::uint8_t*>(p1);
    // The seven bytes of b went to 3..7 and then 0..1, so 9 and 10 replaced 1 and 2, while byte 2
    // still holds the 3 from the first call.
    EXPECT_EQ((std::vector<std::uint8_t>(d, d + 8)), (std::vector<std::uint8_t>{9, 10, 3, 4, 5, 6, 7, 8}));
    // More than a lap keeps the newest lap and passes every position.
    std::vector<std::uint8_t> lap(20);
    for (int i = 0; i < 20; ++i) {
        lap[i] = static_cast<std::uint8_t>(100 + i);
    }
    // From cursor 2, 20 bytes end at (2 + 20) % 8 = 6. Only the last eight values, 112 to 119,
    // remain: the newest sits just before the cursor at 5 and the oldest at 6. Each position fires
    // once for the call, although the data spans two and a half laps. d still points into the
    // ring's storage and sees the new bytes.
    ring.Produce(lap.data(), lap.size());
    EXPECT_EQ((std::vector<int>{fired, fired + 4}), (std::vector<int>{3, 2, 2, 2}));
    EXPECT_EQ(ring.Cursor(), 6u);
    EXPECT_EQ(d[5], 119);
    EXPECT_EQ(d[6], 112);
}

TEST(SoundRing, OneShotPlaybackStopsAtTheEndWithSilence)
{
    for (int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        WAVEFORMATEX f = Format(1, 8000, bits);
        // The ring holds four frames and six are asked for below, so the last two must be filled
        // by the ring itself.
        SoundRing ring(4 * f.nBlockAlign, f);
        void *p1, *p2;
        DWORD n1, n2;
        ASSERT_EQ(ring.Lock(0, 0, &p1, &n1, &p2, &n2, SOUND_LOCK_ENTIREBUFFER, false), S_OK);
        std::memset(p1, 0x11, n1);
        // The second argument is the looping flag; false makes this a single lap.
        ring.SetRunning(true, false);
        // The 0x55 filling matches neither the sound nor either silence, so a byte that Consume
        // left unwritten would show.
        std::vector<std::uint8_t> out(6 * f.nBlockAlign, 0x55);
        ring.Consume(out.data(), out.size());
        // Silence depends on the sample kind: 8-bit PCM is unsigned with its midpoint at 0x80,
        // while 16-bit PCM is signed and rests at 0.
        std::vector<std::uint8_t> want(6 * f.nBlockAlign, bits == 8 ? 0x80 : 0x00);
        std::fill(want.begin(), want.begin() + 4 * f.nBlockAlign, 0x11);
        EXPECT_EQ(out, want);
        EXPECT_FALSE(ring.Running());
    }
}

TEST(SoundRing, FailureWakesEveryWaiterOnce)
{
    SoundRing ring(8, Format(1, 8000, 8));
    Flag flag;
    auto pos = Periods(8, 2, flag);
    ring.SetNotifications(2, pos.data());
    ring.SetRunning(true, true);
    ring.Fail("gone");
    ring.Fail("gone again");
    EXPECT_TRUE(ring.Failed());
    EXPECT_FALSE(ring.Running());
    // Two positions, each fired once by the first Fail, give 2. The second Fail must add nothing,
    // or the count would be 4. Firing the positions is what gets a reader out of its wait when no
    // more sound will come.
    EXPECT_EQ(flag.Count(), 2);
}

TEST(SoundRing, SixtyFourBitFloatTravelsAsThirtyTwoBitFloat)
{
    WAVEFORMATEX f = Format(2, 48000, 64);
    EXPECT_TRUE(sound_detail::NeedsConversion(f));
    // Two channels of 4-byte floats make 8 bytes on the server side against 16 for the client's
    // doubles, hence the buffers of 16 and 32 bytes for two frames.
    EXPECT_EQ(sound_detail::ServerBytesPerFrame(f), 8);
    // 0.25 and -1.0 are exact as floats, but 0.1 and 1e-3 are not. The last two come back changed,
    // so the check compares with the value rounded to float, not with the input.
    const double in[4] = {0.25, -1.0, 0.1, 1e-3};
    std::uint8_t server[16], back[32];
    sound_detail::ClientToServer(f, reinterpret_cast<const std::uint8_t*>(in), 2, server);
    sound_detail::ServerToClient(f, server, 2, back);
    for (int i = 0; i < 4; ++i) {
        double v;
        std::memcpy(&v, back + 8 * i, 8);
        EXPECT_EQ(v, static_cast<double>(static_cast<float>(in[i])));
    }
    for (int bits : {8, 16, 32}) {
        EXPECT_FALSE(sound_detail::NeedsConversion(Format(2, 48000, bits)));
    }
}

TEST(SoundRing, DeviceFormatsAreTheFourSampleKindsInOneOrTwoChannels)
{
    for (int bits : {8, 16, 32, 64}) {
        for (int ch : {1, 2}) {
            for (int rate : {8000, 11025, 44100, 192000}) {
                WAVEFORMATEX f = Format(ch, rate, bits);
                EXPECT_TRUE(sound_detail::IsDeviceFormat(&f)) << bits << " " << ch << " " << rate;
            }
        }
    }
    // Three channels, 24-bit samples and a rate of zero. The 24-bit entry then gets the PCM tag,
    // so it is the depth that rules it out and not a tag that fails to match integer samples.
    WAVEFORMATEX bad[] = {Format(3, 44100, 16), Format(2, 44100, 24), Format(2, 0, 16)};
    bad[1].wFormatTag = WAVE_FORMAT_PCM;
    // 32-bit samples are accepted as float only; the same depth tagged as integer PCM is refused.
    WAVEFORMATEX intFloat = Format(2, 44100, 32);
    intFloat.wFormatTag = WAVE_FORMAT_PCM;
    WAVEFORMATEX align = Format(2, 44100, 16);
    // A 16-bit stereo frame takes 2 * 2 = 4 bytes, so a block size of 2 contradicts the other
    // fields.
    align.nBlockAlign = 2;
    for (auto& f : bad) {
        EXPECT_FALSE(sound_detail::IsDeviceFormat(&f));
    }
    EXPECT_FALSE(sound_detail::IsDeviceFormat(&intFloat));
    EXPECT_FALSE(sound_detail::IsDeviceFormat(&align));
    EXPECT_FALSE(sound_detail::IsDeviceFormat(nullptr));
}

TEST(SoundDeviceGuid, IsStableDistinctAndNeverZero)
{
    // The GUID depends on the name and the direction alone, so it can be worked out without asking
    // a server; the tests below find devices this way. Even an empty name must not give GUID_NULL,
    // which stands for the default device.
    GUID a = SoundDeviceGuid(true, "alsa_input.pci.analog-stereo");
    EXPECT_EQ(a, SoundDeviceGuid(true, "alsa_input.pci.analog-stereo"));
    EXPECT_NE(a, SoundDeviceGuid(false, "alsa_input.pci.analog-stereo"));
    EXPECT_NE(a, SoundDeviceGuid(true, "alsa_input.pci.analog-stereo.monitor"));
    EXPECT_NE(SoundDeviceGuid(true, ""), GUID_NULL);
}

// ---------------------------------------------------------------- virtual device

const GUID kVirtualCapture = SoundDeviceGuid(true, "korvex-virtual");
const GUID kVirtualPlayback = SoundDeviceGuid(false, "korvex-virtual");

TEST(VirtualSound, ListedOnlyWhenAskedForAfterTheDefault)
{
    // No server can answer at this address, so whatever is listed below comes from the virtual
    // device alone, also on a machine with a sound server running.
    EnvVar server("PULSE_SERVER", "unix:/nonexistent/korvex-no-server");
    LogCapture log;
    {
        EnvVar off("KORVEX_VIRTUAL_SOUND", nullptr);
        std::vector<DeviceEntry> list;
        EXPECT_TRUE(FAILED(SoundCaptureEnumerate(&Collect, &list))) << "no server, no virtual device";
        EXPECT_TRUE(list.empty());
        EXPECT_NE(log.All().find("sound server"), std::string::npos) << log.All();
    }
    EnvVar on("KORVEX_VIRTUAL_SOUND", "sine:1000");
    for (bool capture : {true, false}) {
        std::vector<DeviceEntry> list;
        ASSERT_EQ(capture ? SoundCaptureEnumerate(&Collect, &list) : SoundPlaybackEnumerate(&Collect, &list), S_OK);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_TRUE(list[0].isDefault);
        EXPECT_EQ(list[1].guid, capture ? kVirtualCapture : kVirtualPlayback);
        EXPECT_EQ(list[1].module, L"korvex-virtual");
    }
}

TEST(VirtualSound, CaptureYieldsTheExactSineFromTheStartInEveryFormat)
{
    EnvVar on("KORVEX_VIRTUAL_SOUND", "sine:1000:0.5");
    struct Case {
        int ch, rate, bits;
    } cases[] = {{1, 8000, 8}, {2, 48000, 16}, {1, 44100, 32}, {2, 96000, 64}, {2, 192000, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ch << "ch " << c.rate << " Hz " << c.bits << " bit");
        WAVEFORMATEX f = Format(c.ch, c.rate, c.bits);
        std::unique_ptr<ISoundCaptureDevice> dev;
        ASSERT_EQ(SoundCaptureCreate(&kVirtualCapture, dev), S_OK);
        // 32 periods of 10 ms: the reads wrap the buffer twice, and a reader
        // late by up to 0.3 s on a loaded machine still loses nothing.
        DWORD period = c.rate / 100 * f.nBlockAlign;
        // Declared before buf so that it is destroyed after it: the buffer's notifications refer
        // to this flag.
        Flag flag;
        std::unique_ptr<ISoundCaptureBuffer> buf;
        ASSERT_TRUE(StartCapture(*dev, f, period, 32, flag, buf));
        DWORD status = 0;
        EXPECT_EQ(buf->GetStatus(&status), S_OK);
        EXPECT_EQ(status, SOUND_STATUS_PLAYING | SOUND_STATUS_LOOPING);
        std::vector<std::uint8_t> got;
        ASSERT_TRUE(ReadCapture(*buf, flag, period * 72, got));
        ASSERT_EQ(buf->Stop(), S_OK);
        EXPECT_EQ(buf->GetStatus(&status), S_OK);
        EXPECT_EQ(status, 0u);
        // Frame n of the run is 0.5 sin(2 pi 1000 n / rate) on every channel,
        // so any lost, repeated or reordered bytes show.
        std::vector<std::uint8_t> want = soundtest::SineBytes(f, 1000, 0.5, got.size() / f.nBlockAlign);
        // Integer samples must match byte for byte on all channels. Float samples may differ in
        // the last bits of the computed sine, so they are compared by value within a tolerance
        // that fits their precision, on channel 0.
        if (c.bits == 8 || c.bits == 16) {
            EXPECT_EQ(got, want);
        } else {
            auto g = soundtest::Channel(f, got, 0), w = soundtest::Channel(f, want, 0);
            ASSERT_EQ(g.size(), w.size());
            for (std::size_t i = 0; i < g.size(); ++i) {
                ASSERT_NEAR(g[i], w[i], c.bits == 32 ? 1e-6 : 1e-12) << "frame " << i;
            }
        }
    }
}

TEST(VirtualSound, CapturePlaysAWavFileAtTheDeviceRate)
{
    // A 500 Hz tone at 8000 Hz, 16-bit mono, 0.1 s; captured at 16000 Hz stereo.
    WAVEFORMATEX src = Format(1, 8000, 16);
    // 800 frames at 8000 Hz hold 50 whole cycles of 500 Hz, so the end of the file joins its start
    // without a jump and the looped tone keeps its frequency.
    auto samples = soundtest::SineBytes(src, 500, 0.25, 800);
    korvex_test::TempFolder folder;
    const std::string path = folder.File("source.wav");
    {
        // The stream lives in its own block so that the file is flushed and closed before the
        // device opens it.
        std::ofstream out(path, std::ios::binary);
        auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        out.write("RIFF", 4);
        // The RIFF size leaves out the first 8 bytes: 36 for "WAVE", the format chunk and the data
        // header, 12 for the LIST chunk, then the samples. Here that is 36 + 12 + 1600 = 1648 in a
        // file of 1656 bytes.
        put32(36 + 12 + static_cast<std::uint32_t>(samples.size()));
        out.write("WAVEfmt ", 8);
        put32(16);
        // The first 16 bytes of WAVEFORMATEX are laid out as the PCM format chunk; cbSize, which
        // follows them, is left out to match the length just written.
        out.write(reinterpret_cast<const char*>(&src), 16);
        out.write("LIST", 4); // a chunk to skip
        put32(4);
        out.write("abcd", 4);
        out.write("data", 4);
        put32(static_cast<std::uint32_t>(samples.size()));
        out.write(reinterpret_cast<const char*>(samples.data()), samples.size());
    }
    EnvVar on("KORVEX_VIRTUAL_SOUND", ("wav:" + path).c_str());
    WAVEFORMATEX f = Format(2, 16000, 32);
    std::unique_ptr<ISoundCaptureDevice> dev;
    ASSERT_EQ(SoundCaptureCreate(&kVirtualCapture, dev), S_OK);
    Flag flag;
    std::unique_ptr<ISoundCaptureBuffer> buf;
    ASSERT_TRUE(StartCapture(*dev, f, 160 * f.nBlockAlign, 16, flag, buf));
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(ReadCapture(*buf, flag, 4000 * f.nBlockAlign, got)); // 0.25 s: the file loops
    buf->Stop();
    // The mono source must reach both channels. Had its samples been passed on without rate
    // conversion, the tone would come out at 1000 Hz instead of 500.
    for (int ch : {0, 1}) {
        soundtest::ToneFigures t;
        ASSERT_TRUE(soundtest::JudgeTone(soundtest::Channel(f, got, ch), 16000, 3000, t, 0.0));
        EXPECT_NEAR(t.frequency, 500, 1.0);
        EXPECT_NEAR(t.peak, 0.25, 0.01);
    }
}

TEST(VirtualSound, BadSourceSettingsFailWithAReason)
{
    LogCapture log;
    WAVEFORMATEX f = Format(1, 8000, 16);
    for (const char* spec : {"sine:abc", "sine:1000:x", "wav:/nonexistent/file.wav"}) {
        SCOPED_TRACE(spec);
        EnvVar on("KORVEX_VIRTUAL_SOUND", spec);
        std::unique_ptr<ISoundCaptureDevice> dev;
        // Opening the device succeeds even with a bad setting; the source is judged when a buffer
        // is created, so that is where the failure and its reason are expected.
        ASSERT_EQ(SoundCaptureCreate(&kVirtualCapture, dev), S_OK);
        std::unique_ptr<ISoundCaptureBuffer> buf;
        EXPECT_TRUE(FAILED(dev->CreateCaptureBuffer({1600, &f}, buf)));
        EXPECT_FALSE(buf);
        EXPECT_FALSE(GetLastSoundError().empty());
    }
    EXPECT_NE(log.All().find("/nonexistent/file.wav"), std::string::npos);
}

TEST(VirtualSound, BuffersRefuseFormatsAndSizesTheyCannotHold)
{
    EnvVar on("KORVEX_VIRTUAL_SOUND", "1");
    std::unique_ptr<ISoundCaptureDevice> dev;
    ASSERT_EQ(SoundCaptureCreate(&kVirtualCapture, dev), S_OK);
    std::unique_ptr<ISoundCaptureBuffer> buf;
    WAVEFORMATEX f24 = Format(2, 44100, 24);
    f24.wFormatTag = WAVE_FORMAT_PCM;
    WAVEFORMATEX f16 = Format(2, 44100, 16);
    EXPECT_EQ(dev->CreateCaptureBuffer({4000, &f24}, buf), SOUND_E_BADFORMAT);
    EXPECT_EQ(dev->CreateCaptureBuffer({4000, nullptr}, buf), SOUND_E_BADFORMAT);
    // A frame of f16 is 4 bytes, so 0 is empty and 4002 would end in the middle of a frame. The
    // format is fine in both cases, hence E_INVALIDARG and not SOUND_E_BADFORMAT.
    EXPECT_EQ(dev->CreateCaptureBuffer({0, &f16}, buf), E_INVALIDARG);
    EXPECT_EQ(dev->CreateCaptureBuffer({4002, &f16}, buf), E_INVALIDARG) << "not whole frames";
    EXPECT_FALSE(buf);
}

TEST(VirtualSound, PlaybackConsumesTheBufferAndWritesWhatItPlayed)
{
    korvex_test::TempFolder folder;
    const std::string path = folder.File("played.wav");
    EnvVar on("KORVEX_VIRTUAL_SOUND", "1");
    EnvVar out("KORVEX_VIRTUAL_SOUND_OUT", path.c_str());
    WAVEFORMATEX f = Format(2, 8000, 16);
    const DWORD size = 800 * f.nBlockAlign; // 0.1 s
    std::vector<std::uint8_t> pattern(size);
    for (DWORD i = 0; i < size; ++i) {
        // The values run 1, 8, 15 and so on, modulo 256. As 7 is odd they repeat only after 256
        // bytes, so a small shift, a swap or a lost frame in the file would show.
        pattern[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    {
        // The buffer and the device end with this block, before the file they write is read back.
        std::unique_ptr<ISoundDevice> dev;
        ASSERT_EQ(SoundPlaybackCreate(&kVirtualPlayback, dev), S_OK);
        EXPECT_EQ(dev->SetCooperativeLevel(nullptr, SOUND_COOP_NORMAL), S_OK);
        std::unique_ptr<ISoundBuffer> buf;
        ASSERT_EQ(dev->CreateSoundBuffer({0, size, &f, GUID_NULL}, buf), S_OK);
        void *p1, *p2;
        DWORD n1, n2;
        ASSERT_EQ(buf->Lock(0, size, &p1, &n1, &p2, &n2, 0), S_OK);
        // A lock of the whole buffer from offset 0 comes back as one part, so a single copy fills
        // it.
        std::memcpy(p1, pattern.data(), size);
        buf->Unlock(p1, n1, p2, n2);
        Flag flag;
        auto pos = Periods(size, 4, flag);
        buf->SetNotificationPositions(4, pos.data());
        ASSERT_EQ(buf->Play(0, 0, 0), S_OK); // one shot
        ASSERT_TRUE(flag.WaitForCount(4));
        DWORD status = SOUND_STATUS_PLAYING;
        // The fourth notification marks the last byte, 3199, but the playing state may clear a
        // little later, so it is polled for about 10 s at most. Status starts as playing so that
        // the loop asks at least once.
        for (int i = 0; i < 2000 && (status & SOUND_STATUS_PLAYING); ++i) {
            buf->GetStatus(&status);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(status & SOUND_STATUS_PLAYING);
        // Both start at 1 so that a play position of 0 proves the call wrote it.
        DWORD play = 1, write = 1;
        buf->GetCurrentPosition(&play, &write);
        EXPECT_EQ(play, 0u) << "back at the start after one lap";
        EXPECT_EQ(buf->Restore(), S_OK);
    }
    auto file = ReadFile(path);
    // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk and 8 for the data
    // header. The format fields thus start at 20 and the data size at 40. The file may be longer
    // than the pattern because the device goes on writing after the buffer has ended.
    ASSERT_GE(file.size(), 44u + size);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    WAVEFORMATEX back{};
    std::memcpy(&back, file.data() + 20, 16);
    EXPECT_EQ(back.nSamplesPerSec, 8000u);
    EXPECT_EQ(back.nChannels, 2);
    std::uint32_t dataSize;
    std::memcpy(&dataSize, file.data() + 40, 4);
    // RIFF pads a chunk of odd length with one byte that its size does not count.
    EXPECT_EQ(file.size(), 44u + dataSize + (dataSize & 1));
    EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), file.begin() + 44));
    EXPECT_TRUE(std::all_of(file.begin() + 44 + size, file.end(), [](std::uint8_t b) { return b == 0; }))
        << "after a one-shot buffer only silence";
}

// A starved server fills a gap of the tone with silence, and its resampler
// rings at the gap's edges above the tone; half a millisecond moves the
// frequency by crossings by 0.1 % only. The tone's figures come from a window
// without the gap.
TEST(ToneJudge, AWindowHoldingAGapIsNotTheTonesFigures)
{
    const double rate = 44100, hz = 441, amplitude = 0.3;
    std::vector<double> x;
    for (std::size_t i = 0; i < 3 * 44100; ++i)
        x.push_back(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
    const std::size_t gap = 13230, gapLength = 22; // at 0.3 s, half a millisecond
    // At 100 samples a cycle, sample 13230 lies 0.3 into a cycle, where the tone is near its peak,
    // so the silence makes a real jump. Inserting rather than overwriting also delays the rest of
    // the tone by 22 samples.
    x.insert(x.begin() + gap, gapLength, 0.0);
    // The samples on both sides of the gap rise to 0.3 * 1.07 = 0.321, far outside the 0.001
    // allowed for the peak below, so figures taken across the gap cannot pass.
    x[gap - 1] = x[gap + gapLength] = amplitude * 1.07;
    soundtest::ToneFigures t;
    ASSERT_TRUE(soundtest::JudgeSteadyTone(x, rate, 22050, hz, hz * 0.002, t));
    // The limit here is 0.05 %, tighter than the 0.2 % given to the judge: a frequency moved 0.1 %
    // by the gap would get past the judge's limit but fails this one.
    EXPECT_NEAR(t.frequency, hz, hz * 0.0005);
    EXPECT_NEAR(t.peak, amplitude, 0.001);
}

// ---------------------------------------------------------------- PulseAudio

class PulseSound : public testing::Test {
protected:
    // One daemon serves the whole suite, as starting it can take seconds. Start's reason is kept
    // in why_, empty on success, and SetUp hands it to RequireDaemon before each test. Tests share
    // the daemon's state, so one that changes its sinks must restore them.
    static void SetUpTestSuite()
    {
        daemon_ = new soundtest::PulseDaemon;
        why_ = daemon_->Start();
    }
    static void TearDownTestSuite()
    {
        // The destructor stops the daemon, waits for it to end and removes PULSE_SERVER from the
        // environment.
        delete daemon_;
        daemon_ = nullptr;
    }
    void SetUp() override { soundtest::RequireDaemon(why_); }
    static soundtest::PulseDaemon* daemon_;
    static std::string why_;
};
soundtest::PulseDaemon* PulseSound::daemon_ = nullptr;
std::string PulseSound::why_;

// PulseAudio gives each sink a source named after it with ".monitor" added, which carries what the
// sink plays.
const std::string kMonitor = std::string(soundtest::PulseDaemon::kSink) + ".monitor";

TEST_F(PulseSound, ListsTheDefaultFirstAndTheSinksMonitorAsASource)
{
    std::vector<DeviceEntry> sources, sinks;
    ASSERT_EQ(SoundCaptureEnumerate(&Collect, &sources), S_OK);
    ASSERT_EQ(SoundPlaybackEnumerate(&Collect, &sinks), S_OK);
    ASSERT_GE(sources.size(), 2u);
    ASSERT_GE(sinks.size(), 2u);
    EXPECT_TRUE(sources[0].isDefault);
    EXPECT_TRUE(sinks[0].isDefault);
    auto find = [](const std::vector<DeviceEntry>& l, const std::string& name) {
        // Widens byte by byte, which is right for the ASCII names searched here. The result points
        // into the list, so the list must stay unchanged while it is used.
        std::wstring w(name.begin(), name.end());
        for (auto& e : l) {
            if (e.module == w) {
                return &e;
            }
        }
        // The cast gives both returns the same type, which the lambda's deduced return type
        // requires.
        return static_cast<const DeviceEntry*>(nullptr);
    };
    auto mon = find(sources, kMonitor);
    ASSERT_NE(mon, nullptr);
    EXPECT_EQ(mon->guid, SoundDeviceGuid(true, kMonitor));
    EXPECT_FALSE(mon->description.empty());
    auto sink = find(sinks, soundtest::PulseDaemon::kSink);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->guid, SoundDeviceGuid(false, soundtest::PulseDaemon::kSink));
}

TEST_F(PulseSound, AToneIntoTheNullSinkComesBackFromItsMonitor)
{
    struct Case {
        int ch, rate, bits;
        double hz, amplitude, tolerance;
    } cases[] = {
        {2, 48000, 16, 1000, 0.5, 0.01},
        {1, 44100, 32, 441, 0.3, 0.01},
        {2, 48000, 64, 750, 0.7, 0.01}, // converted to 32-bit float and back
        {1, 22050, 8, 525, 0.5, 0.03},
    };
    const GUID sinkGuid = SoundDeviceGuid(false, soundtest::PulseDaemon::kSink);
    const GUID monitorGuid = SoundDeviceGuid(true, kMonitor);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ch << "ch " << c.rate << " Hz " << c.bits << " bit");
        WAVEFORMATEX f = Format(c.ch, c.rate, c.bits);
        std::unique_ptr<ISoundDevice> out;
        ASSERT_EQ(SoundPlaybackCreate(&sinkGuid, out), S_OK) << GetLastSoundError();
        std::unique_ptr<ISoundBuffer> play;
        // One second of whole cycles, looping.
        auto tone = soundtest::SineBytes(f, c.hz, c.amplitude, c.rate);
        ASSERT_EQ(out->CreateSoundBuffer({0, static_cast<DWORD>(tone.size()), &f, GUID_NULL}, play), S_OK)
            << GetLastSoundError();
        void *p1, *p2;
        DWORD n1, n2;
        ASSERT_EQ(play->Lock(0, 0, &p1, &n1, &p2, &n2, SOUND_LOCK_ENTIREBUFFER), S_OK);
        std::memcpy(p1, tone.data(), n1);
        play->Unlock(p1, n1, p2, n2);

        std::unique_ptr<ISoundCaptureDevice> in;
        ASSERT_EQ(SoundCaptureCreate(&monitorGuid, in), S_OK) << GetLastSoundError();
        Flag flag;
        std::unique_ptr<ISoundCaptureBuffer> cap;
        // 40 periods of a twentieth of a second make about 2 s of buffer. The division comes
        // before the frame size, so periods stay whole frames: 22050 / 20 gives 1102 frames, not
        // 1102.5.
        ASSERT_TRUE(StartCapture(*in, f, c.rate / 20 * f.nBlockAlign, 40, flag, cap));
        DWORD status = 0;
        EXPECT_EQ(cap->GetStatus(&status), S_OK);
        EXPECT_EQ(status, SOUND_STATUS_PLAYING | SOUND_STATUS_LOOPING);
        // Playback starts after the capture, so the recording opens with whatever the sink gave
        // before the tone, and the judge has to find the tone in it.
        ASSERT_EQ(play->Play(0, 0, SOUND_PLAY_LOOPING), S_OK);
        // The tone shows after the server's latency, which grows on a loaded
        // machine: read until half a second of it can be judged on every
        // channel. The guard counts captured sound, far beyond any latency.
        std::vector<std::uint8_t> got;
        std::vector<soundtest::ToneFigures> tones;
        // Judges everything captured so far, not just the newest step, and leaves the figures in
        // tones for the checks after the loop.
        const auto toneFound = [&] { return soundtest::SteadyToneOnEveryChannel(f, got, c.hz, c.hz * 0.002, tones); };
        const std::size_t step = static_cast<std::size_t>(c.rate) / 4 * f.nBlockAlign;
        const std::size_t guard = static_cast<std::size_t>(c.rate) * 10 * f.nBlockAlign;
        // Kept across the calls so that each read goes on where the last one stopped. Starting
        // again at 0 each time would repeat or skip sound and break the tone. The target is
        // got.size() + step because got keeps its earlier bytes.
        DWORD offset = 0;
        while (!toneFound() && got.size() < guard)
            ASSERT_TRUE(ReadCaptureFrom(*cap, flag, offset, got.size() + step, got));
        EXPECT_EQ(cap->Stop(), S_OK);
        EXPECT_EQ(play->Stop(), S_OK);
        for (const auto& t : tones) {
            // The loop also ends when 10 s of sound went by without a steady tone; this tells that
            // case from a tone with wrong figures.
            ASSERT_NE(t.samples, 0u) << "no tone in " << got.size() << " bytes";
            EXPECT_NEAR(t.frequency, c.hz, c.hz * 0.002);
            EXPECT_NEAR(t.peak, c.amplitude, c.tolerance);
        }
    }
}

TEST_F(PulseSound, AGuidOfNoDeviceFailsWithTheReasonInTheLog)
{
    LogCapture log;
    // A GUID can be made from any name, so a well-formed one says nothing about a device being
    // there; that is found out on opening.
    GUID missing = SoundDeviceGuid(true, "no.such.device");
    std::unique_ptr<ISoundCaptureDevice> dev;
    EXPECT_EQ(SoundCaptureCreate(&missing, dev), SOUND_E_NODRIVER);
    EXPECT_FALSE(dev);
    EXPECT_NE(log.All().find("not present"), std::string::npos) << log.All();
    // The default device is the server's default.
    ASSERT_EQ(SoundCaptureCreate(nullptr, dev), S_OK);
}

TEST_F(PulseSound, ADeviceThatGoesAwayWakesTheReaderWithAFailure)
{
    LogCapture log;
    // A sink of its own for this test, so that its monitor can vanish while a capture is running
    // on it.
    ASSERT_TRUE(daemon_->Pactl({"load-module", "module-null-sink", "sink_name=korvex_doomed"}));
    const GUID g = SoundDeviceGuid(true, "korvex_doomed.monitor");
    WAVEFORMATEX f = Format(2, 48000, 16);
    std::unique_ptr<ISoundCaptureDevice> dev;
    ASSERT_EQ(SoundCaptureCreate(&g, dev), S_OK) << GetLastSoundError();
    Flag flag;
    std::unique_ptr<ISoundCaptureBuffer> cap;
    const DWORD period = 480 * f.nBlockAlign;
    ASSERT_TRUE(StartCapture(*dev, f, period, 20, flag, cap));
    std::vector<std::uint8_t> got;
    // Proves that sound was flowing, so the failure below comes from the loss and not from a
    // capture that never began.
    ASSERT_TRUE(ReadCapture(*cap, flag, period * 4, got));
    // Unloading by module name removes every null sink, the suite's own included, which is why
    // that one is loaded again at the end.
    ASSERT_TRUE(daemon_->Pactl({"unload-module", "module-null-sink"}));
    HRESULT failure = S_OK;
    // SIZE_MAX bytes can never be collected, so the call ends only by a failure or a time-out. A
    // time-out would leave failure at S_OK, which the next check rejects. What is read meanwhile
    // does not matter.
    EXPECT_FALSE(ReadCapture(*cap, flag, SIZE_MAX, got, &failure));
    EXPECT_EQ(failure, SOUND_E_NODRIVER);
    EXPECT_NE(log.All().find("sound device lost"), std::string::npos) << log.All();
    // The loss stays with the buffer: stopping it afterwards reports the same code instead of
    // success.
    EXPECT_EQ(cap->Stop(), SOUND_E_NODRIVER);
    // Put the test sink back for whoever comes next.
    ASSERT_TRUE(
        daemon_->Pactl({"load-module", "module-null-sink", std::string("sink_name=") + soundtest::PulseDaemon::kSink}));
}

} // namespace
