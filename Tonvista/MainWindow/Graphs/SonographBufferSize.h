// Keeps the sonograph's column buffer (the settings' [Sonograph] Width and
// Height) fitting its control: a resize or splitter move asks for a fit,
// which runs once the window has been still for a second, and never while
// playback draws into the buffer.
#pragma once

#include "MainWindow/Frame/DlgInternal.h"
#include "Options/OptionDlg.h"

#include <functional>

namespace Dialog {

class SonographBufferSize : public DlgInternal {
public:
    // The window's delayed action that runs the fit.
    static constexpr int kDelayedAction = 2;
    static constexpr unsigned kDelayMs = 1000;

    // What the part asks of the window; the window fills these in.
    struct Hooks {
        std::function<bool()> isPlaying;
        std::function<bool(int action, unsigned delayMs)> post;
        std::function<bool(int action)> cancel;
        // The fitting buffer size of the sonograph control as it is now.
        std::function<SIZE()> fittingSize;
        // Hands the change to the option sheet.
        std::function<void(COptionDlg::IModifySystemProfile&)> apply;
    };

    void SetHooks(Hooks h) { hooks = std::move(h); }
    // Starts taking requests (once the delayed action is registered).
    void Enable() { switchedOn = true; }

    // After a size change: fits a second later, or after playback stops.
    void RequestAdjust();
    // At once, dropping a pending fit.
    void AdjustNow();
    // The delayed action.
    void OnDelayedAdjust();
    // Playback stopped: a fit asked for while it ran goes ahead now.
    void OnPlayStopped();

    bool IsRequested() const { return requested; }
    bool IsPending() const { return pending; }

private:
    void DoAdjustBufferSize();

    Hooks hooks;
    bool switchedOn = false;
    bool requested = false;
    bool pending = false;
};

// The settings change of a fit: [Sonograph] Width and Height.
class CSetSonographBufferSize : public COptionDlg::IModifySystemProfile {
public:
    CSetSonographBufferSize(int width, int height) : width(width), height(height) {}
    void Modify(CSystemProfile& settings) override;

private:
    int width, height;
};

} // namespace Dialog
