// Inner parts of the main window whose work comes with the live engine, the
// graph part, the data tabs and the settings bar. Each offers the entry
// points the window calls and does the least those calls allow: nothing is
// captured or played, so stopping is always done and no data is unsaved.
#pragma once

#include "MainWindow/DlgInternal.h"
#include "MainWindow/LiveSegments.h"
#include "platform/ui/Window.h"

#include <string>
#include <vector>

namespace Dialog {

// The five graph controls, colour bar and range edits.
class Graph : public DlgInternal {
public:
    void Create() {}
    // Keys and wheel turns the graphs take before the dialog sees them.
    bool FilterMessage(const MSG*) { return false; }

    // Stand-ins for the live engine until the graphs and the analysis come:
    // they keep what they were told, so the live view's feeding is visible.
    // mask: 1, 2 time graphs, 4, 8 frequency graphs, 16 sonograph.
    void ProcessData(const WAVEFORMATEX&, const std::vector<ByteSegment>& segments, int mask)
    {
        lastSegments = segments;
        lastMask = mask;
        ++processCount;
    }
    void SetTimeRange(double, double, double seconds) { shownSeconds = seconds; }
    void ClearGraphs(int) {}
    void ResetData() { ClearCursor(); }
    void EnableTimeRangeEdits(bool) {}
    // Seconds of one analysis block and one analysis step of the shown data.
    bool SetAnalysisTiming(DWORD rate, double intervalMs, double blockMs)
    {
        const double i = intervalMs / 1000.0, b = blockMs / 1000.0;
        const bool changed = rate != timingRate || i != interval || b != blockSeconds;
        timingRate = rate;
        interval = i;
        blockSeconds = b;
        return changed;
    }
    bool HasCursor() const { return cursor >= 0; }
    double GetCursorTime() const { return cursor; }
    void SetCursorTime(double seconds, int /*mask*/, int /*sonographMode*/, bool /*now*/, bool /*follow*/)
    {
        cursor = seconds;
    }
    void ClearCursor() { cursor = -1; }

    std::vector<ByteSegment> lastSegments;
    int lastMask = 0;
    long processCount = 0;
    double shownSeconds = 0;
    DWORD timingRate = 0;
    double interval = 0.1;
    double blockSeconds = 0.1;
    double cursor = -1;
};

// The data tabs; tab 0 is the live view that starts capture.
class Tab : public DlgInternal {
public:
    void Create() {}
    // False when the user cancelled closing for unsaved data.
    bool QuerySaveUnsavedData() { return true; }

    // Stand-ins for the live engine until the data tabs come: the selected
    // tab (0 live view, 1 the recording target, n the data element n - 1)
    // and the names of the tabs.
    int GetSelected() const { return selected; }
    void SetSelected(int index) { selected = index; }
    void AddTab(const std::wstring& name, bool /*unsaved*/) { names.push_back(name); }
    void UpdateTabModifiedMark(bool) {}
    const std::vector<std::wstring>& GetNames() const { return names; }

    int selected = 0;
    std::vector<std::wstring> names{L"リアルタイム", L"録音データ"};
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
