// A dialog bar driven like a dialog, so that the dialog templates (tool tips,
// delayed execution) serve it, and the settings bar's window built on them.
#pragma once

#include "platform/ui/DialogBar.h"
#include "ui/Dialog/DelayedExecutionDialog.h"
#include "ui/Dialog/DlgWithToolTip.h"

#include <boost/function.hpp>

namespace Dialog {

class CDialogBarAdapter : public CDialogBar {
public:
    // The dialog templates construct their base with a template and a
    // parent; a bar is given both at Create.
    explicit CDialogBarAdapter(UINT = 0, CWnd* = nullptr) {}

    // The platform bar from dialog template templateId. Drop-down lists that
    // the template gives no items by code get theirs from the control's text,
    // one item a line.
    bool Create(CWnd* parent, UINT templateId, DWORD style, UINT id);
    // The initialisation hook, run once by the bar's owner after Create.
    bool RunInitialization() { return OnInitDialog(); }

protected:
    virtual bool OnInitDialog() { return true; }
};

using CDialogBarExBase = CDelayedExecutionDialog<CDlgWithToolTipEx<CDialogBarAdapter>>;

// The bar window: tool tips by control id while tool help is on, delayed
// actions on its own timer, and its scroll messages handed to a bound handler.
class CDialogBarEx : public CDialogBarExBase {
public:
    CDialogBarEx() : CDialogBarExBase(0, nullptr) {}
    ~CDialogBarEx() override;

    // Empty: scroll messages are ignored.
    boost::function<void(UINT code, UINT pos, CWnd* scrollBar)> vScrollHandler;

    // 0 while delayed execution is off.
    UINT_PTR GetDelayTimerId() const { return timerId; }

protected:
    void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;
};

} // namespace Dialog
