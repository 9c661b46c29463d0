/*
 * Drives a play thread from the dialog's side: data is handed to it, playback starts at a chosen
 * frame, and a timer tick asks for the position reached. The thread counts in bytes while callers
 * and the sink count in frames, so the block size of the format converts both ways. Results and
 * failures go to the sink, which may be null.
 */
#include "MainWindow/LiveSound/PlayControl.h"

namespace Dialog {

PlayControl::~PlayControl() { thread.SendCommand(0); }

void PlayControl::AssignData(const unsigned char* d, std::uint64_t n, const WAVEFORMATEX* f)
{
    // Handing over the same buffer again leaves the thread's start position alone.
    if (d == data && n == size && f == format)
        return;
    data = d;
    size = n;
    format = f;
    thread.SetData(d, n, f);
    thread.SetStart(0);
}

void PlayControl::DropData()
{
    thread.SendCommand(0);
    thread.ClearData();
    data = nullptr;
    size = 0;
    format = nullptr;
}

bool PlayControl::StartPlayback(bool on, std::uint64_t startFrame)
{
    if (on && !running) {
        thread.SendCommand(0);
        const WAVEFORMATEX* f = format;
        // Frame 100 of a 4-byte format starts at byte 400.
        thread.SetStart(f ? startFrame * f->nBlockAlign : 0);
        thread.SetOwner(nullptr);
        if (!thread.Start(&thread)) {
            if (sink)
                sink->OnPlayFailed(kStartFailed);
            return false;
        }
        StartTimers();
        if (sink)
            sink->UpdatePlayCursor(startFrame);
    } else if (!on && running) {
        thread.Stop();
        StopTimers();
    }
    SetRunning(on);
    return true;
}

void PlayControl::StartTimer() { Timers().SetTimer(kTimerId, GetTimerPeriod()); }

void PlayControl::StopTimer() { Timers().KillTimer(kTimerId); }

void PlayControl::OnTick()
{
    if (!running)
        return;
    DWORD exitCode = 0;
    if (thread.IsFinished(&exitCode)) {
        if (sink) {
            if (exitCode == 0)
                sink->OnPlayEnded();
            else
                sink->OnPlayFailed(kPlayFailed);
        }
        return;
    }
    const TickStart start = StartTickWork();
    // The thread answers with the position the server has played, its
    // latency taken off, not with what was handed over.
    thread.SendCommand(1);
    const std::uint64_t current = thread.GetCurrent();
    const DWORD align = format && format->nBlockAlign ? format->nBlockAlign : 1;
    // Rounds up to whole frames: byte 10 with 4-byte frames gives 13 / 4 = 3.
    if (sink)
        sink->UpdatePlayCursor((current + align - 1) / align);
    if (TickWorkTooLong(start) && sink)
        sink->OnPlayFailed(kTooSlow);
}

} // namespace Dialog
