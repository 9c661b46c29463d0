// What the option sheet asks of the window that owns it (the main analyser
// window): to take over every applied change, and to show or hide the sheet
// while keeping its own flag of whether the sheet is shown.
#pragma once

class CSystemProfile;
class CWnd;

namespace Dialog {

class IOptionDlgOwner {
public:
    // After every applied change: the settings before it and the current ones (already assigned).
    virtual void ApplySystemProfile(const CSystemProfile& oldProfile, const CSystemProfile& newProfile) = 0;
    virtual void ShowOptionDlg(bool show) = 0;
    virtual bool IsOptionDlgShown() const = 0;
    // The window the sheet's window belongs to (its parent and the owner of its dialogs).
    virtual CWnd* GetOwnerWindow() = 0;

protected:
    ~IOptionDlgOwner() = default;
};

} // namespace Dialog
