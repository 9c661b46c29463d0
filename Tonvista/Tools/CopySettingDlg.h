// The settings image: pictures of chosen option pages joined into one image,
// previewed at half size and put on the clipboard as a bitmap.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListView.h"
#include "ui/Dialog/DlgWithToolTip.h"
#include "ui/Dialog/NCSimulateDialog.h"
#include "ui/Dialog/ResizableDialog.h"
#include "ui/WindowUtility/ScreenShotList.h"

#include <list>
#include <memory>
#include <vector>

namespace Dialog {

class COptionDlg;

// Paints the composite scaled to one half on black, its top-left part when
// the control is smaller.
class CBitmapCtrl : public CStatic {
public:
    explicit CBitmapCtrl(const WindowUtility::CScreenShot* composite) : composite(composite) {}

protected:
    bool OnEraseBkgnd(CDC*) override { return true; }
    void OnPaint() override;

private:
    const WindowUtility::CScreenShot* composite;
};

// What the dialog asks of the main window.
class ICopySettingDlgOwner {
public:
    virtual void ShowOptionDlg(bool show) = 0;
    virtual bool IsOptionDlgShown() const = 0;
    // The option sheet, made on first use.
    virtual COptionDlg* GetOptionDlg() = 0;

protected:
    ~ICopySettingDlgOwner() = default;
};

class CCopySettingDlg
    : public CResizableDialog<CDlgWithToolTipEx<CNCSimulateDialogEx<CDialog, 2>>, 0, 0, CResizeGripper> {
public:
    static constexpr UINT kTemplateId = 141;
    static constexpr UINT kListId = 1382, kPreviewId = 1383, kUpdateId = 1384, kCopyId = 1385;
    static constexpr int kPageCount = 8;

    CCopySettingDlg(CWnd* parent, ICopySettingDlgOwner* owner);

    // Captures the checked pages anew and composes the image.
    void Capture();
    // Lays the captures out again for the preview's width.
    void Compose();
    // With copy a copy of the composite goes to the clipboard (the dialog
    // stays open), without it the composite itself (at OK).
    void CopyToClipboard(bool copy);

    // Where each image goes: left to right, a new row below the tallest of
    // the row before when the row would pass maxWidth.
    static std::vector<POINT> TilePositions(const std::list<SIZE>& sizes, int maxWidth);

    const WindowUtility::CScreenShotList& GetCaptures() const { return captures; }
    CListCtrl& GetList() { return list; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnOK() override;
    void OnCancel() override;
    void SetupLayout(DialogUtility::CDialogSizeHelper* helper) override;

private:
    int WrapWidth() const;
    void Close(int result);

    CListCtrl list;
    std::shared_ptr<CBitmapCtrl> preview;
    CWnd* mainWindow;
    ICopySettingDlgOwner* owner;
    WindowUtility::CScreenShotList captures;
    RECT windowRect{};
    SIZE minSize{};
};

} // namespace Dialog
