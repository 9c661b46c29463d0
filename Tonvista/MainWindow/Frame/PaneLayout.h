// The three stacked panes of the main window (time, frequency, sonograph):
// how their controls follow a size change, the splitters between shown
// panes, hiding and showing whole panes, one or two graphs per pane, the
// minimum window size, and the heights saved for the next start.
#pragma once

#include "MainWindow/Frame/DlgInternal.h"
#include "ui/DialogUtility/DialogSizeHelper.h"
#include "ui/DialogUtility/SplitterHelper.h"

#include <array>
#include <functional>

class CSystemProfile;
class CWnd;

namespace Dialog {

class PaneLayout : public DlgInternal {
public:
    enum Pane { TimePane = 0, FrequencyPane = 1, SonographPane = 2 };
    static constexpr int kPaneCount = 3;
    static constexpr UINT kPaneFrameIds[kPaneCount] = {1003, 1012, 1020};

    // The window whose template controls are laid out (the main window).
    void SetWindow(CWnd* window) { this->window = window; }
    // Asked after each change of pane heights (the sonograph buffer follows).
    void SetAdjustRequest(std::function<void()> request) { adjustRequest = std::move(request); }

    // Once, while the panes have their template sizes.
    void Initialize();
    void UpdatePaneProportions();
    void UpdateRangeControls();
    void ArrangeSplitters();
    void ArrangeGraphPair(bool twoGraphs, UINT frameId, UINT graphId, UINT graph2Id, int helper);
    // Returns the previous height; with onlyIfCollapsed a pane that is not
    // collapsed keeps its height.
    int SetPaneHeight(int pane, int height, bool onlyIfCollapsed);
    void HidePane(int pane);
    void ShowPane(int pane);
    bool IsPaneShown(int pane) const { return savedHeights[Clamp(pane)] < 0; }
    int GetPaneHeight(int pane) const;
    void SaveLayout(CSystemProfile& settings) const;
    // Start-up: splitters, frequency graphs, hidden panes and saved heights.
    void Restore(const CSystemProfile& settings);

    // Main-window handlers.
    void OnSize();
    void OnSizing(UINT edge, RECT* rect);
    void OnLButtonDown(POINT point);
    // True when a splitter moved something.
    bool OnMouseMove(POINT point);
    void OnLButtonUp();
    bool IsInSplitterGap(POINT point) const;

    const DialogUtility::CDialogSizeHelper& GetSizeHelper(int i) const { return sizeHelpers[static_cast<size_t>(i)]; }
    const DialogUtility::CSplitterHelper& GetSplitter(int i) const { return splitters[static_cast<size_t>(i)]; }

private:
    static int Clamp(int pane) { return pane < 0 ? 0 : pane > 2 ? 2 : pane; }
    CWnd* Item(UINT id) const;
    RECT RectOf(UINT id) const;
    void RequestAdjust();

    CWnd* window = nullptr;
    std::array<DialogUtility::CDialogSizeHelper, 4> sizeHelpers;
    std::array<DialogUtility::CSplitterHelper, 2> splitters;
    std::array<int, kPaneCount> savedHeights{-1, -1, -1};
    std::function<void()> adjustRequest;
};

} // namespace Dialog
