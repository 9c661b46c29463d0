// PulseAudio back end on the threaded main loop. Each device object owns one
// connection; its buffers are streams on it. The server's callbacks run on
// the main loop's thread and move bytes between the stream and the ring.
#include "platform/sound/SoundBackends.h"
#include "platform/sound/SoundRing.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform::sound_detail {

namespace {

const char* const kAppName = "Korvex";

// Holds the loop's lock for a scope; while it is held, none of the callbacks below can run. It is
// for threads other than the loop's own, whose callbacks already run under the lock.
class MainLoopLock {
public:
    explicit MainLoopLock(pa_threaded_mainloop* ml) : ml_(ml) { pa_threaded_mainloop_lock(ml_); }
    ~MainLoopLock() { pa_threaded_mainloop_unlock(ml_); }
    MainLoopLock(const MainLoopLock&) = delete;
    MainLoopLock& operator=(const MainLoopLock&) = delete;

private:
    pa_threaded_mainloop* ml_;
};

// One connection to the server: main loop thread plus context.
class Connection {
public:
    // The order matters. Clearing the callback first keeps OnState off an object being destroyed.
    // The lock must be released before the stop, which waits for the loop's thread to end and
    // would hang if that thread needed the lock. The loop is freed last because the context was
    // built on its API. The pointers are tested since Open may have failed halfway.
    ~Connection()
    {
        if (ml_ && ctx_) {
            MainLoopLock lock(ml_);
            pa_context_set_state_callback(ctx_, nullptr, nullptr);
            pa_context_disconnect(ctx_);
        }
        if (ml_) {
            pa_threaded_mainloop_stop(ml_);
        }
        if (ctx_) {
            pa_context_unref(ctx_);
        }
        if (ml_) {
            pa_threaded_mainloop_free(ml_);
        }
    }

    HRESULT Open(const std::string& what)
    {
        ml_ = pa_threaded_mainloop_new();
        if (!ml_) {
            ReportSoundError(what + ": cannot create the sound server main loop");
            return SOUND_E_GENERIC;
        }
        ctx_ = pa_context_new(pa_threaded_mainloop_get_api(ml_), kAppName);
        if (!ctx_) {
            ReportSoundError(what + ": cannot create a sound server context");
            return SOUND_E_GENERIC;
        }
        // Set before the loop starts, so no state change can pass without a signal.
        pa_context_set_state_callback(ctx_, &Connection::OnState, this);
        // Never start a server behind the user's back: a missing server is an error.
        if (pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            ReportSoundError(what + ": cannot connect to the sound server: " + pa_strerror(pa_context_errno(ctx_)));
            return SOUND_E_NODRIVER;
        }
        if (pa_threaded_mainloop_start(ml_) < 0) {
            ReportSoundError(what + ": cannot start the sound server main loop");
            return SOUND_E_GENERIC;
        }
        // Taken before the state is read and given up only inside the wait, so a change cannot
        // slip in between the check and the wait.
        MainLoopLock lock(ml_);
        for (;;) {
            pa_context_state_t st = pa_context_get_state(ctx_);
            if (st == PA_CONTEXT_READY) {
                return S_OK;
            }
            if (!PA_CONTEXT_IS_GOOD(st)) {
                ReportSoundError(what + ": cannot connect to the sound server: " + pa_strerror(pa_context_errno(ctx_)));
                return SOUND_E_NODRIVER;
            }
            pa_threaded_mainloop_wait(ml_);
        }
    }

    // Runs op under the lock and waits until its callback has signalled.
    template <class Start>
    bool RunAndWait(Start start)
    {
        MainLoopLock lock(ml_);
        pa_operation* op = start();
        if (!op) {
            return false;
        }
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
            // A lost connection signals through OnState, so this test ends a wait for an answer
            // that will not come. The cancel keeps the callback from running later with a pointer
            // into the caller's stack, such as PulseList passes.
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(ctx_))) {
                pa_operation_cancel(op);
                pa_operation_unref(op);
                return false;
            }
            pa_threaded_mainloop_wait(ml_);
        }
        bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
        pa_operation_unref(op);
        return done;
    }

    std::string ErrorText() const { return pa_strerror(pa_context_errno(ctx_)); }

    pa_threaded_mainloop* ml_ = nullptr;
    pa_context* ctx_ = nullptr;

