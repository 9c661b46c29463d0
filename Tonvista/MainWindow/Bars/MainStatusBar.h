// The main window's status bar: pane 0 the format and size of the shown
// data, pane 1 the analysis choices, pane 2 the recording state (blinking
// red while recording); a one-line help text while a menu item or tool-bar
// button is highlighted.
#pragma once

#include "MainWindow/Frame/DlgInternal.h"
#include "platform/core/WinTypes.h"
#include "ui/Control/StatusBarEx.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Dialog {

using CStatusBarEx = Control::CStatusBarEx;

// Texts of the panes, from the string table with built-in fallbacks.
std::wstring FormatWaveFormatText(const WAVEFORMATEX& format, std::uint64_t bytes);
std::wstring FormatAnalysisText(int stereoOperation, int windowFunction);
std::wstring FormatRecordingText(const WAVEFORMATEX* format, std::uint64_t bytes, bool recording, int take);

class MainStatusBar : public DlgInternal {
public:
    static constexpr UINT kBarId = 0xE801;

    bool Create(const WAVEFORMATEX& format, int stereoOperation, int windowFunction);
    void SetFormatText(const WAVEFORMATEX& format, std::uint64_t bytes);
    void SetAnalysisText(int stereoOperation, int windowFunction);
    // take < 0: not a sequential recording.
    void SetRecordingText(const WAVEFORMATEX* format, std::uint64_t bytes, bool recording, int take);
    // With a text the bar shows only it; without, the three panes again.
    void ShowHelpText(const std::optional<std::wstring>& text);

    CStatusBarEx* GetWindow() const { return statusBar.get(); }
    // The bar's width at which pane 0 shows its whole text beside the fixed panes.
    int GetWidthForFormatText() const;

private:
    bool IsAlive() const;

    std::shared_ptr<CStatusBarEx> statusBar;
    int fixedPanesWidth = 0;
};

} // namespace Dialog
