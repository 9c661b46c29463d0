// Plays the shown range of the current data through the play device; the
// play tick (timer 2) asks the play thread how far the sound server has
// really played and moves the data cursor there.
#pragma once

#include "MainWindow/LiveSound/DisplayControl.h"
#include "common/Sound/PlayThread.h"

#include <cstdint>

namespace Dialog {

// What the play tick reports; the main window implements it.
class IPlaySink {
public:
    virtual ~IPlaySink() = default;
    // The range was played to its end.
    virtual void OnPlayEnded() = 0;
    // Playback must stop; stringId names the message shown.
    virtual void OnPlayFailed(UINT stringId) = 0;
    // frames: played frames from the start of the range.
    virtual void UpdatePlayCursor(std::uint64_t frames) = 0;
};

class PlayControl : public DisplayControl {
public:
    static constexpr UINT_PTR kTimerId = 2;
    static constexpr UINT_PTR kMonitorTimerId = 4;
    static constexpr UINT kStartFailed = 28, kPlayFailed = 29, kTooSlow = 30;

    ~PlayControl() override;

    void SetSink(IPlaySink* s) { sink = s; }
    // False when starting was asked for and the thread could not start.
    bool StartPlayback(bool on, std::uint64_t startFrame);
    bool IsPlaying() const { return running; }

    void StartTimer() override;
    void StopTimer() override;
    void OnTick();

    Sound::CPlayThread& GetThread() { return thread; }
    // The thread's data differ from these: they are taken, from byte 0.
    void AssignData(const unsigned char* data, std::uint64_t size, const WAVEFORMATEX* format);
    void DropData();

private:
    IPlaySink* sink = nullptr;
    Sound::CPlayThread thread;
    const unsigned char* data = nullptr;
    std::uint64_t size = 0;
    const WAVEFORMATEX* format = nullptr;
};

} // namespace Dialog
