// Inner parts of the main window whose work comes with the live engine, the
// graph part and the sonograph buffer. Each offers the entry
// points the window calls and does the least those calls allow: nothing is
// captured or played, so stopping is always done and no data is unsaved.
#pragma once

#include "MainWindow/DlgInternal.h"
#include "platform/ui/Window.h"

#include <cstdint>

class CSystemProfile;

namespace Dialog {

// The CPU monitors' ticks arrive as WM_TIMER like the window's own timers.
// Their ids lie apart from every window timer id (1 capture, 2 play, 5
// delayed actions, 1002 the status blink), so a monitor tick is never taken
// for another tick.
constexpr UINT_PTR kCaptureMonitorTimerId = 0x4B01;
constexpr UINT_PTR kPlayMonitorTimerId = 0x4B02;

// Capture and display-rate control; the capture tick runs on timer 1.
class CaptureControl : public DlgInternal {
public:
    static constexpr UINT_PTR kTimerId = 1;
    static constexpr UINT_PTR kMonitorTimerId = kCaptureMonitorTimerId;
    // Takes the capture and display settings.
    void Initialize(const CSystemProfile&) {}
    // Bytes of the live history that the capture keeps.
    std::uint64_t GetHistoryBytes() const { return 0; }
    bool IsRecording() const { return false; }
    // Ends a running recording; capture may go on.
    void StopRecording() {}
    // Ends capture, a recording first.
    void StopCapture() {}
    void OnTick() {}
    // True when the id is the capture's CPU monitor's (and its tick ran).
    bool OfferMonitorTimer(UINT_PTR id) { return id == kMonitorTimerId; }
};

// Playback control; the play tick runs on timer 2.
class PlayControl : public DlgInternal {
public:
    static constexpr UINT_PTR kTimerId = 2;
    static constexpr UINT_PTR kMonitorTimerId = kPlayMonitorTimerId;
    // Takes the analysis display settings.
    void Initialize(const CSystemProfile&) {}
    void StopPlay(bool /*waitForEnd*/, bool /*resetPosition*/) {}
    void OnTick() {}
    bool OfferMonitorTimer(UINT_PTR id) { return id == kMonitorTimerId; }
};

// The five graph controls, colour bar and range edits.
class Graph : public DlgInternal {
public:
    void Create() {}
    // Each graph's mouse operation gets its listener and graph id.
    void ConnectListeners() {}
    // Keys and wheel turns the graphs take before the dialog sees them.
    bool FilterMessage(const MSG*) { return false; }
    // A range edit lost the focus, or its spin moved (by control id).
    void OnRangeEditKillFocus(UINT /*id*/) {}
    void OnRangeSpin(UINT /*id*/) {}
    // Enter: every range edit applies.
    void ApplyRangeEdits() {}
};

// Analysis timing of the recordings and the live view.
class RecordingState : public DlgInternal {
public:
    void ComputeAnalysisTiming() {}
    void ApplyAnalysisTiming() {}
};

// The menu and tool-bar commands of the file, edit, view, sound, tool and
// help menus: known, and doing nothing yet.
class MenuCommands : public DlgInternal {
public:
    // True for a command of these menus.
    bool Execute(UINT id) const
    {
        static constexpr UINT kSingle[] = {57601, 57602, 57604, 57670, 33500, 33501};
        for (UINT single : kSingle)
            if (id == single)
                return true;
        return (id >= 33000 && id <= 33004) || (id >= 57616 && id <= 57625) || (id >= 33100 && id <= 33110) ||
               (id >= 33200 && id <= 33203) || (id >= 33301 && id <= 33306) || (id >= 33400 && id <= 33407);
    }
};

// Keeps the sonograph's column buffer fitting its control.
class SonographBufferSize : public DlgInternal {
public:
    // Registers its delayed action and starts adjusting.
    void Enable() {}
    void RequestAdjust() {}
};

// The four listeners of the graphs' mouse operations.
class LevelOperationListener : public DlgInternal {};
class LevelOperationListener2 : public DlgInternal {};
class FreqOperationListener : public DlgInternal {};
class SonographOperationListener : public DlgInternal {};

} // namespace Dialog
