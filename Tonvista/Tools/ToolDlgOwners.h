// What the tool windows ask of the window that owns them (the main window).
#pragma once

#include "Settings/SystemProfile.h"

namespace Dialog {

class ILevelMeterDlgOwner {
public:
    // Ends the recording; with nextTake a sequential recording goes on with
    // its next take.
    virtual void StopRecording(bool nextTake) = 0;
    // Hides the window and clears its View menu check; the owner resets the
    // meters without clearing the maximum.
    virtual void HideLevelMeterDlg() = 0;

protected:
    ~ILevelMeterDlgOwner() = default;
};

class IViewSettingDlgOwner {
public:
    // Shows or hides the graph panes and switches their scales and grids.
    virtual void ApplyViewSetting(const struct CSystemProfile::View& view) = 0;
    virtual void HideViewSettingDlg() = 0;

protected:
    ~IViewSettingDlgOwner() = default;
};

} // namespace Dialog