private:
    // Only wakes the waiters, which read the state again for themselves; 0 means the loop's thread
    // does not wait for them in turn.
    static void OnState(pa_context*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<Connection*>(self)->ml_, 0);
    }
};

// What the server is told the samples are; the ring keeps the caller's format. For 64-bit stereo a
// frame is 16 bytes in the ring and 8 at the server, which is why the byte counts of the two sides
// are kept apart.
pa_sample_format_t ServerSampleFormat(const WAVEFORMATEX& f)
{
    switch (f.wBitsPerSample) {
    case 8:
        return PA_SAMPLE_U8;
    case 16:
        return PA_SAMPLE_S16LE;
    default:
        return PA_SAMPLE_FLOAT32LE; // 32-bit float, and 64-bit float converted
    }
}

// A stream on a connection, feeding or draining a ring.
class Stream final : public RingDriver {
public:
    Stream(std::shared_ptr<Connection> conn, DWORD bytes, const WAVEFORMATEX& format, bool capture)
        : RingDriver(bytes, format), conn_(std::move(conn)), capture_(capture),
          serverFrame_(ServerBytesPerFrame(format))
    {
    }

    ~Stream() override
    {
        if (!stream_) {
            return;
        }
        // Released at the end of this body, before conn_ is destroyed as a member: if this stream
        // held the last reference, the loop is freed only after the lock is gone.
        MainLoopLock lock(conn_->ml_);
        closing_ = true;
        // With the callbacks gone before the disconnect, none can reach this object once it is
        // destroyed.
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }

    HRESULT Connect(const std::string& device, const std::string& what)
    {
        const WAVEFORMATEX& f = ring_.Format();
        pa_sample_spec spec{};
        spec.format = ServerSampleFormat(f);
        spec.rate = f.nSamplesPerSec;
        spec.channels = static_cast<uint8_t>(f.nChannels);
        if (!pa_sample_spec_valid(&spec)) {
            ReportSoundError(what + ": the sound server does not take this format");
            return SOUND_E_BADFORMAT;
        }
        pa_channel_map map;
        pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);

