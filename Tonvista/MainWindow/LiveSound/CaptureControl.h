// Keeps the sound card's input running while the live view is shown or a
// recording runs. The capture tick (timer 1) takes the captured bytes,
// hands them to the recording (discarding the first moments after a start)
// and to the live display, and stops capture when the device failed or a
// tick took too long.
#pragma once

#include "MainWindow/LiveSound/DisplayControl.h"
#include "common/GenericUtility/Thread.h"
#include "common/Sound/SoundCapture.h"
#include "common/SoundData/DataProfile.h"
#include "common/fast_stl/fast_vector.h"

#include <cstddef>
#include <cstdint>

namespace Dialog {

// What the tick hands on; the main window implements it.
class ICaptureSink {
public:
    virtual ~ICaptureSink() = default;
    virtual void AppendRecordData(const WAVEFORMATEX& format, const unsigned char* bytes, std::size_t size) = 0;
    virtual void DisplayRealtimeData(const WAVEFORMATEX& format, const unsigned char* bytes, std::size_t size) = 0;
    // Capture must stop; stringId names the message shown.
    virtual void OnCaptureFailed(UINT stringId) = 0;
};

class CaptureControl : public DisplayControl, public SoundData::CDataProfile {
public:
    static constexpr UINT_PTR kTimerId = 1;
    static constexpr UINT_PTR kMonitorTimerId = 3;
    static constexpr UINT kStartFailed = 13, kCaptureFailed = 14, kTooSlow = 15;

    CaptureControl();
    ~CaptureControl() override;

    void SetSink(ICaptureSink* s) { sink = s; }
    // Interval, runner period (a capture buffer of at least two seconds) and
    // the listener's reserve.
    void SetUpdateInterval(UINT ms);
    void SetFormat(const WAVEFORMATEX& format);
    void SetDevice(const GUID& device) { runner.SetDevice(device); }
    const WAVEFORMATEX& GetFormat() const { return runner.GetFormat(); }
    void SetDiscardTime(int ms) { discardMs = ms; }

    // False when starting was asked for and the thread could not start.
    bool StartCapture(bool on);
    bool IsCapturing() const { return running; }
    bool IsRecording() const { return recording; }
    void SetRecording(bool on) { recording = on; }
    bool IsFirstChunk() const { return firstChunk; }

    void StartTimer() override;
    void StopTimer() override;
    void OnTick();

    Sound::CCaptureRunner& GetRunner() { return runner; }
    Sound::CCaptureListener& GetListener() { return listener; }
    // Runs this on the capture thread in place of the device runner (null:
    // the runner); it must deliver to GetListener() and stop on its event.
    void SetRunnable(GenericUtility::CThread::Runnable* r) { runnable = r; }

private:
    ICaptureSink* sink = nullptr;
    bool recording = false;
    Sound::CCaptureListener listener;
    Sound::CCaptureRunner runner;
    GenericUtility::CThread::Runnable* runnable = nullptr;
    GenericUtility::CThread thread;
    bool threadStarted = false;
    fast_stl::fast_vector<unsigned char> chunk;
    bool firstChunk = false;
    int discardMs = 0;
};

} // namespace Dialog
