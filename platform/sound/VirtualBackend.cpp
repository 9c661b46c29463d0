// The virtual device: a capture source that yields a generated sine or a WAV
// file, and a playback sink that consumes in real time and can keep what it
// played in a WAV file. Both are paced by the steady clock on a thread of
// their own, so the code above sees the same timing as with a sound card.
#include "platform/core/Numbers.h"
#include "platform/sound/SoundBackends.h"
#include "platform/sound/SoundRing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdlib.h>
#include <thread>

namespace platform::sound_detail {

const char* const kVirtualName = "korvex-virtual";

namespace {

constexpr double kPi = 3.14159265358979323846;
// The tick only sets how often the pump wakes. How much audio it moves comes from the clock, so a
// late wake makes a larger chunk and loses no time. At 48000 Hz one tick is worth about 96 frames.
constexpr auto kTick = std::chrono::milliseconds(2);

// An unset variable and an empty one both come back as the empty string, so callers need just one
// test.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Builds the value from the highest byte down, so the bytes 34 12 (hex) give 0x1234 whatever the
// host's byte order or the pointer's alignment. n must not exceed 4, the size of the result.
std::uint32_t ReadLe(const std::uint8_t* p, int n)
{
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// A WAV file's samples as interleaved doubles; enough of RIFF for a test source.
bool LoadWav(const std::string& path, std::vector<double>& samples, unsigned& channels, unsigned& rate,
             std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size test comes first because both compares read within the first 12 bytes.
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        error = path + " is not a RIFF WAVE file";
        return false;
    }
    unsigned tag = 0, bits = 0;
    channels = rate = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t pos = 12;
    // Walks the chunks, each an 8-byte header (name and length) followed by its body. Unknown
    // chunks are stepped over, and of two chunks with the same name the later one counts.
    while (pos + 8 <= file.size()) {
        std::size_t len = ReadLe(&file[pos + 4], 4);
        std::size_t body = pos + 8;
        // A chunk may claim more bytes than the file holds. Cutting it here lets a truncated
        // recording play as far as it goes and keeps the reads below inside the buffer.
        std::size_t avail = std::min(len, file.size() - body);
        if (std::memcmp(&file[pos], "fmt ", 4) == 0 && avail >= 16) {
            tag = ReadLe(&file[body], 2);
            channels = ReadLe(&file[body + 2], 2);
            rate = ReadLe(&file[body + 4], 4);
            bits = ReadLe(&file[body + 14], 2);
        } else if (std::memcmp(&file[pos], "data", 4) == 0) {
            data = &file[body];
            dataSize = avail;
        }
        // Chunk bodies are padded to an even length: a body of 5 bytes at offset 20 puts the next
        // header at 26.
        pos = body + len + (len & 1);
        // A huge length can wrap the sum where size_t is 32 bits wide. Going on from there would
        // read the same chunks again.
        if (pos < body) {
            break;
        }
    }
    // Checked after the walk because nothing above requires the format chunk to precede the data.
    bool known = (tag == WAVE_FORMAT_PCM && (bits == 8 || bits == 16)) ||
                 (tag == WAVE_FORMAT_IEEE_FLOAT && (bits == 32 || bits == 64));
    if (!data || !known || (channels != 1 && channels != 2) || rate == 0) {
        error = path + ": only 8/16-bit PCM and 32/64-bit float WAV files of 1 or 2 channels are played";
        return false;
    }
    std::size_t bytes = bits / 8;
    // Rounds down to whole frames: 1003 bytes of 16-bit stereo are 1003 / 4 = 250 frames, so 500
    // samples, and the last 3 bytes are dropped.
    std::size_t count = dataSize / (bytes * channels) * channels;
    samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + i * bytes;
        switch (bits) {
        case 8:
            // 8-bit WAV samples are unsigned around 128: 0 becomes -1.0, 128 becomes 0 and 255
            // becomes 127/128.
            samples[i] = (p[0] - 128) / 128.0;
            break;
        case 16:
            // The cast to 16 bits brings the sign back: 0xFFFF is read as 65535 and turns into -1.
            samples[i] = static_cast<std::int16_t>(ReadLe(p, 2)) / 32768.0;
            break;
        case 32: {
            float f;
            std::memcpy(&f, p, 4);
            samples[i] = f;
            break;
        }
        default:
            std::memcpy(&samples[i], p, 8);
        }
    }
    // WavSource takes frame numbers modulo the frame count, so a file without a whole frame must
    // be turned down here.
    if (count == 0) {
        error = path + " holds no samples";
        return false;
    }
    return true;
}

long RoundHalfAway(double x) { return static_cast<long>(x > 0 ? x + 0.5 : x - 0.5); }

void EncodeSample(const WAVEFORMATEX& f, double x, std::uint8_t* out)
{
    switch (f.wBitsPerSample) {
    case 8: {
        // Full scale 1.0 rounds to 128, which does not fit, and is clamped to 127 and stored as
        // 255. Zero is stored as 128, the same byte the ring uses for 8-bit silence.
        long v = std::clamp(RoundHalfAway(x * 128), -128L, 127L) + 128;
        out[0] = static_cast<std::uint8_t>(v);
        break;
    }
    case 16: {
        auto v = static_cast<std::int16_t>(std::clamp(RoundHalfAway(x * 32768), -32768L, 32767L));
        std::memcpy(out, &v, 2);
        break;
    }
    case 32: {
        // Float formats are not clamped: an amplitude above 1 reaches the caller as it is.
        float v = static_cast<float>(x);
        std::memcpy(out, &v, 4);
        break;
    }
    default:
        std::memcpy(out, &x, 8);
    }
}

// What the virtual capture yields: frame n as (left, right) at the given rate.
class Source {
public:
    virtual ~Source() = default;
    // Both sources work the frame out from n and rate alone and keep no position, so frames can be
    // asked for in any order and a new run simply starts again at 0.
    virtual void Frame(std::uint64_t n, unsigned rate, double& left, double& right) = 0;
};

class SineSource final : public Source {
public:
    SineSource(double frequency, double amplitude) : f_(frequency), a_(amplitude) {}
    void Frame(std::uint64_t n, unsigned rate, double& left, double& right) override
    {
        // The phase from the frame index, so it never drifts over a long run.
        double cycles = std::fmod(static_cast<double>(n) * f_ / rate, 1.0);
        // At 1000 Hz and a rate of 48000, frame 12 is at 0.25 cycles, where the sine peaks at a_.
        left = right = a_ * std::sin(2 * kPi * cycles);
    }

private:
    double f_, a_;
};

class WavSource final : public Source {
public:
    // Needs 1 or 2 channels and at least one whole frame, which LoadWav has made sure of.
    WavSource(std::vector<double> s, unsigned channels, unsigned rate)
        : s_(std::move(s)), ch_(channels), rate_(rate), frames_(s_.size() / channels)
    {
    }
    void Frame(std::uint64_t n, unsigned rate, double& left, double& right) override
    {
        // Linear interpolation to the device rate; the file loops.
        double t = static_cast<double>(n) * rate_ / rate;
        // A 44100 Hz file on a 48000 Hz device puts frame 1 at t = 0.91875, so it is blended from
        // file frames 0 and 1 with most of the weight on frame 1.
        std::uint64_t i = static_cast<std::uint64_t>(t);
        double frac = t - static_cast<double>(i);
        // b wraps as well, so the last frame is blended into the first where the file starts over.
        std::uint64_t a = i % frames_, b = (i + 1) % frames_;
        left = s_[a * ch_] + (s_[b * ch_] - s_[a * ch_]) * frac;
        right = ch_ == 2 ? s_[a * 2 + 1] + (s_[b * 2 + 1] - s_[a * 2 + 1]) * frac : left;
    }

private:
    // Must stay declared before frames_: members are initialised in this order, and frames_ is
    // counted from s_ after the samples have been moved into it.
    std::vector<double> s_;
    unsigned ch_, rate_;
    std::uint64_t frames_;
};

// Reads the setting anew for each capture buffer. A "wav:" or "sine:" value that cannot be used is
// reported and fails with SOUND_E_NODRIVER, leaving out untouched. Other values give the default
// sine below.
HRESULT MakeSource(std::unique_ptr<Source>& out)
{
    std::string spec = Env("KORVEX_VIRTUAL_SOUND");
    if (spec.rfind("wav:", 0) == 0) {
        std::vector<double> s;
        unsigned ch = 0, rate = 0;
        std::string error;
        if (!LoadWav(spec.substr(4), s, ch, rate, error)) {
            ReportSoundError("virtual capture: " + error);
            return SOUND_E_NODRIVER;
        }
        out = std::make_unique<WavSource>(std::move(s), ch, rate);
        return S_OK;
    }
    double freq = 1000, amp = 0.5;
    if (spec.rfind("sine:", 0) == 0) {
        std::string rest = spec.substr(5);
        std::size_t colon = rest.find(':');
        // Writes v only on success, and refuses infinities and NaN, which would spoil every sample
        // computed from them.
        auto parse = [](const std::string& t, double& v) {
            double d = 0;
            if (!platform::ParseDoubleC(t, d) || !std::isfinite(d)) {
                return false;
            }
            v = d;
            return true;
        };
        // For "sine:440:0.25" the rest is "440:0.25" and the colon is at 3, giving 440 Hz at 0.25.
        // Without a colon the first substr takes the whole rest and the amplitude keeps its
        // default.
        if (!parse(rest.substr(0, colon), freq) ||
            (colon != std::string::npos && !parse(rest.substr(colon + 1), amp)) || freq < 0) {
            ReportSoundError("virtual capture: KORVEX_VIRTUAL_SOUND must be sine:<Hz>[:<amplitude>] or wav:<path>");
            return SOUND_E_NODRIVER;
        }
    }
    out = std::make_unique<SineSource>(freq, amp);
    return S_OK;
}

// Minimal WAV writer for what the virtual playback played.
class WavSink {
public:
    WavSink(const std::string& path, const WAVEFORMATEX& f) : f_(f)
    {
        file_ = std::fopen(path.c_str(), "wb");
        // A file that cannot be opened does not stop playback: file_ stays null, and Write and the
        // destructor then do nothing.
        if (!file_) {
            ReportSoundError("virtual playback: cannot write " + path);
            return;
        }
        // Holds the place with a data length of 0. The destructor writes the same header again
        // once the real length is known.
        WriteHeader();
    }
    ~WavSink()
    {
        if (!file_) {
            return;
        }
        // The pad byte has to go out before the seek, while the position is still at the end. It
        // counts in the RIFF size but not in the data size.
        if (bytes_ & 1) {
            std::fputc(0, file_);
        }
        std::fseek(file_, 0, SEEK_SET);
        WriteHeader();
        std::fclose(file_);
    }
    void Write(const std::uint8_t* p, std::size_t n)
    {
        if (file_ && std::fwrite(p, 1, n, file_) == n) {
            bytes_ += n;
        }
    }

private:
    void Put32(std::uint32_t v)
    {
        std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, file_);
    }
    void WriteHeader()
    {
        // PCM stores the first 16 bytes of the structure. Other formats store 18, which takes in
        // cbSize, set to 0 below since no extra bytes follow.
        const std::uint32_t fmtLen = f_.wFormatTag == WAVE_FORMAT_PCM ? 16 : 18;
        std::fwrite("RIFF", 1, 4, file_);
        // The RIFF size covers what follows its own 8-byte header: 1000 bytes of PCM give 4 + 8 +
        // 16 + 8 + 1000 = 1036.
        Put32(static_cast<std::uint32_t>(4 + 8 + fmtLen + 8 + bytes_ + (bytes_ & 1)));
        std::fwrite("WAVEfmt ", 1, 8, file_);
        Put32(fmtLen);
        WAVEFORMATEX f = f_;
        f.cbSize = 0;
        std::fwrite(&f, 1, fmtLen, file_);
        std::fwrite("data", 1, 4, file_);
        Put32(static_cast<std::uint32_t>(bytes_));
    }