        MainLoopLock lock(conn_->ml_);
        stream_ = pa_stream_new(conn_->ctx_, capture_ ? "Korvex capture" : "Korvex playback", &spec, &map);
        if (!stream_) {
            ReportSoundError(what + ": " + conn_->ErrorText());
            return SOUND_E_GENERIC;
        }
        pa_stream_set_state_callback(stream_, &Stream::OnState, this);
        // Small transfers keep the latency near one fragment; the ring
        // itself gives the callers their slack.
        uint32_t tenMs = static_cast<uint32_t>(pa_usec_to_bytes(10000, &spec));
        // All ones leaves a value to the server. At 48000 Hz in 16-bit stereo tenMs is 1920 bytes,
        // so capture asks for fragments of 1920 and playback for a target of 7680 bytes, 40 ms,
        // refilled in steps of at least 1920.
        pa_buffer_attr attr;
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(-1);
        // Corked, so that no sound moves until Run uncorks the stream; the latency flag asks the
        // server to fit the device's own buffering to the sizes given below.
        auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
        if (!capture_) {
            // The play cursor is what has been heard, not what the server took.
            flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
        }
        // A null name asks for the server's default device.
        const char* dev = device.empty() ? nullptr : device.c_str();
        int rc;
        if (capture_) {
            attr.fragsize = tenMs;
            pa_stream_set_read_callback(stream_, &Stream::OnRead, this);
            rc = pa_stream_connect_record(stream_, dev, &attr, flags);
        } else {
            attr.tlength = 4 * tenMs;
            attr.minreq = tenMs;
            attr.prebuf = 0; // start at once; an underrun then plays silence, not a stall
            pa_stream_set_write_callback(stream_, &Stream::OnWrite, this);
            rc = pa_stream_connect_playback(stream_, dev, &attr, flags, nullptr, nullptr);
        }
        if (rc < 0) {
            ReportSoundError(what + ": " + conn_->ErrorText());
            return SOUND_E_GENERIC;
        }
        for (;;) {
            pa_stream_state_t st = pa_stream_get_state(stream_);
            if (st == PA_STREAM_READY) {
                return S_OK;
            }
            if (!PA_STREAM_IS_GOOD(st)) {
                ReportSoundError(what + ": " + conn_->ErrorText());
                return SOUND_E_NODRIVER;
            }
            pa_threaded_mainloop_wait(conn_->ml_);
        }
    }

    HRESULT Run(bool run, bool looping) override
    {
        if (ring_.Failed()) {
            return SOUND_E_NODRIVER;
        }
        MainLoopLock lock(conn_->ml_);
        // Set under the lock, so the callbacks see the new run and its zero count together.
        ring_.SetRunning(run, looping);
        fed_ = 0;
        if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) {
            return SOUND_E_NODRIVER;
        }
        // Whatever the server still holds belongs to the previous run.
        if (pa_operation* op = pa_stream_flush(stream_, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
        if (pa_operation* op = pa_stream_cork(stream_, run ? 0 : 1, nullptr, nullptr)) {
            pa_operation_unref(op);
        } else {
            ReportSoundError(std::string("sound stream: ") + conn_->ErrorText());
            return SOUND_E_GENERIC;
        }
        // Write requests that came while the ring was stopped were dropped in Feed, so the first
        // data is pushed here rather than waiting for a new request.
        if (run && !capture_) {
            size_t n = pa_stream_writable_size(stream_);
            if (n != static_cast<size_t>(-1) && n > 0) {
                Feed(n);
            }
        }
        return S_OK;
    }

    // Bytes between the two cursors are with the server: taken, not yet heard.
    void PlaybackCursors(DWORD& play, DWORD& write) override
    {
        play = PlayCursor();
        write = ring_.Cursor();
    }

    void Seek(DWORD cursor) override
    {
        MainLoopLock lock(conn_->ml_);
        ring_.SetCursor(cursor);
        // The bytes fed before the jump belong to another place in the ring; with the count at
        // zero PlayCursor cannot step back across the new position.
        fed_ = 0;
    }

private:
    // The ring cursor less what the server holds and has not yet played, so
    // that the bytes before it have really been heard.
    DWORD PlayCursor()
    {
        MainLoopLock lock(conn_->ml_);
        const DWORD cursor = ring_.Cursor();
        if (!stream_ || !ring_.Running()) {
            return cursor;
        }
        pa_usec_t latency = 0;
        int negative = 0;
        if (pa_stream_get_latency(stream_, &latency, &negative) != 0 || negative) {
            return cursor; // no timing yet
        }
        const pa_sample_spec* spec = pa_stream_get_sample_spec(stream_);
        const WAVEFORMATEX& f = ring_.Format();
        // Goes by way of whole frames because the two sides may differ in frame size: 20 ms at
        // 48000 Hz in 64-bit stereo is 7680 server bytes, 960 frames, 15360 ring bytes.
        std::uint64_t lag = pa_usec_to_bytes(latency, spec) / serverFrame_ * f.nBlockAlign;
        // Never behind what this run has fed, never a whole lap.
        lag = std::min<std::uint64_t>({lag, fed_, ring_.Size() - f.nBlockAlign});
        // Adding the size first keeps the unsigned difference from wrapping: in a ring of 38400
        // bytes, cursor 3840 and lag 7680 give 34560.
        return static_cast<DWORD>((cursor + ring_.Size() - lag) % ring_.Size());
    }

    static void OnState(pa_stream* s, void* p)
    {
        auto self = static_cast<Stream*>(p);
        pa_stream_state_t st = pa_stream_get_state(s);
        // closing_ tells a stream being taken down by its owner from one the server ended. After
        // Fail, Run finds the ring failed and refuses to start.
        if ((st == PA_STREAM_FAILED || st == PA_STREAM_TERMINATED) && !self->closing_) {
            self->ring_.Fail(std::string("sound device lost: ") +
                             pa_strerror(pa_context_errno(pa_stream_get_context(s))));
        }
        // Needed for the good states too: Connect sleeps until such a signal lets it see READY.
        pa_threaded_mainloop_signal(self->conn_->ml_, 0);
    }

    // The size passed in is not used, since the loop asks again after each fragment until the
    // stream is empty.
    static void OnRead(pa_stream* s, size_t, void* p)
    {
        auto self = static_cast<Stream*>(p);
        const void* data = nullptr;
        size_t n = 0;
        while (pa_stream_readable_size(s) > 0) {
            // Zero bytes means an empty buffer, which must not be dropped. A null pointer with a
            // size is a hole, which must be dropped like data or the loop would meet it again.
            if (pa_stream_peek(s, &data, &n) < 0 || n == 0) {
                break;
            }
            self->Deliver(static_cast<const uint8_t*>(data), n);
            pa_stream_drop(s);
        }
    }

    // data null: a hole in the stream, delivered as silence.
    void Deliver(const uint8_t* data, size_t n)
    {
        const WAVEFORMATEX& f = ring_.Format();
        if (!NeedsConversion(f)) {
            if (data) {
                ring_.Produce(data, n);
            } else {
                ring_.ProduceSilence(n);
            }
            return;
        }
        size_t frames = n / serverFrame_;
        convert_.resize(frames * f.nBlockAlign);
        if (data) {
            ServerToClient(f, data, frames, convert_.data());
        } else {
            std::fill(convert_.begin(), convert_.end(), 0);
        }
        ring_.Produce(convert_.data(), convert_.size());
    }

    static void OnWrite(pa_stream*, size_t n, void* p) { static_cast<Stream*>(p)->Feed(n); }

    // Runs on the loop's thread from OnWrite or under the lock from Run, so convert_ and fed_ have
    // one user at a time.
    void Feed(size_t n)
    {
        if (!ring_.Running()) {
            return;
        }
        const WAVEFORMATEX& f = ring_.Format();
        size_t frames = n / serverFrame_;
        if (frames == 0) {
            return;
        }
        void* out = nullptr;
        size_t room = frames * serverFrame_;
        if (pa_stream_begin_write(stream_, &out, &room) < 0 || !out) {
            return;
        }
        // The room granted may be less than asked for, so the count is cut again to the whole
        // frames that fit.
        frames = std::min(frames, room / serverFrame_);
        if (NeedsConversion(f)) {
            convert_.resize(frames * f.nBlockAlign);
            ring_.Consume(convert_.data(), convert_.size());
            ClientToServer(f, convert_.data(), frames, static_cast<uint8_t*>(out));
        } else {
            ring_.Consume(static_cast<uint8_t*>(out), frames * serverFrame_);
        }
        pa_stream_write(stream_, out, frames * serverFrame_, nullptr, 0, PA_SEEK_RELATIVE);
        // Counted in ring bytes, not server bytes, so that PlayCursor can compare it with the lag.
        fed_ += frames * f.nBlockAlign;
    }

    // Shared with the device's opener and its other streams, so the connection lasts as long as
    // any of them.
    std::shared_ptr<Connection> conn_;
    pa_stream* stream_ = nullptr;
    bool capture_;
    bool closing_ = false;
    WORD serverFrame_;
    std::uint64_t fed_ = 0; // client bytes taken by the server since the last start or seek
    std::vector<uint8_t> convert_;
};

