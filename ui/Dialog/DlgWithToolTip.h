// Tool tips on the child controls of a dialog: the text of a control's tip is
// the string-table entry numbered like its id. Tips are switched on once,
// when OnInitDialog runs with the predicate true; while the predicate is
// false afterwards they do not show.
#pragma once

#include "ui/Dialog/ControlToolTips.h"
#include "ui/Dialog/WindowSettings.h"

#include <boost/function.hpp>
#include <string>
#include <utility>

namespace Dialog {

template <class Base>
class CDlgWithToolTip : public Base {
public:
    using Base::Base;

    std::wstring toolTipText; // the text last handed to the tip control
    boost::function<bool()> showToolTips;

    CToolTipCtrl* GetToolTips() const { return toolTips.GetControl(); }

protected:
    bool ShowsToolTips() const { return showToolTips && showToolTips(); }

    bool OnInitDialog() override
    {
        const bool show = ShowsToolTips();
        const bool result = Base::OnInitDialog();
        if (show)
            EnableToolTips();
        return result;
    }

    void EnableToolTips() { toolTips.Enable(this); }

    bool PreTranslateMessage(MSG* msg) override
    {
        if (!ShowsToolTips())
            return Base::PreTranslateMessage(msg);
        const bool result = Base::PreTranslateMessage(msg);
        toolTips.Relay(msg);
        return result;
    }

    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr && hdr->code == TTN_NEEDTEXTW)
            return OnToolTipNeedText(0, hdr, result);
        return Base::OnNotify(wParam, lParam, result);
    }

    virtual bool OnToolTipNeedText(UINT, NMHDR* hdr, LRESULT* result)
    {
        FillControlToolTip(hdr, toolTipText);
        if (result)
            *result = 0;
        return true;
    }

private:
    CControlToolTips toolTips;
};

template <class Base>
class CDlgWithToolTipEx : public CDlgWithToolTip<Base> {
public:
    CDlgWithToolTipEx(UINT templateId, CWnd* parent) : CDlgWithToolTip<Base>(templateId, parent)
    {
        this->showToolTips = GetWindowSettings().toolHelpEnabled;
    }
};

} // namespace Dialog