    WAVEFORMATEX f_;
    std::FILE* file_ = nullptr;
    std::uint64_t bytes_ = 0;
};

// A ring driven by a clocked thread.
class Pump final : public RingDriver {
public:
    // A source makes this a capture device. A null source makes it playback, which writes a file
    // if outPath is not empty.
    Pump(DWORD bytes, const WAVEFORMATEX& f, std::unique_ptr<Source> source, std::string outPath)
        : RingDriver(bytes, f), source_(std::move(source))
    {
        if (!outPath.empty()) {
            sink_ = std::make_unique<WavSink>(outPath, f);
        }
        // Started last, since Loop uses source_ and sink_ at once.
        thread_ = std::thread([this] { Loop(); });
    }
    ~Pump() override
    {
        {
            std::lock_guard<std::mutex> g(m_);
            quit_ = true;
        }
        cv_.notify_all();
        // The thread uses the ring and the members, so it must have ended before they are
        // destroyed. Only then does the sink complete its file.
        thread_.join();
    }
    HRESULT Run(bool run, bool looping) override
    {
        {
            std::lock_guard<std::mutex> g(m_);
            ring_.SetRunning(run, looping);
            // Changes on every call, so a stop and restart between two wakes still ends the old
            // run, and the new one counts its frames from a fresh start time.
            generation_++;
        }
        cv_.notify_all();
        return S_OK;
    }

private:
    void Loop()
    {
        const WAVEFORMATEX& f = ring_.Format();
        std::vector<std::uint8_t> chunk;
        std::unique_lock<std::mutex> lock(m_);
        while (!quit_) {
            if (!ring_.Running()) {
                cv_.wait(lock, [&] { return quit_ || ring_.Running(); });
                continue;
            }
            // A run: frames are due at the device rate from its start.
            const auto t0 = std::chrono::steady_clock::now();
            const std::uint64_t gen = generation_;
            std::uint64_t done = 0;
            auto next = t0;
            while (!quit_ && gen == generation_ && ring_.Running()) {
                // Deadlines advance from the start of the run, not from the last wake, so
                // oversleeping does not add up.
                next += kTick;
                cv_.wait_until(lock, next, [&] { return quit_ || gen != generation_; });
                if (quit_ || gen != generation_) {
                    break;
                }
                double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                // Whole frames due since the start, not since the last tick, so fractions are not
                // lost: at 44100 Hz, 2 ms give 88 frames and 4 ms give 176.
                auto due = static_cast<std::uint64_t>(elapsed * f.nSamplesPerSec);
                if (due <= done) {
                    continue;
                }
                std::uint64_t frames = due - done;
                chunk.resize(frames * f.nBlockAlign);
                // Run and the destructor need this lock. It is released so that they need not wait
                // for sample generation, the ring or the file.
                lock.unlock();
                if (source_) {
                    Generate(done, frames, chunk.data());
                    ring_.Produce(chunk.data(), chunk.size());
                } else {
                    ring_.Consume(chunk.data(), chunk.size());
                    if (sink_) {
                        sink_->Write(chunk.data(), chunk.size());
                    }
                }
                lock.lock();
                done = due;
            }
        }
    }