// Collects one source or sink per call; signals the waiting caller at the end.
struct ListCall {
    std::vector<ServerDevice>* out;
    pa_threaded_mainloop* ml;
};

// One body for sources and sinks, whose records both have a name and a description. It is called
// with eol 0 for each device, then with eol nonzero at the end or on an error. The strings are
// copied because the record is valid only during the call.
template <class Info>
void OnDeviceInfo(pa_context*, const Info* i, int eol, void* p)
{
    auto call = static_cast<ListCall*>(p);
    if (eol == 0 && i) {
        call->out->push_back({i->name ? i->name : "", i->description ? i->description : ""});
    }
    if (eol != 0) {
        pa_threaded_mainloop_signal(call->ml, 0);
    }
}

HRESULT OpenConnection(const std::string& what, std::shared_ptr<Connection>& out)
{
    auto conn = std::make_shared<Connection>();
    HRESULT hr = conn->Open(what);
    if (FAILED(hr)) {
        return hr;
    }
    out = std::move(conn);
    return S_OK;
}

// A device keeps one connection; each of its buffers is a stream on it.
HRESULT OpenDevice(bool capture, const std::string& name, DriverOpener& out)
{
    std::shared_ptr<Connection> conn;
    HRESULT hr = OpenConnection(capture ? "capture" : "playback", conn);
    if (FAILED(hr)) {
        return hr;
    }
    // The opener holds conn, which keeps the connection alive between buffers. Each call makes a
    // new stream; if Connect fails, s destroys it and d stays as it was.
    out = [conn, name, capture](DWORD bytes, const WAVEFORMATEX& f, std::unique_ptr<RingDriver>& d) {
        auto s = std::make_unique<Stream>(conn, bytes, f, capture);
        HRESULT connected = s->Connect(name, capture ? "capture" : "playback");
        if (SUCCEEDED(connected)) {
            d = std::move(s);
        }
        return connected;
    };
    return S_OK;
}

} // namespace

