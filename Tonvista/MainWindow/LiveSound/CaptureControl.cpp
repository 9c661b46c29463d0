#include "MainWindow/LiveSound/CaptureControl.h"

#include "common/DSP/WaveFormat.h"

namespace Dialog {

CaptureControl::CaptureControl()
{
    runner.SetListener(&listener);
    runner.SetFormat(DSP::MakeWaveFormat(1, 8000, 8));
    runner.SetPeriod(125);
    runner.UpdateListenerReserve();
}

CaptureControl::~CaptureControl()
{
    if (threadStarted)
        thread.Stop();
}

void CaptureControl::SetUpdateInterval(UINT ms)
{
    SetInterval(ms);
    runner.SetPeriod(static_cast<int>(interval));
    runner.UpdateListenerReserve();
}

void CaptureControl::SetFormat(const WAVEFORMATEX& format)
{
    runner.SetFormat(format);
    runner.UpdateListenerReserve();
}

bool CaptureControl::StartCapture(bool on)
{
    if (on && !running) {
        if (!listener.Prepare() || !thread.Start(runnable ? runnable : &runner)) {
            if (sink)
                sink->OnCaptureFailed(kStartFailed);
            return false;
        }
        threadStarted = true;
        StartTimers();
        firstChunk = true;
    } else if (!on && running) {
        // The capture loop waits on the stop event beside its notifications,
        // so this returns without waiting for the device.
        thread.Stop();
        threadStarted = false;
        StopTimers();
        firstChunk = false;
    }
    SetRunning(on);
    return true;
}

void CaptureControl::StartTimer() { Timers().SetTimer(kTimerId, GetTimerPeriod()); }

void CaptureControl::StopTimer() { Timers().KillTimer(kTimerId); }

void CaptureControl::OnTick()
{
    DWORD exitCode = 0;
    bool failed = false;
    if (thread.IsFinished(&exitCode)) {
        threadStarted = false;
        failed = exitCode != 0;
    }
    const TickStart start = StartTickWork();
    listener.TakeData(chunk);
    const WAVEFORMATEX format = runner.GetFormat();
    if (!chunk.empty() && sink) {
        if (recording) {
            std::size_t skip = 0;
            if (firstChunk && discardMs > 0)
                skip = static_cast<std::size_t>(DSP::SecondsToBytes(format, discardMs / 1000.0));
            if (skip < chunk.size())
                sink->AppendRecordData(format, chunk.data() + skip, chunk.size() - skip);
        }
        // The recording may have stopped capture; the display still gets
        // what was taken.
        sink->DisplayRealtimeData(format, chunk.data(), chunk.size());
        firstChunk = false;
    }
    // A failed device still delivered its last periods: they were recorded
    // above, before stopping, which would empty the listener on the next start.
    if (failed) {
        if (sink)
            sink->OnCaptureFailed(kCaptureFailed);
        return;
    }
    if (TickWorkTooLong(start) && sink)
        sink->OnCaptureFailed(kTooSlow);
}

} // namespace Dialog
