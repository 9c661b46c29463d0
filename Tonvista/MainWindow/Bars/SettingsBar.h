// The settings bar under the tool bar: FFT lines, overlap ratio, sonograph
// column width, window function and stereo operation. A change made on the
// bar goes to the option sheet as a settings modification (so the settings,
// the main window, the INI file and the sheet's pages stay consistent);
// changes from elsewhere come back through SetControls.
#pragma once

#include "Options/OptionDlg.h"
#include "platform/ui/Window.h"

#include <memory>

class CSystemProfile;
class CSpinButtonCtrl;

namespace Dialog {

class CDialogBarEx;

// What the bar needs of the main window.
class ISettingsBarOwner {
public:
    // Hands the change to the option sheet (made on first use, not shown).
    virtual void ApplyModification(COptionDlg::IModifySystemProfile* change) = 0;
    // The settings in force.
    virtual const CSystemProfile& GetCurrentSettings() const = 0;

protected:
    ~ISettingsBarOwner() = default;
};

class CSettingsBar {
public:
    // Delayed actions of the bar window, by number.
    enum class Action : int {
        FFTLine = 0,
        OverlapRatio = 1,
        SonographWidthPerData = 2,
        WindowFunction = 3,
        StereoOperation = 4,
    };
    static constexpr UINT kTemplate = 143;
    // Shared with the tool bar: find the bar through GetBarWindow or
    // ControlBars, never by GetDlgItem on the main window.
    static constexpr UINT kBarId = 0xE800;
    static constexpr UINT kDelayTimerId = 5;
    static constexpr UINT kDelayMs = 500;
    static constexpr UINT kFFTLineId = 1396, kOverlapRatioId = 1068, kOverlapRatioSpinId = 1069, kWidthPerDataId = 1039,
                          kWidthPerDataSpinId = 1040, kWindowFunctionId = 1074, kStereoOperationId = 1075;

    explicit CSettingsBar(ISettingsBarOwner* owner);
    ~CSettingsBar();
    CSettingsBar(const CSettingsBar&) = delete;
    CSettingsBar& operator=(const CSettingsBar&) = delete;

    // Makes the bar window on parent (after its tool bar) showing settings.
    bool Create(CWnd* parent, const CSystemProfile& settings);
    // After any settings change: shows each of the five values that differs.
    void SetControls(const CSystemProfile& oldSettings, const CSystemProfile& newSettings);

    // The main window's command handler asks here first; true when the
    // notification came from a control of the bar and was taken.
    bool OnCommand(WPARAM wParam, LPARAM lParam);
    // Enter in the main window: applies the bar edit holding the keyboard
    // focus at once; false when neither has it.
    bool ApplyFocusedEdit();

    // Coalesced: every action requested within the delay runs once, the
    // delay after the last request, in action order.
    void RequestApply(Action action);
    void OnSpinScroll(UINT code, UINT pos, CWnd* scrollBar);

    void ApplyFFTLine();
    void ApplyOverlapRatio();
    void ApplySonographWidthPerData();
    void ApplyWindowFunction();
    void ApplyStereoOperation();

    // Null before Create.
    CDialogBarEx* GetBarWindow() const { return bar.get(); }

    // Combo index of the next power of two at or above lines, within 256..65536.
    static int FFTLineToComboIndex(int lines);
    // The overlap up-down position of a ratio: percent, rounded, within 0..99.
    static int OverlapRatioToPercent(double ratio);

private:
    void Apply(COptionDlg::IModifySystemProfile& change);
    // An edit left by the focus is applied only when the person changed it;
    // afterwards it shows the value in force.
    void ApplyEditNow(Action action);
    // Writes the control of one value as settings hold it; raises nothing that applies.
    void ShowValue(Action action, const CSystemProfile& settings);
    static int ComboSelection(CWnd* combo);

    ISettingsBarOwner* owner;
    CWnd* fftLine = nullptr;
    CWnd* overlapRatio = nullptr;
    CSpinButtonCtrl* overlapRatioSpin = nullptr;
    CWnd* widthPerData = nullptr;
    CSpinButtonCtrl* widthPerDataSpin = nullptr;
    CWnd* windowFunction = nullptr;
    CWnd* stereoOperation = nullptr;
    std::shared_ptr<CDialogBarEx> bar;
    // Set while the bar writes its own controls: what that raises is not the person's doing.
    int writing = 0;
};

} // namespace Dialog