// Opens a connection for this one call and closes it on return. Devices are appended to out, which
// is not cleared first.
HRESULT PulseList(bool capture, std::vector<ServerDevice>& out)
{
    std::shared_ptr<Connection> conn;
    HRESULT hr = OpenConnection(capture ? "capture device list" : "playback device list", conn);
    if (FAILED(hr)) {
        return hr;
    }
    // May live on this stack frame because RunAndWait returns only after the operation has
    // finished or been cancelled.
    ListCall call{&out, conn->ml_};
    bool ok = conn->RunAndWait([&] {
        return capture ? pa_context_get_source_info_list(conn->ctx_, &OnDeviceInfo<pa_source_info>, &call)
                       : pa_context_get_sink_info_list(conn->ctx_, &OnDeviceInfo<pa_sink_info>, &call);
    });
    if (!ok) {
        ReportSoundError(std::string("device list: ") + conn->ErrorText());
        return SOUND_E_GENERIC;
    }
    return S_OK;
}

// The connection is made here, so a missing server shows at once; the device name and the format
// are tried only when the opener runs.
HRESULT PulseCreateCapture(const std::string& name, std::unique_ptr<ISoundCaptureDevice>& out)
{
    DriverOpener open;
    HRESULT hr = OpenDevice(true, name, open);
    if (SUCCEEDED(hr)) {
        out = MakeCaptureDevice(std::move(open));
    }
    return hr;
}

// As for capture, an empty name stands for the server's default, which Connect passes on as null.
HRESULT PulseCreatePlayback(const std::string& name, std::unique_ptr<ISoundDevice>& out)
{
    DriverOpener open;
    HRESULT hr = OpenDevice(false, name, open);
    if (SUCCEEDED(hr)) {
        out = MakePlaybackDevice(std::move(open));
    }
    return hr;
}

} // namespace platform::sound_detail
