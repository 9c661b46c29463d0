// A dialog whose child controls follow its size through a size helper, with
// or without a size grip, and the status bar that such a dialog may carry.
#pragma once

#include "platform/ui/StatusBar.h"
#include "ui/Dialog/ControlToolTips.h"
#include "ui/DialogUtility/DialogSizeHelper.h"

#include <memory>

namespace Dialog {

// The grip in the lower right corner: a press on it sizes the dialog from
// that corner.
class CResizeGripper {
public:
    class CResizeGripperWnd : public CSizeGrip {
    protected:
        LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    };

    // Makes the grip (an earlier one goes) and registers it to keep to the
    // corner; invalidate as the size helper takes it.
    void CreateGripper(CWnd* dialog, DialogUtility::CDialogSizeHelper* helper, int invalidate);
    CResizeGripperWnd* GetGripper() const { return grip.get(); }

private:
    std::unique_ptr<CResizeGripperWnd> grip;
};

class CNoResizeGripper {
public:
    void CreateGripper(CWnd*, DialogUtility::CDialogSizeHelper*, int) {}
};

template <class Base, int RedrawBatch, int AnchorLeftTop, class Gripper>
class CResizableDialog : public Base, public Gripper {
public:
    using Base::Base;

    DialogUtility::CDialogSizeHelper* GetSizeHelper() const { return sizeHelper.get(); }

protected:
    // Registers the controls with SetSizeLimits, AddSize and AddPosition.
    virtual void SetupLayout(DialogUtility::CDialogSizeHelper* helper) = 0;

    bool OnInitDialog() override
    {
        Base::OnInitDialog();
        sizeHelper = std::make_unique<DialogUtility::CDialogSizeHelper>(RedrawBatch, AnchorLeftTop);
        sizeHelper->parent = this;
        SetupLayout(sizeHelper.get());
        // With redraw batching the whole dialog is repainted anyway.
        this->CreateGripper(this, sizeHelper.get(), RedrawBatch ? 0 : 1);
        sizeHelper->CaptureLayout();
        return true;
    }

    void OnSize(UINT type, int cx, int cy) override
    {
        Base::OnSize(type, cx, cy);
        if (sizeHelper)
            sizeHelper->Relayout();
    }

    // The helper points at controls that go with the window: a dialog made
    // again (a second DoModal) would size them while its new window is made.
    void OnDestroy() override
    {
        sizeHelper.reset();
        Base::OnDestroy();
    }

    // The base's sizing handling (snapping, in a stack with a sync window)
    // comes first, then the limits: a snapped edge still keeps to them.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = Base::WindowProc(msg, wParam, lParam);
        if (msg == WM_SIZING && sizeHelper)
            sizeHelper->OnSizing(static_cast<UINT>(wParam), reinterpret_cast<RECT*>(lParam));
        return result;
    }

    std::unique_ptr<DialogUtility::CDialogSizeHelper> sizeHelper;
};

// A status bar along the bottom edge, over a resizable dialog: the reference
// layout is captured before the bar exists.
template <class Base>
class CDlgWithStatusBar : public Base {
public:
    using Base::Base;

    CStatusBar* GetStatusBar() const { return statusBar.get(); }

protected:
    // Indicators and pane styles, then pane texts.
    virtual void SetupStatusBar(CStatusBar* bar) = 0;
    virtual void UpdateStatusBar(CStatusBar* bar) = 0;

    bool OnInitDialog() override
    {
        Base::OnInitDialog();
        statusBar.reset();
        auto bar = std::make_unique<CStatusBar>();
        if (bar->CreateEx(this, 0, WS_CHILD | WS_VISIBLE | CCS_BOTTOM, kStatusBarId)) {
            statusBar = std::move(bar);
            SetupStatusBar(statusBar.get());
            RepositionStatusBar();
            UpdateStatusBar(statusBar.get());
        }
        return true;
    }

    void OnSize(UINT type, int cx, int cy) override
    {
        Base::OnSize(type, cx, cy);
        RepositionStatusBar();
    }

    void RepositionStatusBar()
    {
        if (statusBar && statusBar->GetSafeHwnd())
            statusBar->SendMessage(WM_SIZE); // it places itself along the bottom
    }

    std::unique_ptr<CStatusBar> statusBar;
};

} // namespace Dialog