    void Generate(std::uint64_t first, std::uint64_t frames, std::uint8_t* out)
    {
        const WAVEFORMATEX& f = ring_.Format();
        const unsigned bytes = f.wBitsPerSample / 8;
        for (std::uint64_t i = 0; i < frames; ++i) {
            double l, r;
            source_->Frame(first + i, f.nSamplesPerSec, l, r);
            std::uint8_t* p = out + i * f.nBlockAlign;
            if (f.nChannels == 1) {
                // A mono device gets the mean of both sides, which for a sine or a mono file is
                // the sample itself.
                EncodeSample(f, (l + r) * 0.5, p);
            } else {
                EncodeSample(f, l, p);
                EncodeSample(f, r, p + bytes);
            }
        }
    }

    std::unique_ptr<Source> source_;
    std::unique_ptr<WavSink> sink_;
    std::mutex m_;
    std::condition_variable cv_;
    bool quit_ = false;
    std::uint64_t generation_ = 0;
    std::thread thread_;
};

} // namespace

// Any non-empty value counts, even one that MakeSource later refuses.
bool VirtualEnabled() { return !Env("KORVEX_VIRTUAL_SOUND").empty(); }

// Creating the device does not look at the setting. A bad one shows up when a buffer is opened and
// the lambda calls MakeSource.
HRESULT VirtualCreateCapture(std::unique_ptr<ISoundCaptureDevice>& out)
{
    out = MakeCaptureDevice([](DWORD bytes, const WAVEFORMATEX& f, std::unique_ptr<RingDriver>& d) {
        std::unique_ptr<Source> source;
        HRESULT hr = MakeSource(source);
        if (SUCCEEDED(hr)) {
            d = std::make_unique<Pump>(bytes, f, std::move(source), std::string());
        }
        return hr;
    });
    return S_OK;
}

HRESULT VirtualCreatePlayback(std::unique_ptr<ISoundDevice>& out)
{
    out = MakePlaybackDevice([](DWORD bytes, const WAVEFORMATEX& f, std::unique_ptr<RingDriver>& d) {
        // The null source is what makes this pump drain the ring instead of filling it.
        d = std::make_unique<Pump>(bytes, f, nullptr, Env("KORVEX_VIRTUAL_SOUND_OUT"));
        return S_OK;
    });
    return S_OK;
}

} // namespace platform::sound_detail
