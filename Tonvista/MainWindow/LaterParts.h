// Inner parts of the main window whose work comes with the live engine, the
// data tabs and the settings bar. Each offers the entry
// points the window calls and does the least those calls allow: nothing is
// captured or played, so stopping is always done and no data is unsaved.
#pragma once

#include "MainWindow/DlgInternal.h"
#include "platform/ui/Window.h"

namespace Dialog {

// Capture and display-rate control; the capture tick runs on timer 1.
class CaptureControl : public DlgInternal {
public:
    static constexpr UINT_PTR kTimerId = 1;
    bool IsRecording() const { return false; }
    // Ends a running recording; capture may go on.
    void StopRecording() {}
    // Ends capture, a recording first.
    void StopCapture() {}
    void OnTick() {}
    // True when the id belongs to the capture's CPU monitor.
    bool OfferMonitorTimer(UINT_PTR) { return false; }
};

// Playback control; the play tick runs on timer 2.
class PlayControl : public DlgInternal {
public:
    static constexpr UINT_PTR kTimerId = 2;
    void StopPlay(bool /*waitForEnd*/, bool /*resetPosition*/) {}
    void OnTick() {}
    bool OfferMonitorTimer(UINT_PTR) { return false; }
};

// The data tabs; tab 0 is the live view that starts capture.
class Tab : public DlgInternal {
public:
    void Create() {}
    // False when the user cancelled closing for unsaved data.
    bool QuerySaveUnsavedData() { return true; }
};

// Keeps the sonograph's column buffer fitting its control.
class SonographBufferSize : public DlgInternal {
public:
    void RequestAdjust() {}
};

// The four listeners of the graphs' mouse operations.
class LevelOperationListener : public DlgInternal {};
class LevelOperationListener2 : public DlgInternal {};
class FreqOperationListener : public DlgInternal {};
class SonographOperationListener : public DlgInternal {};

} // namespace Dialog
