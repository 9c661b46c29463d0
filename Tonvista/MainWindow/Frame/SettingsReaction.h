// What the main window must redo when the option sheet replaced the settings
// record: worked out from the old and the new record and the selected tab
// alone, so that the decision can be checked without a window.
#pragma once

#include "Settings/SystemProfile.h"

#include <cstdint>

namespace Dialog {

// Where the window stands when the change arrives.
struct SettingsContext {
    bool realtimeTab = true; // tab 0, the live input, is selected
    bool frequencyPaneShown = true;
    int shownChannels = 2; // of the shown data's format
};

struct SettingsReaction {
    // Nothing at all changed that the window cares about.
    bool none = true;

    bool hitTest = false;
    bool toolBar = false;
    bool accelerators = false;

    bool captureDevice = false;
    bool captureFormat = false;
    bool overRangeDisplay = false;
    bool captureBoost = false;
    bool captureWeight = false;
    bool recordLength = false;
    bool discardTime = false;
    bool levelMeter = false;

    bool windowFunction = false;
    bool stereoOperation = false;
    bool playBoost = false;
    bool playWeight = false;

    bool timeGraph = false;
    bool timeGraphLayout = false;
    bool frequencyGraph = false;
    bool frequencyGraphLayout = false;
    bool sonograph = false;

    bool restartCapture = false;
    bool recomputeTiming = false;
    bool recomputeHistory = false;
    bool stopRecording = false;
    bool stopPlayback = false;
    bool cursorReset = false;

    // Graphs to analyse again or clear (Graph::GraphType bits).
    std::uint32_t graphMask = 0;
    // Values of the display-range window to read again (CCodomainDlg::GraphType bits).
    std::uint32_t rangeMask = 0;
};

bool SameWaveFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b);

SettingsReaction DecideSettingsReaction(const CSystemProfile& previous, const CSystemProfile& current,
                                        const SettingsContext& context);

} // namespace Dialog
