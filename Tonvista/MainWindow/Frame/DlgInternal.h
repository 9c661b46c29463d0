// Base of the main window's inner parts: each knows the window it belongs to.
// The window sets the back pointers once all its members exist.
#pragma once

namespace Dialog {

class CTonvistaDlg;

class DlgInternal {
public:
    DlgInternal() = default;
    DlgInternal(const DlgInternal&) = delete;
    DlgInternal& operator=(const DlgInternal&) = delete;
    virtual ~DlgInternal() = default;

    CTonvistaDlg* dlg = nullptr;
};

} // namespace Dialog
